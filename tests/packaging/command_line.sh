#!/usr/bin/env bash
# Every program answers --help and --version on standard output with exit
# 0, and an unknown option with one line on standard error and exit 2,
# without touching the terminal (no TERM, no terminal on any stream).
set -uo pipefail
dist=${VELTRIX_DIST:?}
version=${VELTRIX_VERSION:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
failures=0

programs=(veltrix veltrix-install)
[ -x "$dist/veltrix-quiz" ] && programs+=(veltrix-quiz)

# program|arguments|exit code|stream that speaks|its first line (a bash
# regular expression; the other stream must stay empty)
cases=()
for p in "${programs[@]}"; do
  cases+=(
    "$p|--help|0|stdout|^Usage: $p( |\$)"
    "$p|--version|0|stdout|^$p $version\$"
    "$p|-V|0|stdout|^$p $version\$"
    "$p|--no-such-option|2|stderr|^$p: .*--no-such-option"
  )
done
for p in veltrix veltrix-install; do
  cases+=(
    "$p|-h|0|stdout|^Usage: $p "
    "$p|-x|2|stderr|^$p: unknown option -x "
    "$p|--help=yes|2|stderr|^$p: unknown option --help=yes "
  )
done
# The quiz program takes one quiz name, looked up before the terminal is
# touched; the installer takes none.
cases+=(
  "veltrix-install|stray|2|stderr|^veltrix-install: unexpected argument 'stray' "
  "veltrix|stray|2|stderr|^veltrix: no quiz stray in the quiz directory C:.VELTRIX "
  "veltrix|GENERAL OTHER|2|stderr|^veltrix: unexpected argument 'OTHER' "
)
# Drive C of its own, so that the quiz looked up is never the user's.
export VELTRIX_DRIVE_C="$tmp/C" XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state"
mkdir -p "$tmp/C/VELTRIX"

for entry in "${cases[@]}"; do
  IFS='|' read -r program arguments code stream first <<< "$entry"
  label="$program $arguments"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  env -u TERM "$dist/$program" $arguments </dev/null >"$tmp/stdout" 2>"$tmp/stderr"
  status=$?
  if [ "$stream" = stdout ]; then quiet=stderr; else quiet=stdout; fi
  line=$(head -n 1 "$tmp/$stream")
  if [ "$status" -ne "$code" ]; then
    echo "FAIL: $label: exit $status, expected $code" >&2; failures=$((failures + 1))
  fi
  if ! [[ $line =~ $first ]]; then
    echo "FAIL: $label: first line on $stream is \"$line\", expected /$first/" >&2
    failures=$((failures + 1))
  fi
  if [ -s "$tmp/$quiet" ]; then
    echo "FAIL: $label: $quiet is not empty: $(head -c 200 "$tmp/$quiet")" >&2
    failures=$((failures + 1))
  fi
  if [ "$stream" = stderr ] && [ "$(wc -l < "$tmp/stderr")" -ne 1 ]; then
    echo "FAIL: $label: the message takes $(wc -l < "$tmp/stderr") lines, not one" >&2
    failures=$((failures + 1))
  fi
done

# An empty name, and one holding an escape sequence, name no quiz: one
# line, the escape shown as "?", exit 2.
for name in "" $'\e[2J'; do
  env -u TERM "$dist/veltrix" "$name" </dev/null >"$tmp/stdout" 2>"$tmp/stderr"
  status=$?
  line=$(cat "$tmp/stderr")
  if [ "$status" -ne 2 ] || ! [[ $line =~ ^veltrix:\ no\ quiz\ (\'\'|\?\[2J)\ in ]] || [[ $line == *$'\e'* ]] ||
     [ -s "$tmp/stdout" ]; then
    echo "FAIL: veltrix with the name \"$name\": exit $status, \"$line\"" >&2
    failures=$((failures + 1))
  fi
done

# Help that cannot be written is no success: exit 1 and a word on standard
# error.
if [ -w /dev/full ]; then
  for p in "${programs[@]}"; do
    for arguments in --help --version; do
      "$dist/$p" $arguments >/dev/full 2>"$tmp/stderr" </dev/null
      status=$?
      [ "$status" -eq 1 ] || { echo "FAIL: $p $arguments >/dev/full: exit $status, expected 1" >&2; failures=$((failures + 1)); }
      grep -q "write error" "$tmp/stderr" ||
        { echo "FAIL: $p $arguments >/dev/full says nothing on standard error" >&2; failures=$((failures + 1)); }
    done
  done
fi

# The help names where the files are and what the environment changes.
for p in veltrix veltrix-install; do
  help=$("$dist/$p" --help)
  for word in VELTRIX_DRIVE_C VELTRIX_SOUND 'C:\VELTRIX.OPT' "$p(6)"; do
    [[ $help == *"$word"* ]] || { echo "FAIL: $p --help does not mention $word" >&2; failures=$((failures + 1)); }
  done
done

# Every help fits an 80-column terminal: the programs' and each command's
# the companion lists (so a command added later is covered), and every
# command that takes --force also takes -f.
helps=()
for p in "${programs[@]}"; do helps+=("$p"); done
commands=()
if [ -x "$dist/veltrix-quiz" ]; then
  mapfile -t commands < <("$dist/veltrix-quiz" --help |
    sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
  [ ${#commands[@]} -ge 11 ] ||
    { echo "FAIL: veltrix-quiz --help lists ${#commands[@]} commands" >&2; failures=$((failures + 1)); }
  for c in "${commands[@]}"; do helps+=("veltrix-quiz $c"); done
fi
for h in "${helps[@]}"; do
  # shellcheck disable=SC2086  # program and command
  set -- $h
  "$dist/$1" "${@:2}" --help > "$tmp/help" 2>&1 </dev/null ||
    { echo "FAIL: $h --help failed" >&2; failures=$((failures + 1)); continue; }
  number=0
  while IFS= read -r line; do  # ${#line} counts characters (a UTF-8 locale)
    number=$((number + 1))
    if [ ${#line} -gt 80 ]; then
      echo "FAIL: $h --help line $number is ${#line} columns: $line" >&2
      failures=$((failures + 1))
    fi
  done < "$tmp/help"
  if grep -q -- '--force' "$tmp/help" && [ $# -gt 1 ] && ! grep -q -- '-f,--force' "$tmp/help"; then
    echo "FAIL: $h takes --force but not -f" >&2; failures=$((failures + 1))
  fi
done
# -f is --force: a file that is there is replaced.
if [ -x "$dist/veltrix-quiz" ]; then
  printf 'question\tanswer\n' > "$tmp/words.tsv"
  : > "$tmp/OUT.VLX"
  "$dist/veltrix-quiz" import "$tmp/words.tsv" -o "$tmp/OUT.VLX" 2>/dev/null &&
    { echo "FAIL: import replaced a file without -f" >&2; failures=$((failures + 1)); }
  for c in import reverse; do
    in=$tmp/words.tsv; [ "$c" = import ] || in=$tmp/OUT.VLX
    "$dist/veltrix-quiz" "$c" "$in" -o "$tmp/$c.VLX" -f 2>"$tmp/stderr" &&
      "$dist/veltrix-quiz" "$c" "$in" -o "$tmp/$c.VLX" -f 2>"$tmp/stderr" ||
      { echo "FAIL: $c -f: $(cat "$tmp/stderr")" >&2; failures=$((failures + 1)); }
  done
fi

# Started with standard descriptors closed, a program opens /dev/null on
# them before anything else: its output goes nowhere and succeeds, and no
# file it opens takes their numbers (a warning meant for standard error
# would otherwise land in the quiz being written).
for p in "${programs[@]}"; do
  "$dist/$p" --version <&- >&- 2>&-
  status=$?
  [ "$status" -eq 0 ] ||
    { echo "FAIL: $p --version with 0, 1 and 2 closed: exit $status, expected 0" >&2; failures=$((failures + 1)); }
done
if [ -x "$dist/veltrix-quiz" ]; then
  printf 'question\tanswer\n' > "$tmp/closed.tsv"
  # A name not ending in .VLX: import warns on standard error.
  "$dist/veltrix-quiz" import "$tmp/closed.tsv" -o "$tmp/closed.quiz" 2>&-
  printf '%s\r\n' closed 1 question answer > "$tmp/closed.expected"
  cmp -s "$tmp/closed.quiz" "$tmp/closed.expected" ||
    { echo "FAIL: import with standard error closed wrote: $(cat -A "$tmp/closed.quiz" | head -c 300)" >&2; failures=$((failures + 1)); }
fi

[ "$failures" -eq 0 ] && echo "command line: ${#cases[@]} cases and ${#helps[@]} helps pass"
exit $((failures > 0))
