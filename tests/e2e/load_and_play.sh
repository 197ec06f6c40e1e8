#!/usr/bin/env bash
# Load Quiz and Play Quiz on the real program: the browser's messages for a
# missing and an empty quiz directory, the list, its keys, a load, a full
# game, Esc in the middle of a game and Continue Quiz, and the progress file
# written at exit.
source "$(dirname "$0")/lib.sh"

QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES" "$E2E_TMP/empty"

# The options file: quiz directory, then Sound, Capitals, Random, Show
# Answers, Percentage and Save On Exit.
write_options() {
  printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' "$1" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
}

# write_quiz FILE DESCRIPTION COUNT: questions "Question k?" with answers "Ak".
write_quiz() {
  local k
  {
    printf '%s\r\n%s\r\n' "$2" "$3"
    for ((k = 1; k <= $3; k++)); do printf 'Question %s?\r\nA%s\r\n' "$k" "$k"; done
  } > "$QUIZZES/$1"
}

# The next run of the program gets a fresh pane.
restart() {
  tmux -L "$E2E_SOCKET" kill-session -t e2e 2>/dev/null
  rm -f "$E2E_TMP/rc"
  e2e_start veltrix
}

# ---------------------------------------------------- missing directory --
write_options "$E2E_TMP/missing"
e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_main_menu
e2e_keys Enter
e2e_wait_for "Path Not Found"
e2e_expect_text 12 25 "     Path Not Found"
e2e_expect_text 14 23 "Press Any Key To Continue!"
e2e_expect_colours 14 23 26 9 1
e2e_expect_text 6 9 "                                          "
e2e_keys Space
e2e_main_menu
e2e_keys Up Enter
# Save On Exit is on, and the progress file has no directory to go to.
e2e_wait_exit 3

# ------------------------------------------------------ empty directory --
write_options "$E2E_TMP/empty"
restart
e2e_main_menu
e2e_keys Enter
e2e_wait_for "No Files In This Directory"
e2e_expect_text 13 10 "                No Files In This Directory            "
e2e_expect_text 15 25 "   Press Any Key To Exit!"
e2e_keys Space
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0

# ---------------------------------------------------- a list of quizzes --
write_quiz FIVE.VLX "Five easy questions" 5
write_quiz TEN.VLX "Ten questions" 10
write_quiz MIXED.VLX "Mixed bag" 3
write_quiz ab.vlx "Lower case on disk" 2
write_quiz .HIDDEN.VLX "Hidden quiz" 1
printf 'Not a quiz\r\n' > "$QUIZZES/NOTES.TXT"

write_options "$QUIZZES"
restart
e2e_main_menu
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
# The search lists the four visible quiz files, names upper case.
listed() { for row in 13 14 15 16; do e2e_text "$row" 10 12; echo; done | sort | tr -s ' \n' ' '; }
e2e_wait_check "the four quizzes were not listed" -- eval '[[ $(listed) == "AB.VLX FIVE.VLX MIXED.VLX TEN.VLX " ]]' ||
  e2e_fail "listed: $(listed)"
for row in 8 9 10 11 12 17 18 19; do
  e2e_expect_text "$row" 10 "                                                      "
done
first=$(e2e_text 13 10 54)
last=$(e2e_text 16 10 54)
e2e_expect_colours 13 10 12 0 6
e2e_expect_colours 13 22 42 15 6
e2e_expect_colours 14 10 12 0 1
second=$(e2e_text 14 10 54)
e2e_keys PageDown
e2e_wait_text 13 10 "$last"
e2e_expect_text 16 10 "                                                      "
e2e_keys PageUp
e2e_wait_text 13 10 "$first"
e2e_keys P
e2e_wait_text 13 10 "$second"
e2e_expect_text 12 10 "$first"

# Down to FIVE.VLX and load it.
e2e_keys PageUp
e2e_wait_text 13 10 "$first"
for ((tries = 0; tries < 4; tries++)); do
  shown=$(e2e_text 13 10 54)
  [[ $shown == "FIVE.VLX"* ]] && break
  e2e_keys Down
  e2e_wait_text_not 13 10 "$shown" || break
done
e2e_expect_text 13 10 "FIVE.VLX      Five easy questions"
e2e_keys Enter
e2e_main_menu

# ------------------------------------------------- a game of five --
e2e_keys Down Enter
e2e_wait_for "Question 1/5"
e2e_expect_text 1 30 "Five easy questions"
e2e_answer A1
e2e_expect_text 23 34 " Correct "
e2e_expect_colours 23 34 9 9 4
e2e_next Space
e2e_answer wrong
e2e_expect_text 23 34 "Incorrect"
e2e_expect_text 5 26 "A2 "   # Show Answers: the stored answer
e2e_next Space
e2e_answer a3                     # Capitals on
e2e_next Space
e2e_answer wrong
e2e_next Space
e2e_wait_for "Question 5/5"
e2e_expect_text 6 7 "2/4    "
e2e_expect_text 7 7 " 50% percent"
e2e_answer A5
e2e_next Space
e2e_main_menu

# ------------------------------------------- Esc in the middle, Continue --
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
e2e_keys End
e2e_wait_text 13 10 "TEN.VLX"
e2e_keys Enter
e2e_main_menu
e2e_keys Down Enter
e2e_wait_for "Question 1/10"
for k in 1 2 3; do e2e_answer "A$k"; e2e_next Space; done
e2e_answer A4
e2e_next Escape
e2e_main_menu
e2e_keys Down Down Enter
e2e_wait_for "Question 5/10"
e2e_expect_text 6 7 "4/4    "
e2e_expect_text 7 7 "100% percent"
e2e_answer A5
e2e_next Escape
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0

# Save On Exit is on: the progress file holds the name as loaded.
expected=$(printf 'TEN     \r\n5\r\n5\r\n5\r\n')
[[ $(cat "$QUIZZES/VELTRIX.INI") == "$expected" ]] ||
  e2e_fail "VELTRIX.INI: $(od -c "$QUIZZES/VELTRIX.INI" | head -5)"

e2e_finish
