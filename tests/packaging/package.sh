#!/usr/bin/env bash
# The Debian package of this build: its control fields, its programs run
# from the unpacked tree, lintian finds no error, and the unpacked tree
# works as an installed one (installed_tree.sh).
set -uo pipefail
build=${VELTRIX_BUILD:?}
version=${VELTRIX_VERSION:?}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "package: $tool is needed" >&2; exit 1; }
done

# The package is made as a distribution makes it (make package), with the
# system's shared ncursesw, C++ runtime and pugixml and the distribution's
# hardening flags: a build whose programs carry the libraries in
# themselves (the default for building from source) is not what goes
# into a package, so one is made beside it: `make test` has built it by
# then (package-tree), and this only brings it up to date.
if ! readelf -d "$build/dist/veltrix" | grep -q 'NEEDED.*libncursesw' ||
   ! readelf -d "$build/dist/veltrix" | grep -q 'NEEDED.*libstdc++' ||
   ! readelf -d "$build/dist/veltrix" | grep -q 'FLAGS.*BIND_NOW'; then
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "${VELTRIX_SOURCE:?}" --no-print-directory \
    package-tree BUILD_PKG="$build/package-build" >"$tmp/log" 2>&1 ||
    { cat "$tmp/log" >&2; echo "FAIL: make package-tree failed" >&2; exit 1; }
  build=$build/package-build
  readelf -d "$build/dist/veltrix" | grep -q 'NEEDED.*libncursesw' ||
    fail "the package build carries ncursesw in the quiz program"
fi

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

dpkg-deb -I "$deb" > "$tmp/info" || fail "dpkg-deb -I failed"
field() { sed -n "s/^ $1: //p" "$tmp/info"; }
[ "$(field Package)" = veltrix ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\", not $version"
depends=$(field Depends)
for lib in libc6 libncursesw6 libtinfo6 libstdc++6 libgcc-s1 libpugixml1v5; do
  [[ $depends == *"$lib"* ]] || fail "Depends \"$depends\" lacks $lib"
done
[[ $depends != *libasound* ]] || fail "libasound is a dependency; it is loaded only at run time"
[[ $(field Recommends) == *libasound2* ]] || fail "Recommends \"$(field Recommends)\" lacks libasound2"
[ "$(field Section)" = education ] || fail "Section is \"$(field Section)\""

root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
programs=(veltrix veltrix-install)
[ -x "$build/dist/veltrix-quiz" ] && programs+=(veltrix-quiz)
for p in "${programs[@]}"; do
  got=$("$root/usr/bin/$p" --version 2>&1)
  [ "$got" = "$p $version" ] || fail "unpacked $p --version says \"$got\""
  # The system's shared libraries, so that their updates reach the program.
  needed=$(ldd "$root/usr/bin/$p")
  wanted=(libstdc++.so)
  [ "$p" = veltrix-quiz ] && wanted+=(libpugixml.so) || wanted+=(libncursesw.so)
  for lib in "${wanted[@]}"; do
    [[ $needed == *"$lib"*"=> /"* ]] || fail "ldd $p does not show $lib: $needed"
  done
  readelf -S "$root/usr/bin/$p" | grep -q '\.comment' && fail "$p keeps its .comment section"
done

if command -v lintian >/dev/null; then
  lintian -EvIL +pedantic --tag-display-limit 0 "$deb" > "$tmp/lintian" 2>&1
  if grep -Eq '^[EW]: |: hardening-' "$tmp/lintian"; then
    fail "lintian reports errors, warnings or hardening tags:"
    grep -E '^[EW]: |: hardening-' "$tmp/lintian" >&2
  fi
  grep -Ev '^([EW]|N): ' "$tmp/lintian" | sed 's/^/  lintian: /'
else
  echo "package: lintian is not installed; not checked"
fi

TMPDIR=$tmp bash "$here/installed_tree.sh" "$root/usr" || failures=$((failures + 1))
exit $((failures > 0))
