#!/usr/bin/env bash
# Spaced repetition end to end: a history of GENERAL.VLX with tries over
# several days (fixture time stamps, days before today); veltrix-quiz review
# writes REVIEW.VLX of the two questions due, least likely remembered
# first; the quiz program lists, loads and plays it, and its tries go to the
# history under GENERAL.VLX's own questions, which veltrix-quiz due then
# counts as reviewed.
source "$(dirname "$0")/lib.sh"

QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES" "$XDG_STATE_HOME/veltrix"
cp "$VELTRIX_SOURCE/samples/GENERAL.VLX" "$QUIZZES/"
# Quiz directory, then Sound off, Capitals on, Random off, Show Answers on,
# Percentage on, Save On Exit off.
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
general=$(realpath "$QUIZZES/GENERAL.VLX")
tool=$(printf %q "$VELTRIX_DIST/veltrix-quiz")

# run_in DIR COMMAND: a command of its own in the pane, as a user types it.
run_in() { e2e_run "$1" "$2"; }

day() { date -d "$1 days ago" +%F; }
try() {  # DAYS-AGO NUMBER RIGHT QUESTION ANSWER
  printf '%sT09:00:00+01:00\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(day "$1")" "$general" "$2" "$3" "$4" \
    "$5" "$5"
}
# France right 20 days ago (due 17 days ago, recall now 71%); Japan wrong
# 20 days ago and right 18 days ago (due 15 days ago, recall now 73%);
# Italy right yesterday (due in 3 days).
{
  try 20 1 1 "Capital city of France?" Paris
  try 20 2 0 "Capital city of Japan?" Tokyo
  try 18 2 1 "Capital city of Japan?" Tokyo
  try 1 3 1 "Capital city of Italy?" Rome
} > "$E2E_HISTORY"

# ------------------------------------------------------------ review --
run_in "$QUIZZES" "$tool review GENERAL.VLX -o REVIEW.VLX"
e2e_wait_exit 0
e2e_wait_for "REVIEW.VLX: 2 due, 0 new, from 1 quiz"
printf 'Review: 2 due\r\n2\r\nCapital city of France?\r\nParis\r\nCapital city of Japan?\r\nTokyo\r\n' \
  > "$E2E_TMP/want"
e2e_wait_file "$QUIZZES/REVIEW.VLX" "$E2E_TMP/want" || e2e_fail "REVIEW.VLX is not the two questions due"
[[ -f $QUIZZES/REVIEW.VLX.origin ]] || e2e_fail "no side file beside REVIEW.VLX"

run_in "$QUIZZES" "$tool due GENERAL.VLX --days 3"
e2e_wait_exit 0
e2e_wait_for "Falling due"
e2e_expect_text 1 1 "$(day 0): 0 due today, 2 overdue, 27 new, of 30 questions in 1 quiz"
e2e_expect_text 3 1 "GENERAL.VLX      0        2     27         30  100% of 1"

# ------------------------------- the program lists, loads and plays it --
e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_main_menu
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_for "REVIEW.VLX    Review: 2 due"
# The bar (row 13) onto REVIEW.VLX, a row at a time, each seen to move.
for ((tries = 0; tries < 6; tries++)); do
  shown=$(e2e_text 13 10 54)
  [[ $shown == "REVIEW.VLX    Review: 2 due"* ]] && break
  e2e_keys Down
  e2e_wait_text_not 13 10 "$shown" || break
done
e2e_expect_text 13 10 "REVIEW.VLX    Review: 2 due"
e2e_keys Enter
e2e_main_menu
e2e_keys Down Enter
e2e_wait_for "Question 1/2"
e2e_expect_text 12 7 "Capital city of France?"
e2e_answer Paris; e2e_next Space
e2e_wait_for "Question 2/2"
e2e_expect_text 12 7 "Capital city of Japan?"
e2e_answer Tokyo; e2e_next Space
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0

# The review's tries count for GENERAL.VLX's own questions.
expected=$(printf '%s\n' \
  "$general	1	1	Capital city of France?	Paris	Paris" \
  "$general	2	1	Capital city of Japan?	Tokyo	Tokyo")
got=$(tail -2 "$E2E_HISTORY" | cut -f2-)
[[ $got == "$expected" ]] || e2e_fail "the review's lines:"$'\n'"$got"
grep -q "REVIEW" "$E2E_HISTORY" && e2e_fail "a try was counted for REVIEW.VLX itself"

# ------------------------------------------------ due counts them --
run_in "$QUIZZES" "$tool due GENERAL.VLX --days 3"
e2e_wait_exit 0
e2e_wait_for "Falling due"
e2e_expect_text 1 1 "$(day 0): 0 due today, 0 overdue, 27 new, of 30 questions in 1 quiz"
e2e_expect_text 3 1 "GENERAL.VLX      0        0     27         30  100% of 3"
e2e_expect_text 5 1 "Desired retention 90%."

# Nothing is due any more: review says so, ends with 1, writes nothing.
"$VELTRIX_DIST/veltrix-quiz" review "$QUIZZES/GENERAL.VLX" -o "$QUIZZES/AGAIN.VLX" 2>/dev/null
[[ $? == 1 ]] || e2e_fail "review with nothing due did not end with 1"
[[ ! -e $QUIZZES/AGAIN.VLX ]] || e2e_fail "AGAIN.VLX was written"

e2e_finish
