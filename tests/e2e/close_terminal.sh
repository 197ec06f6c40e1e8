#!/usr/bin/env bash
# Closing the terminal, or telling the program to end, keeps what the user
# set: the options file holds a change made just before, and with Save On
# Exit the progress file holds the place in the game.
source "$(dirname "$0")/lib.sh"

OPT=$VELTRIX_DRIVE_C/.VELTRIX.OPT

# Waits until the program's process is gone.
wait_gone() { e2e_wait_stopped || e2e_fail "$1: the program still runs"; }

# Main menu, Options, then Sound flipped to OFF.
sound_off() {
  e2e_wait_for "Exit" || return 1
  local i
  for i in 1 2 3 4 5 6 7; do e2e_keys Down; done
  e2e_keys Enter
  e2e_wait_for "OKAY" || return 1
  e2e_keys Down Enter
  e2e_wait_for "Sound OFF"
}

# how: "pane" closes the pane, or a signal's name is sent to the program.
options_kept() {
  local how=$1 code=${2:-}
  rm -f "$OPT"
  e2e_start veltrix
  sound_off || { e2e_fail "$how: could not reach the options"; return; }
  if [[ $how == pane ]]; then
    tmx kill-pane -t e2e
  else
    e2e_signal "$how"
    e2e_wait_exit "$code"
  fi
  wait_gone "$how"
  printf 'C:\\VELTRIX\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$E2E_TMP/expected"
  e2e_wait_file "$OPT" "$E2E_TMP/expected" || e2e_fail "$how: the options file is not as set"
  [[ ! -e $VELTRIX_DRIVE_C/VELTRIX.OPT ]] || e2e_fail "$how: the options file was left visible"
  if [[ $how != pane ]]; then
    grep -qw -- -echo "$E2E_TMP/stty" && e2e_fail "$how: echo left off"
    [[ $(e2e_pane cursor_flag) == 1 ]] || e2e_fail "$how: the cursor was left hidden"
    [[ $(e2e_pane alternate_on) == 0 ]] || e2e_fail "$how: the alternate screen was left on"
  fi
  tmx kill-server 2>/dev/null
  echo "$how: done"
}

options_kept pane
options_kept HUP 129
options_kept TERM 143

# Save On Exit on, a quiz half played, then the window closed.
mkdir -p "$VELTRIX_DRIVE_C/QUIZ"
printf 'Capitals\r\n3\r\nFrance\r\nParis\r\nItaly\r\nRome\r\nSpain\r\nMadrid\r\n' \
  > "$VELTRIX_DRIVE_C/QUIZ/CAPITALS.VLX"
printf 'CAPITALS\r\n0\r\n0\r\n1\r\n' > "$VELTRIX_DRIVE_C/QUIZ/VELTRIX.INI"
printf 'C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' > "$OPT"
e2e_start veltrix
e2e_wait_for "Exit"
e2e_keys Down Enter
e2e_wait_for "France"
e2e_keys Paris Enter
e2e_wait_for "Correct"
e2e_keys Space
e2e_wait_for "Italy"
tmx kill-pane -t e2e
wait_gone "playing"
printf 'CAPITALS\r\n1\r\n1\r\n2\r\n' > "$E2E_TMP/expected"
e2e_wait_file "$VELTRIX_DRIVE_C/QUIZ/VELTRIX.INI" "$E2E_TMP/expected" ||
  e2e_fail "the progress file is not the place in the game"

e2e_finish
