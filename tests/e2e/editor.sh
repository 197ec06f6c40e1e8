#!/usr/bin/env bash
# The quiz editor on a real terminal: viewing and paging, deleting questions,
# adding questions, creating a quiz, and the failure box when the temporary
# file cannot be written; every file written is checked byte for byte.
source "$(dirname "$0")/lib.sh"

# Terminal palette numbers of the PC colours used here.
RED=1 BROWN=3 GREY=7 LGREEN=10 LCYAN=14

QUIZ="$VELTRIX_DRIVE_C/QUIZ"
mkdir -p "$QUIZ"
crlf() { printf '%s\r\n' "$@"; }
pairs() { local i; for i in "$@"; do crlf "Q$i" "A$i"; done; }

# Options: the quiz directory, then Sound, Capitals, Random, Show Answers,
# Game Type and Save On Exit. The progress file loads NUMBERS at start-up.
crlf 'C:\QUIZ' 0 1 0 1 1 0 > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
crlf NUMBERS 0 0 1 > "$QUIZ/VELTRIX.INI"
{ crlf Numbers 5; pairs 1 2 3 4 5; } > "$QUIZ/NUMBERS.VLX"

expect_file() {  # NAME EXPECTED-BYTES-FILE
  e2e_wait_file "$QUIZ/$1" "$2"
}
expected() { cat > "$E2E_TMP/expected"; echo "$E2E_TMP/expected"; }

# The viewer shows "Question N/C" and question N.
expect_question() {  # N C
  e2e_wait_for "Question $1/$2     " || return
  e2e_expect_text 1 1 "Question $1/$2     "
  if (($1 >= 1 && $1 <= $2)); then e2e_expect_text 12 7 "Q$1 "; fi
}

e2e_start veltrix
e2e_wait_for "Main Menu"

# ------------------------------------------------------------- View Quiz --
e2e_keys Down Down Down Down Enter
expect_question 1 5
e2e_expect_colours 1 1 17 $BROWN $GREY
e2e_expect_text 12 7 "Q1"
e2e_expect_colours 12 7 2 $LCYAN $RED
e2e_expect_text 18 7 "A1"
e2e_expect_colours 18 7 2 $LGREEN $RED
e2e_keys Down;  expect_question 2 5
e2e_keys End;   expect_question 5 5
e2e_expect_ignored Up Down Down   # Down on the last question
e2e_keys PPage; expect_question 1 5
e2e_keys P;     expect_question 2 5
e2e_keys O;     expect_question 5 5
e2e_keys H;     expect_question 4 5
e2e_keys G;     expect_question 1 5
e2e_expect_ignored Down Up Up p   # back from the first question
e2e_expect_ignored Down Up Enter  # no deletion offered from View Quiz
e2e_keys Down Down; expect_question 3 5
e2e_keys Escape
e2e_wait_for "Main Menu"

# Continue Quiz goes on after the question viewed last.
e2e_keys Down Down Enter
e2e_wait_for "Question 4/5"
e2e_keys -l A4
e2e_keys Enter
e2e_wait_for "Correct"
e2e_keys Escape
e2e_wait_for "Main Menu"

# Chosen in the browser, the quiz is named with its extension in the edit box.
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
e2e_keys Enter
e2e_wait_for "Main Menu"

