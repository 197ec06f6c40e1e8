#!/usr/bin/env bash
# Two installations, a laptop and a desktop, with different host paths for
# drive C and different state directories, share one history folder
# (VELTRIX_HISTORY_DIR) that rsync copies both ways between plays, as a sync
# engine would. Each plays GENERAL.VLX in the quiz program; each appends to
# a file of its own. Then `due --format json` gives the same cards, dates
# and counts on both (a sync engine's conflict copy on the desktop changes
# nothing), and the same as one machine whose single history holds every
# try.
source "$(dirname "$0")/lib.sh"

command -v rsync >/dev/null || { echo "e2e: rsync is needed" >&2; exit 1; }
quiz=$(printf %q "$VELTRIX_DIST/veltrix")
day() { date -d "$1 days ago" +%F; }
tomorrow=$(date -d tomorrow +%F)

# machine NAME DRIVE: an installation with drive C at DRIVE (C:\VELTRIX
# holding GENERAL.VLX) and its state directory and history folder under
# $E2E_TMP/NAME.
machine() {
  local drive=$2
  mkdir -p "$drive/VELTRIX" "$E2E_TMP/$1/state/veltrix" "$E2E_TMP/$1/sync"
  cp "$VELTRIX_SOURCE/samples/GENERAL.VLX" "$drive/VELTRIX/"
  # C:\VELTRIX, then Sound off, Capitals on, Random off, Show Answers on,
  # Percentage on, Save On Exit off.
  printf 'C:\\VELTRIX\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$drive/.VELTRIX.OPT"
}
laptop_drive=$E2E_TMP/laptop/home/learner/.local/share/veltrix/C
desktop_drive=$E2E_TMP/desktop/Users/learner/Library/VELTRIX/C
machine laptop "$laptop_drive"
machine desktop "$desktop_drive"
env_of() {  # NAME DRIVE: the environment of that installation
  printf '%s\n' "VELTRIX_DRIVE_C=$2" "XDG_STATE_HOME=$E2E_TMP/$1/state" \
    "VELTRIX_HISTORY_DIR=$E2E_TMP/$1/sync"
}
mapfile -t laptop < <(env_of laptop "$laptop_drive")
mapfile -t desktop < <(env_of desktop "$desktop_drive")

# The laptop's older tries, as it wrote them (its id given beforehand).
echo 0123456789abcdef > "$E2E_TMP/laptop/state/veltrix/installation-id"
laptop_general=$(realpath "$laptop_drive/VELTRIX/GENERAL.VLX")
try() {  # DAYS-AGO NUMBER RIGHT QUESTION ANSWER
  printf '%sT09:00:00+01:00\t%s\t%s\t%s\t%s\t%s\t%s\tC:\\VELTRIX\\GENERAL.VLX\n' "$(day "$1")" \
    "$laptop_general" "$2" "$3" "$4" "$5" "$5"
}
{
  try 9 4 1 "Capital city of Canada?" Ottawa
  try 9 5 0 "Largest planet of the solar system?" Jupiter
  try 6 5 1 "Largest planet of the solar system?" Jupiter
} > "$E2E_TMP/laptop/sync/history-0123456789abcdef.tsv"

# play ENV-ARRAY ANSWER...: GENERAL with that environment, Play Quiz, the
# answers from question 1 on, then Esc and Exit.
play() {
  local -n env=$1
  shift
  e2e_run "$HOME" "$quiz GENERAL" "${env[@]}"
  e2e_wait_for "Main Menu"
  e2e_main_menu
  e2e_keys Down Enter
  e2e_wait_for "Question 1/30"
  local last=$#
  for ((i = 1; i <= last; i++)); do
    e2e_answer "${!i}"
    if ((i < last)); then e2e_next Space; else e2e_next Escape; fi
  done
  e2e_main_menu
  e2e_keys Up Enter
  e2e_wait_exit 0
}
sync_both() {
  rsync -a "$E2E_TMP/laptop/sync/" "$E2E_TMP/desktop/sync/"
  rsync -a "$E2E_TMP/desktop/sync/" "$E2E_TMP/laptop/sync/"
}

play laptop Paris Kyoto            # France right, Japan wrong
sync_both
play desktop Lyon Tokyo Rome       # France wrong, Japan and Italy right
sync_both

files=$(cd "$E2E_TMP/laptop/sync" && ls)
[[ $(wc -l <<< "$files") == 2 ]] || e2e_fail "the folder holds: $files"
desktop_id=$(cat "$E2E_TMP/desktop/state/veltrix/installation-id")
[[ -f $E2E_TMP/laptop/sync/history-$desktop_id.tsv ]] || e2e_fail "no file of the desktop's own"
grep -q "$E2E_TMP/desktop" "$E2E_TMP/laptop/sync/history-0123456789abcdef.tsv" &&
  e2e_fail "the desktop wrote into the laptop's file"
# A sync engine's conflict copy of the laptop's file, on the desktop.
cp "$E2E_TMP/desktop/sync/history-0123456789abcdef.tsv" \
  "$E2E_TMP/desktop/sync/history-0123456789abcdef.sync-conflict-20270104-101500-ABCDEFG.tsv"

# One machine that played every try: a single history.tsv, its own path.
one_drive=$E2E_TMP/one/C
machine one "$one_drive"
one_general=$(realpath "$one_drive/VELTRIX/GENERAL.VLX")
cat "$E2E_TMP/laptop/sync/"*.tsv | sort -s -k1,1 |
  awk -F'\t' -v OFS='\t' -v p="$one_general" '{ $2 = p; NF = 7; print }' \
  > "$E2E_TMP/one/state/veltrix/history.tsv"
[[ $(wc -l < "$E2E_TMP/one/state/veltrix/history.tsv") == 8 ]] || e2e_fail "not 8 tries in all"

# due --format json on each, the quiz's host path (which differs) left out.
due_json() {
  env "$@" "$VELTRIX_DIST/veltrix-quiz" due --format json --now "$tomorrow" |
    sed -E 's#"quiz": "[^"]*/GENERAL.VLX"#"quiz": "GENERAL.VLX"#'
}
on_laptop=$(due_json "${laptop[@]}")
on_desktop=$(due_json "${desktop[@]}")
on_one=$(due_json VELTRIX_DRIVE_C="$one_drive" XDG_STATE_HOME="$E2E_TMP/one/state")
[[ $on_laptop == *'"not_tried": 25'* ]] || e2e_fail "the laptop does not count every try: $on_laptop"
[[ $on_laptop == "$on_desktop" ]] ||
  e2e_fail "laptop and desktop differ:"$'\n'"$on_laptop"$'\n'"$on_desktop"
[[ $on_laptop == "$on_one" ]] ||
  e2e_fail "the shared folder and one machine differ:"$'\n'"$on_laptop"$'\n'"$on_one"

e2e_finish
