#!/usr/bin/env bash
# Runs every benchmark of a list, one after the other, and prints each one's
# table as it comes; then a summary of the rows that missed their goal.
#
#   run_benchmarks.sh [--check] LIST
#
# LIST holds one benchmark a line: its program and arguments, separated by
# tabs (bench/CMakeLists.txt writes it). A benchmark exits 0 when every row
# met its goal or came within its spread, 3 when a row missed its goal by
# more than its spread, anything else when it could not run.
#
# Exit code: 0 when every benchmark ran, whatever its table says; 1 when one
# could not run; with --check, 3 when one ran and had a clear miss. A busy
# machine moves the figures, so a miss is a thing to look at, not a broken
# build: only whoever asks for the gate (make bench-check) gets it.
set -u

check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
if (($# != 1)) || [[ ! -r $1 ]]; then
  echo "usage: run_benchmarks.sh [--check] LIST" >&2
  exit 2
fi

ran=() missed=() failed=()
missed_rows=""
while IFS=$'\t' read -r -a command; do
  ((${#command[@]})) || continue
  name=$(basename "${command[0]}")
  printf '\n==== %s ====\n' "$name"
  output=$(mktemp)
  "${command[@]}" < /dev/null 2>&1 | tee "$output"
  rc=${PIPESTATUS[0]}
  case $rc in
    0) ran+=("$name") ;;
    3) ran+=("$name"); missed+=("$name")
       missed_rows+=$(grep -i '| missed |' "$output" | sed "s/^/$name: /")$'\n' ;;
    *) failed+=("$name (exit code $rc)") ;;
  esac
  rm -f "$output"
done < "$1"

printf '\n==== summary ====\n'
printf '%d benchmarks ran' "${#ran[@]}"
((${#ran[@]})) && printf ': %s' "${ran[*]}"
printf '\n'
if ((${#missed[@]})); then
  printf 'missed a goal by more than the spread in: %s\n' "${missed[*]}"
  printf '%s' "$missed_rows"
else
  printf 'no goal missed by more than its spread\n'
fi
if ((${#failed[@]})); then
  printf 'could not run: %s\n' "${failed[*]}"
  exit 1
fi
if ((check && ${#missed[@]})); then
  exit 3
fi
exit 0
