#!/usr/bin/env bash
# The man pages render without a single groff warning, and the pages of
# the screen programs name every key of every screen, each in the part
# about that screen.
set -uo pipefail
man_dir=${VELTRIX_MAN:?}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

pages=("$man_dir"/*.[156])
[ ${#pages[@]} -ge 4 ] || fail "only ${#pages[@]} man pages in $man_dir"
for page in "${pages[@]}"; do
  warnings=$(groff -ww -z -man "$page" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 0 ] || fail "${page##*/}: groff ended with $status"
  [ -z "$warnings" ] || fail "${page##*/}: groff warns: $warnings"
  # man itself, where it is installed, the way a user reads the page.
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "${page##*/}: man -l warns: $warnings"
  fi
done

# The text of one part of a rendered page: from its heading (a section at
# the margin or a subsection indented by three) to the next heading.
part() {  # PAGE HEADING
  LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -Tutf8 -P-cbou "$1" 2>/dev/null |
    awk -v h="$2" '
      started && /^([A-Z]|   [A-Z])/ { exit }
      $0 == h || $0 == "   " h { started = 1; next }
      started { print }' | tr -s ' \n' '  '
}

# page|heading|the keys that part must name (words; "any key" as a phrase)
keys=(
  "veltrix.6|Main menu|Up Down Enter Esc"
  "veltrix.6|Load Quiz|Up Down PgUp PgDn End Enter Esc H P I Q O any_key"
  "veltrix.6|Play Quiz and Continue Quiz|Enter Esc any_key"
  "veltrix.6|Line editing|Backspace Ctrl-S Esc Ctrl-A Ctrl-D Ctrl-F Enter"
  "veltrix.6|Edit Quiz|Up Down Enter Esc y Y any_key"
  "veltrix.6|View Quiz|Up Down PgUp PgDn Home End Enter Esc H P I Q G O"
  "veltrix.6|Create New Quiz|Enter Esc y Y any_key"
  "veltrix.6|Statistics|any_key"
  "veltrix.6|Options|Up Down Enter Esc Backspace y Y any_key"
  "veltrix-install.6|SCREENS AND KEYS|Enter any_key Backspace Ctrl-S Esc Ctrl-A Ctrl-D Ctrl-F y Y"
)
for entry in "${keys[@]}"; do
  IFS='|' read -r page heading names <<< "$entry"
  text=$(part "$man_dir/$page" "$heading")
  if [ -z "$text" ]; then fail "$page has no part \"$heading\""; continue; fi
  for key in $names; do
    if [ "$key" = any_key ]; then
      grep -qi "any key" <<< "$text" || fail "$page, $heading: \"any key\" is not named"
    else
      grep -qwF -- "$key" <<< "$text" || fail "$page, $heading: the key $key is not named"
    fi
  done
done

[ "$failures" -eq 0 ] && echo "man pages: ${#pages[@]} pages render cleanly, ${#keys[@]} screens name their keys"
exit $((failures > 0))
