#!/usr/bin/env bash
# Runs one fuzz harness: first its large seeds (large_seeds.py), each once
# under a time limit, then every input of its corpus in the repository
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
# The large seeds first, each run once and whole (-max_len would cut
# them) under a time limit: a reader that turned superlinear fails here.
large=$work/large/$name
rm -rf "$large"
python3 "$source/large_seeds.py" "${name%_fuzz}" "$large"
if [ -n "$(ls -A "$large")" ]; then
  "$harness" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/findings/$name-" "$large"/* \
    > "$work/logs/$name-large.log" 2>&1 || {
    echo "$name: a large seed took too long or failed; the log is $work/logs/$name-large.log" >&2
    tail -5 "$work/logs/$name-large.log" >&2
    exit 1
  }
  echo "$name: $(ls "$large" | wc -l) large seeds within the time limit"
fi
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
