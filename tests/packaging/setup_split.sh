#!/usr/bin/env bash
# scripts/setup.sh on a machine that has nothing: `run` asks apt-get for the
# programs' build needs only, `test` for those and the test tools, and
# `package` for those and the packaging tools. apt-get, dpkg-query and id
# are stand-ins that log what they are asked.
set -uo pipefail
source_dir=${VELTRIX_SOURCE:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$tmp/bin"
printf '#!/bin/sh\nexit 1\n' > "$tmp/bin/dpkg-query"  # nothing is installed
printf '#!/bin/sh\necho 0\n' > "$tmp/bin/id"          # as root
printf '#!/bin/sh\necho "$*" >> "$APT_LOG"\n' > "$tmp/bin/apt-get"
chmod +x "$tmp/bin"/*

run_only=(cmake ninja-build g++ pkg-config libncurses-dev libasound2-dev libcli11-dev libpugixml-dev)
test_only=(libgtest-dev libgmock-dev libbenchmark-dev tmux perl ncurses-base python3 groff-base lintian
           chromium poppler-utils)
package_only=(dpkg-dev file)

# mode|packages that must be asked for|packages that must not
cases=(
  "run|${run_only[*]}|${test_only[*]} ${package_only[*]}"
  "test|${run_only[*]} ${test_only[*]} ${package_only[*]}|"
  "package|${run_only[*]} ${package_only[*]}|${test_only[*]}"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r mode wanted unwanted <<< "$entry"
  log=$tmp/$mode.log
  : > "$log"
  PATH=$tmp/bin:$PATH APT_LOG=$log bash "$source_dir/scripts/setup.sh" "$mode" >/dev/null ||
    fail "setup.sh $mode failed"
  installed=" $(grep '^install' "$log" | tr '\n' ' ') "
  for p in $wanted; do
    [[ $installed == *" $p "* ]] || fail "setup.sh $mode does not install $p"
  done
  for p in $unwanted; do
    [[ $installed != *" $p "* ]] || fail "setup.sh $mode installs $p, which it does not need"
  done
done

PATH=$tmp/bin:$PATH APT_LOG=/dev/null bash "$source_dir/scripts/setup.sh" nonsense 2>/dev/null
[ $? -eq 2 ] || fail "setup.sh with an unknown mode does not fail with 2"

[ "$failures" -eq 0 ] && echo "setup: run, test and package ask for what they need"
exit $((failures > 0))
