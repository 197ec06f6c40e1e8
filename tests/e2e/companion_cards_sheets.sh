#!/usr/bin/env bash
# Files other programs made, end to end: a deck package of an independent
# writer whose notes make reversed and cloze cards, and a spreadsheet that
# LibreOffice Calc saved with formatted numbers, are imported with
# veltrix-quiz; the quiz program plays each, and the answers the cards
# and the cells show, typed as they read, are judged correct.
source "$(dirname "$0")/lib.sh"

QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES"
# Quiz directory, then Sound off, Capitals on, Random off, Show Answers,
# Percentage and Save On Exit on.
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
FIXTURES=$VELTRIX_SOURCE/tests/fixtures/quiztool

"$VELTRIX_DIST/veltrix-quiz" import "$FIXTURES/cards.apkg" -o "$QUIZZES/KARTEN.VLX" 2> "$E2E_TMP/err" ||
  e2e_fail "package import: $(cat "$E2E_TMP/err")"
[[ "$(cat "$E2E_TMP/err")" == "$QUIZZES/KARTEN.VLX: 9 pairs written from $FIXTURES/cards.apkg" ]] ||
  e2e_fail "package import said: $(cat "$E2E_TMP/err")"
"$VELTRIX_DIST/veltrix-quiz" import "$FIXTURES/spreadsheets/vokabeln.xlsx" --sheet Zahlen \
  -o "$QUIZZES/ZAHLEN.VLX" -q 2> "$E2E_TMP/err" || e2e_fail "xlsx import: $(cat "$E2E_TMP/err")"
"$VELTRIX_DIST/veltrix-quiz" import "$FIXTURES/spreadsheets/vokabeln.ods" --header \
  -o "$QUIZZES/TIERE.VLX" -q 2> "$E2E_TMP/err" || e2e_fail "ods import: $(cat "$E2E_TMP/err")"

e2e_start veltrix
e2e_main_menu
# load NAME: the bar (row 13) moved onto NAME, a row at a time, each seen
# to move before the next Down, then Enter.
load() {
  local tries shown
  e2e_keys Enter  # Load Quiz
  e2e_wait_for "SELECT FILE TO LOAD"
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
# ask QUESTION ANSWER: the question shows, the answer typed is correct.
ask() {
  e2e_wait_for "$1"
  e2e_answer "$2"
  e2e_expect_text 23 34 " Correct "
}

load KARTEN.VLX
e2e_keys Down Enter  # Play Quiz
e2e_wait_for "Question 1/9"
ask "der Hund" "the dog"
e2e_next Space
ask "die Katze" "the cat"
e2e_next Space
e2e_wait_for "Question 3/9"
ask "the cat" "die Katze"  # the reversed card
e2e_next Space
ask "das Haus" "the house"
e2e_next Space
e2e_wait_for "Question 5/9"
ask "the house" "das Haus"  # the optional reverse, asked for
e2e_next Space
ask "der Baum" "the tree"  # not asked for: no reverse
e2e_next Space
ask "[...] is the capital of France." "Paris"
e2e_next Space
ask "Paris is the capital of [country]." "France"
e2e_keys Escape  # after a verdict, Esc ends play
e2e_main_menu

load ZAHLEN.VLX
e2e_keys Down Enter
e2e_wait_for "Question 1/5"
ask "Pi" "3.14"
e2e_next Space
ask "ein Viertel" "25%"
e2e_next Space
ask "heute" "04.01.2027"
e2e_keys Escape
e2e_main_menu

load TIERE.VLX
e2e_keys Down Enter
e2e_wait_for "Question 1/4"
ask "der Hund" "the dog"
e2e_next Space
ask "die Straße" "the street"
e2e_keys Escape
e2e_main_menu
e2e_keys Up Enter  # Exit
e2e_wait_exit 0

e2e_finish
