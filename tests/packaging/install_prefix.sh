#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts every file where a Unix
# program's files go, and the installed tree works (installed_tree.sh).
set -uo pipefail
build=${VELTRIX_BUILD:?}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
prefix=$tmp/prefix
failures=0

cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

expected=(bin/veltrix bin/veltrix-install
          share/veltrix/BFREN03.VLX share/veltrix/FRENCH02.VLX
          share/veltrix/PHYSICS1.VLX share/veltrix/GENERAL.VLX
          share/man/man6/veltrix.6.gz share/man/man6/veltrix-install.6.gz
          share/man/man5/veltrix-quiz.5.gz
          share/doc/veltrix/README.md share/doc/veltrix/CHANGELOG.md
          share/doc/veltrix/LICENSE share/doc/veltrix/copyright
          share/doc/veltrix/changelog.gz)
if [ -x "$build/dist/veltrix-quiz" ]; then
  expected+=(bin/veltrix-quiz share/man/man1/veltrix-quiz.1.gz)
fi
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || { echo "FAIL: $f is not installed" >&2; failures=$((failures + 1)); }
done
for p in "$prefix"/bin/*; do
  [ -x "$p" ] || { echo "FAIL: ${p#$prefix/} is not executable" >&2; failures=$((failures + 1)); }
done
# The compressed pages are the pages.
for page in veltrix.6 veltrix-install.6; do
  zcat "$prefix/share/man/man6/$page.gz" | cmp -s - "$build/man/$page" ||
    { echo "FAIL: the installed $page differs from the built one" >&2; failures=$((failures + 1)); }
done

TMPDIR=$tmp bash "$here/installed_tree.sh" "$prefix" || failures=$((failures + 1))
exit $((failures > 0))
