#!/usr/bin/env bash
# Text pasted with its accents apart (a letter, then a combining mark) is
# the accented letter: "cafe" + U+0301 is stored as "café" (code page 437
# byte 130) in a new quiz and is the right answer to a quiz whose answer is
# "café". Alt with a letter after a verdict does not end play.
source "$(dirname "$0")/lib.sh"

QUIZ=$VELTRIX_DRIVE_C/QUIZ
mkdir -p "$QUIZ"
printf 'C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"

e2e_start veltrix
e2e_wait_for "Exit"
e2e_keys Down Down Down Down Down Enter   # Create New Quiz
e2e_wait_for "Type Name Of File (8 chars max):"
e2e_keys -l CAFES; e2e_keys Enter
e2e_wait_for "Type Description (max 40 chars):"
e2e_keys -l $'Cafe\xcc\x81s'; e2e_keys Enter
e2e_wait_for "Question 1    "
e2e_keys -l $'Le cafe\xcc\x81'; e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l $'cafe\xcc\x81'; e2e_keys Enter
e2e_wait_pane cursor_flag 0   # the pair is taken: the cursor goes
e2e_keys Space
e2e_wait_for "Question 2    "
e2e_keys -l $'The\xcc\x81 au lait'; e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l $'the\xcc\x81'; e2e_keys Enter
e2e_wait_pane cursor_flag 0
e2e_keys Escape
e2e_wait_for "Main Menu"
printf 'Caf\x82s\r\n2\r\nLe caf\x82\r\ncaf\x82\r\nTh\x82 au lait\r\nth\x82\r\n' > "$E2E_TMP/expected"
e2e_wait_file "$QUIZ/CAFES.VLX" "$E2E_TMP/expected"

# The new quiz is the loaded one: play it, answering with the accent apart.
e2e_wait_for "Exit"
e2e_keys Down Enter   # Play Quiz
e2e_wait_for "Le café"
e2e_keys -l $'cafe\xcc\x81'; e2e_keys Enter
e2e_wait_for "Correct"
# Alt+X after the verdict is an extended key, which goes on like any key
# but Esc: the next question comes, play does not end.
e2e_keys M-x
e2e_wait_for "Thé au lait" || e2e_fail "Alt+X was taken as Esc and a letter"
e2e_keys -l $'the\xcc\x81'; e2e_keys Enter
e2e_wait_for "Correct"
e2e_keys Space
e2e_wait_for "Main Menu"

e2e_keys Up Enter
e2e_wait_exit 0
e2e_finish
