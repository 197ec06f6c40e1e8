#!/usr/bin/env bash
# A quiz as a hand editor leaves one: no line end after the last answer,
# then a Ctrl-Z and bytes after it. A pair added on the real terminal goes
# in as a line of its own before the Ctrl-Z, the bytes after it stay, and
# the viewer shows the new question under the number it was typed with.
source "$(dirname "$0")/lib.sh"

QUIZ="$VELTRIX_DRIVE_C/QUIZ"
mkdir -p "$QUIZ"
printf 'C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
printf 'HAND\r\n0\r\n0\r\n1\r\n' > "$QUIZ/VELTRIX.INI"
printf 'Hand made\r\n2\r\nQ1\r\nA1\r\nQ2\r\nA2\x1aold editor bytes' > "$QUIZ/HAND.VLX"

e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_keys Down Down Down Enter          # Edit Quiz
e2e_wait_for "Add Questions"
e2e_keys Enter
e2e_wait_for "Question 3    "
e2e_keys -l "Capital of France"
e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l "Paris"
e2e_keys Enter
e2e_wait_pane cursor_flag 0   # the pair is in the file: the cursor goes
e2e_keys Escape
e2e_wait_for "Add Questions"
e2e_keys Up Enter                      # Main Menu
e2e_wait_for "Main Menu"

printf 'Hand made\r\n3\r\nQ1\r\nA1\r\nQ2\r\nA2\r\nCapital of France\r\nParis\r\n\x1aold editor bytes' \
  > "$E2E_TMP/expected"
e2e_wait_file "$QUIZ/HAND.VLX" "$E2E_TMP/expected"

e2e_keys Down Down Down Down Enter     # View Quiz
e2e_wait_for "Question 1/3"
e2e_keys End
e2e_wait_for "Question 3/3"
e2e_expect_text 12 7 "Capital of France"
e2e_expect_text 18 7 "Paris"
e2e_keys Escape
e2e_wait_for "Main Menu"
e2e_keys Up Enter
e2e_wait_exit 0
e2e_finish
