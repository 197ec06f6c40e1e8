#!/usr/bin/env bash
# Host names that are no DOS names, on the real program: a quiz directory
# holding GENERAL.VLX and LongerFrenchQuiz.vlx lists GENERAL.VLX and
# LONGER~1.VLX with both descriptions; choosing the alias plays the
# long-named quiz, and a new quiz with a long name is written as its
# 8-character file, which the browser then lists.
source "$(dirname "$0")/lib.sh"

QUIZZES=$VELTRIX_DRIVE_C/QUIZ
mkdir -p "$QUIZZES"
printf '\\QUIZ\r\n0\r\n0\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
printf 'General knowledge\r\n1\r\nCapital of Italy?\r\nRome\r\n' > "$QUIZZES/GENERAL.VLX"
printf 'Longer French\r\n2\r\nChien?\r\nDog\r\nChat?\r\nCat\r\n' > "$QUIZZES/LongerFrenchQuiz.vlx"

e2e_start veltrix
e2e_main_menu
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_text 13 10 "GENERAL.VLX   General knowledge"
e2e_wait_text 14 10 "LONGER~1.VLX  Longer French"
e2e_keys Down
e2e_wait_text 13 10 "LONGER~1.VLX  Longer French"
e2e_keys Enter
e2e_main_menu

# Play Quiz: the long-named file's questions.
e2e_keys Down Enter
e2e_wait_for "Question 1/2"
e2e_expect_text 1 33 "Longer French"
e2e_wait_text 12 7 "Chien?"
e2e_keys -l Dog
e2e_keys Enter
e2e_wait_text 23 34 " Correct "
e2e_keys Escape
e2e_main_menu

# Create New Quiz with a name of twelve characters.
e2e_keys Down Down Down Down Down Enter
e2e_wait_for "Type Name Of File"
e2e_keys -l abcdefghijkl
e2e_keys Enter
e2e_wait_for "Type Description"
e2e_keys -l Letters
e2e_keys Enter
e2e_wait_for "Question 1"
e2e_keys -l Q1
e2e_keys Enter
e2e_wait_text 17 36 "Answer"
e2e_keys -l A1
e2e_keys Enter
e2e_keys Escape
e2e_main_menu
[[ $(ls "$QUIZZES" | sort | tr '\n' ' ') == "ABCDEFGH.VLX GENERAL.VLX LongerFrenchQuiz.vlx TEMPFILE.TMP " ]] ||
  e2e_fail "the quiz directory holds: $(ls -a "$QUIZZES")"
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_text 13 10 "ABCDEFGH.VLX  Letters"
e2e_wait_text 14 10 "GENERAL.VLX   General knowledge"
e2e_wait_text 15 10 "LONGER~1.VLX  Longer French"
e2e_keys Escape
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0

e2e_finish
