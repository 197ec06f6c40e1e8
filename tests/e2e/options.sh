#!/usr/bin/env bash
# The options screen through the real program. Run 1 flips Sound and creates
# a quiz directory from the directory dialog; run 2 finds both again, and
# takes an existing host directory. After each Exit the options file must
# hold what was chosen.
source "$(dirname "$0")/lib.sh"

# Terminal palette numbers of the PC colours used here.
RED=1 GREY=7 WHITE=15

OPT="$VELTRIX_DRIVE_C/.VELTRIX.OPT"
HOSTQUIZ="$E2E_TMP/hostquiz"
mkdir -p "$VELTRIX_DRIVE_C/VELTRIX" "$HOSTQUIZ"
printf 'C:\\VELTRIX\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$OPT"

run_program() {
  tmx kill-session -t e2e 2>/dev/null
  rm -f "$E2E_TMP/rc"
  e2e_start veltrix
  e2e_wait_for "Load Quiz" || e2e_finish
}

# From the main menu (bar on Load Quiz): Options is item 8; the options menu
# then starts on its own item 8, OKAY, shown white on light grey.
open_options() {
  e2e_keys Up Up Enter
  e2e_wait_for "OPTIONS" || e2e_finish
  e2e_expect_text 19 29 "OKAY"
  e2e_expect_colours 19 29 4 $WHITE $GREY
}

# From the options menu with the bar on Quizfile Directory: OKAY, then Exit;
# the options file is read into LINES.
leave_and_exit() {
  e2e_keys Down Down Enter
  e2e_wait_for "Main Menu" || e2e_finish
  e2e_keys Up Enter
  e2e_wait_exit 0
  [[ -f $OPT ]] || { e2e_fail "no options file after Exit"; e2e_finish; }
  [[ $(grep -c $'\r$' "$OPT") -eq 7 ]] || e2e_fail "the options file has not 7 CR LF lines"
  mapfile -t LINES < <(tr -d '\r' < "$OPT")
}

# ---- run 1: flip Sound, create c:\quizzes
run_program
open_options
e2e_expect_text 12 29 "Sound ON "
e2e_keys Down Enter                       # Down wraps from OKAY to Sound
e2e_wait_for "Sound OFF"
e2e_expect_colours 12 29 9 $WHITE $GREY   # the bar stays on it
e2e_expect_colours 19 29 4 $WHITE $RED

for _ in 1 2 3 4 5; do e2e_keys Down; done
e2e_keys Enter
e2e_wait_for "Type Directory"
e2e_expect_text 15 30 'C:\VELTRIX'
e2e_keys BSpace
e2e_keys -l 'c:\quizzes'
e2e_keys Enter
e2e_wait_for "This directory does not exist"
e2e_expect_text 13 29 "Create Directory (y/n)"
e2e_keys y
e2e_wait_for "Quizfile Directory"
e2e_wait_gone "does not exist" || e2e_fail "the options screen was not drawn again"
[[ -d $VELTRIX_DRIVE_C/QUIZZES ]] || e2e_fail "c:\\quizzes was not created as QUIZZES"
leave_and_exit
[[ ${LINES[0]} == 'c:\quizzes' ]] || e2e_fail "run 1, line 1: '${LINES[0]}'"
[[ ${LINES[1]} == 0 ]] || e2e_fail "run 1, line 2 (soundOn): '${LINES[1]}'"
[[ ${LINES[*]:2} == "1 0 1 1 0" ]] || e2e_fail "run 1, other flags changed: ${LINES[*]}"

# ---- run 2: the choices come back; an existing host directory is taken
run_program
open_options
e2e_expect_text 12 29 "Sound OFF"
e2e_keys Up Up Enter                      # from OKAY up to Quizfile Directory
e2e_wait_for "Type Directory"
e2e_expect_text 15 30 'c:\quizzes'
e2e_keys BSpace
e2e_keys -l "$HOSTQUIZ"
e2e_keys Enter
e2e_wait_gone "Type Directory"
# The menu takes keys again (the bar moves down and back), so no question
# about the directory came.
e2e_keys Down
e2e_wait_until 18 29 $WHITE $GREY
e2e_keys Up
e2e_wait_until 17 29 $WHITE $GREY
grep -qF "does not exist" "$E2E_TMP/text" && e2e_fail "an existing host directory was refused"
leave_and_exit
[[ ${LINES[0]} == "$HOSTQUIZ" ]] || e2e_fail "run 2, line 1: '${LINES[0]}'"
[[ ${LINES[1]} == 0 ]] || e2e_fail "run 2, line 2 (soundOn): '${LINES[1]}'"

e2e_finish
