#!/usr/bin/env bash
# Word lists from other programs, end to end: a semicolon CSV as a German
# spreadsheet saves it (Windows-1252, CR LF) and a flash-card deck package
# are imported with veltrix-quiz into the quiz directory; the quiz program
# lists both, plays each, and "bread & butter" (an HTML field of the
# package) typed as it reads is correct.
source "$(dirname "$0")/lib.sh"

QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES"
# Quiz directory, then Sound off, Capitals on, Random off, Show Answers,
# Percentage and Save On Exit on.
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"

printf 'Frage;Antwort\r\nStra\xdfe;street\r\n"M\xe4""dchen""";girl\r\n' > "$E2E_TMP/tabelle.csv"
"$VELTRIX_DIST/veltrix-quiz" import "$E2E_TMP/tabelle.csv" --encoding windows-1252 --header \
  --description "Tabelle" -o "$QUIZZES/TABELLE.VLX" 2> "$E2E_TMP/err"
rc=$?
[[ $rc == 0 ]] || e2e_fail "csv import gave $rc: $(cat "$E2E_TMP/err")"
expected_err="$QUIZZES/TABELLE.VLX: 2 pairs written from $E2E_TMP/tabelle.csv"
[[ "$(cat "$E2E_TMP/err")" == "$expected_err" ]] || e2e_fail "csv import said: $(cat "$E2E_TMP/err")"

# The package's answers are its first fields: --columns 2,1.
"$VELTRIX_DIST/veltrix-quiz" import "$VELTRIX_SOURCE/tests/fixtures/quiztool/woerter.apkg" \
  --columns 2,1 -o "$QUIZZES/DECK.VLX" -q 2> "$E2E_TMP/err"
rc=$?
[[ $rc == 0 ]] || e2e_fail "package import gave $rc: $(cat "$E2E_TMP/err")"
grep -q "1 media reference" "$E2E_TMP/err" || e2e_fail "package import said: $(cat "$E2E_TMP/err")"

e2e_start veltrix
e2e_main_menu
e2e_keys Enter  # Load Quiz
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_for "DECK.VLX      Wörter"
e2e_wait_for "TABELLE.VLX   Tabelle"
# load NAME: the bar (row 13) moved onto NAME, a row at a time, each seen
# to move before the next Down, then Enter.
load() {
  local tries shown
  e2e_wait_for "$1" || e2e_finish  # nothing after it could pass
  for ((tries = 0; tries < 4; tries++)); do
    shown=$(e2e_text 13 10 54)
    [[ $shown == "$1"* ]] && break
    e2e_keys Down
    e2e_wait_text_not 13 10 "$shown" || break
  done
  e2e_expect_text 13 10 "$1"
  e2e_keys Enter
  e2e_main_menu
}
load DECK.VLX
e2e_keys Down Enter  # Play Quiz
e2e_wait_for "Question 1/6"
e2e_wait_for "beautiful"
e2e_answer "schön"
e2e_expect_text 23 34 " Correct "
e2e_next Space
e2e_wait_for "Brot und Butter"
e2e_answer "bread & butter"
e2e_expect_text 23 34 " Correct "
e2e_keys Escape  # after a verdict, Esc ends play
e2e_main_menu

e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
load TABELLE.VLX
e2e_keys Down Enter
e2e_wait_for "Question 1/2"
e2e_wait_for "Straße"
e2e_answer "street"
e2e_expect_text 23 34 " Correct "
e2e_next Space
e2e_wait_for 'Mä"dchen"'
e2e_answer "girl"
e2e_expect_text 23 34 " Correct "
e2e_keys Escape
e2e_main_menu
e2e_keys Up Enter  # Exit
e2e_wait_exit 0

e2e_finish
