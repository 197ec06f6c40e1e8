#!/usr/bin/env bash
# The benchmark runner's rules, with stand-in benchmarks that print a table
# and exit as a real one would: a miss is printed and summed up but ends
# `make bench` with 0; only --check (make bench-check) turns it into a
# failing exit; a benchmark that cannot run fails both. No timing.
#
#   bench_runner_test.sh RUN_BENCHMARKS_SH
set -u
runner=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

standin() {  # NAME EXIT-CODE TABLE-ROW
  cat > "$dir/$1" <<SCRIPT
#!/usr/bin/env bash
echo "table of $1, arguments: [\$1] [\$2]"
echo "| operation | ratio | spread (+/-) | goal | |"
echo "$3"
exit $2
SCRIPT
  chmod +x "$dir/$1"
}
standin meets 0 '| add one pair | 1.20 | 0.05 | <= 1.5 | met |'
standin close 0 '| start-up | 1.07 | 0.04 | <= 1.05 | within the spread |'
standin misses 3 '| check | 1.90 | 0.05 | <= 1.5 | missed |'
standin broken 1 'no table: the benchmark could not run'

list() {  # NAME... : a list of the stand-ins, each with two arguments
  local n
  for n; do printf '%s\t%s\t%s\n' "$dir/$n" "first arg" "second"; done > "$dir/list"
}
run() {  # EXPECTED-EXIT [--check]
  local expected=$1
  shift
  bash "$runner" "$@" "$dir/list" > "$dir/out" 2>&1
  local rc=$?
  ((rc == expected)) || fail "run_benchmarks.sh $* exited $rc, expected $expected (list: $(cut -f1 "$dir/list" | xargs -n1 basename | xargs))"
}
expect_out() {  # TEXT
  grep -qF -- "$1" "$dir/out" || fail "no '$1' in the output"
}

# A miss in a table: make bench still exits 0 and prints every table, in
# order, and the summary names the row; make bench-check exits 3.
list meets misses close
for mode in "" --check; do
  if [[ -z $mode ]]; then run 0; else run 3 --check; fi
  expect_out "table of meets, arguments: [first arg] [second]"
  expect_out "| add one pair | 1.20 | 0.05 | <= 1.5 | met |"
  expect_out "| check | 1.90 | 0.05 | <= 1.5 | missed |"
  expect_out "| start-up | 1.07 | 0.04 | <= 1.05 | within the spread |"
  expect_out "3 benchmarks ran"
  expect_out "missed a goal by more than the spread in: misses"
  expect_out "misses: | check | 1.90 | 0.05 | <= 1.5 | missed |"
  [[ $(grep -n 'table of' "$dir/out" | cut -d: -f1 | xargs) == \
     "$(grep -n 'table of meets' "$dir/out" | cut -d: -f1) $(grep -n 'table of misses' "$dir/out" | cut -d: -f1) $(grep -n 'table of close' "$dir/out" | cut -d: -f1)" ]] ||
    fail "the tables are not in the list's order"
done

# Within the spread is no miss, not even for the gate.
list meets close
run 0 --check
expect_out "no goal missed by more than its spread"

# A benchmark that cannot run fails both, and the others still run.
list broken meets
run 1
expect_out "could not run: broken (exit code 1)"
expect_out "table of meets"
run 1 --check

# The runner's own usage.
bash "$runner" "$dir/no-such-list" > /dev/null 2>&1
(($? == 2)) || fail "a missing list is not a usage error"

((failures == 0)) && echo "bench runner: all cases passed"
exit $((failures > 0))
