#!/usr/bin/env bash
# Runs one fuzz harness: first every input of its corpus in the repository
# (seeds and the inputs of faults once found), then new inputs for SECONDS.
# A finding stops the run with a non-zero code; its input is kept as
# WORK/findings/<harness>-crash-<hash> (or -timeout-, -leak-, -oom-).
#   run_harness.sh HARNESS SOURCE_DIR WORK_DIR SECONDS
# VELTRIX_FUZZ_SECONDS, when set, overrides SECONDS.
set -euo pipefail
harness=$1 source=$2 work=$3 seconds=${VELTRIX_FUZZ_SECONDS:-$4}
name=$(basename "$harness")
corpus=$source/corpus/${name%_fuzz}
mkdir -p "$work/corpus/$name" "$work/findings" "$work/logs"
args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096
      -print_final_stats=1 -artifact_prefix="$work/findings/$name-")
[ -f "$source/${name%_fuzz}.dict" ] && args+=(-dict="$source/${name%_fuzz}.dict")
# Options of a harness's own, one a line (e.g. how fast inputs may grow).
if [ -f "$source/${name%_fuzz}.options" ]; then
  while read -r option; do
    [ -n "$option" ] && [ "${option#\#}" = "$option" ] && args+=("$option")
  done < "$source/${name%_fuzz}.options"
fi
echo "$name: ${args[*]}"
# New inputs go to the build tree's corpus; the repository's is only read.
set +e
"$harness" "${args[@]}" "$work/corpus/$name" "$corpus" 2>&1 | tee "$work/logs/$name.log" |
  grep -E '^(INFO: (seed corpus|Running with)|#[0-9]+[[:space:]]+(INITED|DONE)|stat::|\*\*\* property|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written|Done )'
rc=${PIPESTATUS[0]}
set -e
if [ "$rc" -ne 0 ]; then
  echo "$name: finding (exit $rc); the whole log is $work/logs/$name.log" >&2
  ls "$work/findings/$name-"* 2>/dev/null | sed 's/^/  input: /' >&2 || true
fi
exit "$rc"
