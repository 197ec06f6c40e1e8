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
  expected+=(bin/veltrix-quiz share/man/man1/veltrix-quiz.1.gz
             share/bash-completion/completions/veltrix-quiz
             share/zsh/vendor-completions/_veltrix-quiz
             share/fish/vendor_completions.d/veltrix-quiz.fish)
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

# bash-completion and fish find the completions where they were put when
# the prefix is one of the data folders they search (zsh's folder is in
# the fpath of the system's zsh); fish loads them for a command on PATH.
if [ -x "$build/dist/veltrix-quiz" ]; then
  got=$(env XDG_DATA_DIRS="$prefix/share" bash --norc -c \
    'source /usr/share/bash-completion/bash_completion; _completion_loader veltrix-quiz; complete -p veltrix-quiz' 2>&1)
  [[ $got == *_veltrix_quiz* ]] || { echo "FAIL: bash-completion does not find the installed completion: $got" >&2; failures=$((failures + 1)); }
  got=$(env PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share" HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" fish -c 'complete -C"veltrix-quiz imp"' 2>&1)
  [[ $got == import* ]] || { echo "FAIL: fish does not find the installed completion: $got" >&2; failures=$((failures + 1)); }
fi

# The installed README's names of other documents hold beside it.
doc=$prefix/share/doc/veltrix
names=$(grep -oE '\bdocs/[a-z_]+\.(md|png)\b|\b(LICENSE|CHANGELOG\.md)\b' "$doc/README.md" | sort -u)
[ -n "$names" ] || { echo "FAIL: the installed README names no document" >&2; failures=$((failures + 1)); }
for name in $names; do
  [ -f "$doc/$name" ] || { echo "FAIL: the installed README names $name, not installed beside it" >&2; failures=$((failures + 1)); }
done

TMPDIR=$tmp bash "$here/installed_tree.sh" "$prefix" || failures=$((failures + 1))

# The uninstall target takes away every file the install put in place, and
# the folders that held only ours.
cmake --build "$build" --target uninstall >"$tmp/log" 2>&1 ||
  { cat "$tmp/log" >&2; echo "FAIL: the uninstall target failed" >&2; failures=$((failures + 1)); }
left=$(cd "$prefix" && find . -type f -o -type l)
[ -z "$left" ] || { echo "FAIL: uninstall left: $left" >&2; failures=$((failures + 1)); }
for d in share/veltrix share/doc/veltrix; do
  [ ! -e "$prefix/$d" ] || { echo "FAIL: uninstall left the folder $d" >&2; failures=$((failures + 1)); }
done
exit $((failures > 0))