# ------------------------------------------------------ Delete Questions --
e2e_keys Down Down Down Enter
e2e_wait_for "Edit NUMBERS.VLX "
e2e_expect_text 11 32 "Edit NUMBERS.VLX "
e2e_expect_text 13 27 "Add Questions"
e2e_keys Down Enter
expect_question 1 5
e2e_keys Down Down; expect_question 3 5
e2e_keys Enter
e2e_wait_for "Are You Sure you want to delete this question (Y/N)?"
e2e_keys y
e2e_wait_for "Question 3/4     "
e2e_expect_text 12 7 "Q4 "
expect_file NUMBERS.VLX "$({ crlf Numbers 4; pairs 1 2 4 5; } | expected)"
expect_file TEMPFILE.TMP "$({ crlf Numbers 4; pairs 1 2 4 5; } | expected)"
e2e_keys End; e2e_wait_for "Question 4/4     "; e2e_expect_text 12 7 "Q5 "
e2e_keys Enter; e2e_wait_for "Are You Sure"
e2e_keys n; e2e_wait_gone "Are You Sure"; e2e_wait_for "Question 4/4     "; e2e_expect_text 12 7 "Q5 "
expect_file NUMBERS.VLX "$({ crlf Numbers 4; pairs 1 2 4 5; } | expected)"
e2e_keys Enter; e2e_wait_for "Are You Sure"
e2e_keys y
e2e_wait_for "Question 3/3     "
e2e_expect_text 12 7 "Q4 "
expect_file NUMBERS.VLX "$({ crlf Numbers 3; pairs 1 2 4; } | expected)"
e2e_keys Escape
e2e_wait_for "Edit NUMBERS.VLX"

# --------------------------------------------------------- Add Questions --
e2e_keys Enter
e2e_wait_for "Question 4    "
e2e_expect_colours 1 1 10 $LCYAN $GREY
e2e_keys N Q 4 Enter
e2e_wait_for "Answer"
e2e_keys N A 4 Enter
e2e_wait_pane cursor_flag 0   # the pair is in the file: the cursor goes
expect_file NUMBERS.VLX "$({ crlf Numbers 3; pairs 1 2 4; crlf NQ4 NA4; } | expected)"
e2e_keys Space
e2e_wait_for "Question 5    "
e2e_keys N Q 5 Enter
e2e_wait_for "Answer"
e2e_keys N A 5 Enter
e2e_wait_pane cursor_flag 0
e2e_keys Escape
e2e_wait_for "Edit NUMBERS.VLX"
expect_file NUMBERS.VLX "$({ crlf Numbers 5; pairs 1 2 4; crlf NQ4 NA4 NQ5 NA5; } | expected)"
e2e_keys Up Enter
e2e_wait_for "Main Menu"

# ------------------------------------------------------- Create New Quiz --
create_quiz() {  # NAME DESCRIPTION PAIRS
  local i
  e2e_keys Down Down Down Down Down Enter
  e2e_wait_for "Type Name Of File (8 chars max):"
  e2e_keys -l "$1"; e2e_keys Enter
  e2e_wait_for "Type Description (max 40 chars):"
  e2e_keys -l "$2"; e2e_keys Enter
  for ((i = 1; i <= $3; i++)); do
    e2e_wait_for "Question $i    "
    e2e_keys "Q$i" Enter
    e2e_wait_for "Answer"
    e2e_keys "A$i" Enter
    e2e_wait_pane cursor_flag 0
    if ((i < $3)); then e2e_keys Space; else e2e_keys Escape; fi
  done
  e2e_wait_for "Main Menu"
}
create_quiz FRESH "Three pairs" 3
expect_file FRESH.VLX "$({ crlf "Three pairs" 3; pairs 1 2 3; } | expected)"
expect_file TEMPFILE.TMP "$({ crlf "Three pairs"; pairs 1 2 3; } | expected)"

# An existing name: n brings the name prompt back and the file stays.
e2e_keys Down Down Down Down Down Enter
e2e_wait_for "Type Name Of File (8 chars max):"
e2e_keys FRESH Enter
e2e_wait_for "Quizfile 'FRESH' already exists"
e2e_expect_text 13 32 "Overwrite y/n"
e2e_keys n
e2e_wait_for "Type Name Of File (8 chars max):"
e2e_expect_text 10 18 " "
expect_file FRESH.VLX "$({ crlf "Three pairs" 3; pairs 1 2 3; } | expected)"
e2e_keys ONE Enter
e2e_wait_for "Type Description (max 40 chars):"
e2e_keys "One pair" Enter
e2e_wait_for "Question 1    "
e2e_keys Q1 Enter; e2e_wait_for "Answer"; e2e_keys A1 Enter; e2e_wait_pane cursor_flag 0; e2e_keys Escape
e2e_wait_for "Main Menu"
expect_file ONE.VLX "$({ crlf "One pair" 1; pairs 1; } | expected)"

# The new quiz is the loaded one: View Quiz shows it.
e2e_keys Down Down Down Down Enter
expect_question 1 1
e2e_keys Escape
e2e_wait_for "Main Menu"

# ------------------------------------------ a temporary file that cannot be --
rm -f "$QUIZ/TEMPFILE.TMP"
mkdir "$QUIZ/tempfile.tmp"
cp "$QUIZ/ONE.VLX" "$E2E_TMP/one-before"

# The box still names the file chosen in the browser: only the browser
# changes that name.
e2e_keys Down Down Down Enter          # Edit Quiz, Delete Questions
e2e_wait_for "Edit NUMBERS.VLX "
e2e_keys Down Enter
expect_question 1 1
e2e_keys Enter; e2e_wait_for "Are You Sure"
e2e_keys y
e2e_wait_for "Quizfile Could Not Be Written"
expect_file ONE.VLX "$E2E_TMP/one-before"
e2e_keys Space
expect_question 1 1
e2e_keys Escape
e2e_wait_for "Delete Questions"

e2e_keys Enter                         # Add Questions
e2e_wait_for "Question 2    "
e2e_keys NQ2 Enter; e2e_wait_for "Answer"; e2e_keys NA2 Enter; e2e_wait_pane cursor_flag 0
e2e_keys Escape
e2e_wait_for "Quizfile Could Not Be Written"
e2e_wait_for "The new questions have not been added"
expect_file ONE.VLX "$E2E_TMP/one-before"
e2e_keys Space
e2e_wait_for "Delete Questions"
e2e_keys Up Enter
e2e_wait_for "Main Menu"

e2e_keys Down Down Down Down Down Enter   # Create New Quiz
e2e_wait_for "Type Name Of File (8 chars max):"
e2e_keys LOST Enter
e2e_wait_for "Type Description (max 40 chars):"
e2e_keys "Never written" Enter
e2e_wait_for "New Quizfile Could Not Be Written"
[[ -e $QUIZ/LOST.VLX ]] && e2e_fail "LOST.VLX was written"
e2e_keys Space
e2e_wait_for "Main Menu"

e2e_keys Up Enter
e2e_wait_exit 0

# ------------------------------------------------- a file-size limit (ulimit -f) --
# A quiz larger than the limit: the rewrite for a deletion cannot be written.
rmdir "$QUIZ/tempfile.tmp"
{ crlf Big 40; for i in $(seq 1 40); do crlf "Question $i, long enough to fill the file" "Answer $i"; done; } \
  > "$QUIZ/BIG.VLX"
cp "$QUIZ/BIG.VLX" "$E2E_TMP/big-before"
crlf BIG 0 0 1 > "$QUIZ/VELTRIX.INI"
mkdir -p "$E2E_TMP/limited"
printf '#!/bin/sh\nulimit -f 2\nexec %q\n' "$VELTRIX_DIST/veltrix" > "$E2E_TMP/limited/veltrix"
chmod +x "$E2E_TMP/limited/veltrix"
rm -f "$E2E_TMP/rc"
tmx kill-session -t e2e
VELTRIX_DIST="$E2E_TMP/limited" e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_keys Down Down Down Enter
e2e_wait_for "Edit BIG"
e2e_keys Down Enter
e2e_wait_for "Question 1/40     "
e2e_keys Enter; e2e_wait_for "Are You Sure"
e2e_keys y
e2e_wait_for "Quizfile Could Not Be Written"
expect_file BIG.VLX "$E2E_TMP/big-before"
e2e_keys Space
e2e_wait_for "Question 1/40     "
e2e_keys Escape; e2e_wait_for "Edit BIG"
e2e_keys Up Enter; e2e_wait_for "Main Menu"
e2e_keys Up Enter
e2e_wait_exit 0
e2e_finish
