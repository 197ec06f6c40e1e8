#!/usr/bin/env bash
# The day's practice in one step, two days running: a history of GENERAL.VLX
# over several days (fixture time stamps, days before today); on the first
# day veltrix-quiz review (no -o) writes REVIEW.VLX into the quiz directory
# and `veltrix REVIEW` starts on it; the second day review replaces its own
# REVIEW.VLX without --force and `veltrix REVIEW` starts on the new one. The
# tries played count for GENERAL.VLX's own questions, under its host path
# and its DOS path. A name the quiz directory does not list ends the quiz
# program at once with exit 2.
source "$(dirname "$0")/lib.sh"

QUIZZES=$VELTRIX_DRIVE_C/VELTRIX
mkdir -p "$QUIZZES" "$XDG_STATE_HOME/veltrix"
cp "$VELTRIX_SOURCE/samples/GENERAL.VLX" "$QUIZZES/"
# The quiz directory C:\VELTRIX, then Sound off, Capitals on, Random off,
# Show Answers on, Percentage on, Save On Exit off.
printf 'C:\\VELTRIX\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
general=$(realpath "$QUIZZES/GENERAL.VLX")
quiz=$(printf %q "$VELTRIX_DIST/veltrix")

day() { date -d "$1 days ago" +%F; }
try() {  # DAYS-AGO NUMBER RIGHT QUESTION ANSWER
  printf '%sT09:00:00+01:00\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(day "$1")" "$general" "$2" "$3" "$4" \
    "$5" "$5"
}
# France right 20 days ago, Japan wrong 20 and right 18 days ago: long
# overdue. Italy right 3 days ago: due yesterday, and more likely
# remembered than the other two.
{
  try 20 1 1 "Capital city of France?" Paris
  try 20 2 0 "Capital city of Japan?" Tokyo
  try 18 2 1 "Capital city of Japan?" Tokyo
  try 3 3 1 "Capital city of Italy?" Rome
} > "$E2E_HISTORY"

# play_review QUESTION ANSWER...: veltrix REVIEW, Play Quiz, each question
# of the review answered right in turn, Exit.
play_review() {
  e2e_run "$HOME" "$quiz REVIEW"
  e2e_wait_for "Main Menu"
  e2e_main_menu
  e2e_keys Down Enter
  local n=0 total=$(($# / 2))
  while (($# >= 2)); do
    n=$((n + 1))
    e2e_wait_for "Question $n/$total"
    e2e_expect_text 12 7 "$1"
    e2e_answer "$2"; e2e_next Space
    shift 2
  done
  e2e_main_menu
  e2e_keys Up Enter
  e2e_wait_exit 0
}

# ---------------------------------------------------------- day one --
# companion ARGS...: veltrix-quiz from the home directory; its standard
# output and error in $out, its exit code in $rc.
companion() { out=$(cd "$HOME" && "$VELTRIX_DIST/veltrix-quiz" "$@" 2>&1); rc=$?; }
# Yesterday's review: France and Japan (Italy falls due today).
companion review --now "$(day 1)"
[[ $rc == 0 && $out == "$QUIZZES/REVIEW.VLX: 2 due, 0 new, from 1 quiz; play it with: veltrix REVIEW" ]] ||
  e2e_fail "review on day one: exit $rc: $out"
[[ -f $QUIZZES/REVIEW.VLX.origin ]] || e2e_fail "no side file beside REVIEW.VLX"
play_review "Capital city of France?" Paris "Capital city of Japan?" Tokyo

# ---------------------------------------------------------- day two --
# Today: Italy is left; yesterday's REVIEW.VLX goes without --force.
companion review
[[ $rc == 0 && $out == "$QUIZZES/REVIEW.VLX: 1 due, 0 new, from 1 quiz; play it with: veltrix REVIEW" ]] ||
  e2e_fail "review on day two: exit $rc: $out"
head -c 14 "$QUIZZES/REVIEW.VLX" | grep -q "Review: 1 due" || e2e_fail "REVIEW.VLX was not replaced"
play_review "Capital city of Italy?" Rome

# Every try played counts for GENERAL.VLX's own question, none for REVIEW.
expected=$(printf '%s\n' \
  "$general	1	1	Capital city of France?	Paris	Paris	C:\\VELTRIX\\GENERAL.VLX" \
  "$general	2	1	Capital city of Japan?	Tokyo	Tokyo	C:\\VELTRIX\\GENERAL.VLX" \
  "$general	3	1	Capital city of Italy?	Rome	Rome	C:\\VELTRIX\\GENERAL.VLX")
got=$(tail -3 "$E2E_HISTORY" | cut -f2-)
[[ $got == "$expected" ]] || e2e_fail "the reviews' lines:"$'\n'"$got"
grep -q "REVIEW" "$E2E_HISTORY" && e2e_fail "a try was counted for REVIEW.VLX itself"

# Nothing is due now: review ends with 1 and leaves today's REVIEW.VLX.
companion review
[[ $rc == 1 && $out == *"nothing is due on $(day 0)"* ]] || e2e_fail "review with nothing due: exit $rc: $out"
[[ -f $QUIZZES/REVIEW.VLX.origin ]] || e2e_fail "today's review quiz was touched"

# A REVIEW.VLX of the learner's own is never replaced without --force.
rm "$QUIZZES/REVIEW.VLX.origin"
companion review --new 1
[[ $rc == 1 && $out == *"no review quiz"* ]] || e2e_fail "a foreign REVIEW.VLX: exit $rc: $out"
head -c 14 "$QUIZZES/REVIEW.VLX" | grep -q "Review: 1 due" || e2e_fail "a foreign REVIEW.VLX was replaced"

# A quiz the quiz directory does not list: one line, exit 2, no screen.
e2e_run "$HOME" "$quiz NOSUCH"
e2e_wait_exit 2
e2e_wait_for "veltrix: no quiz NOSUCH in the quiz directory C:"
e2e_capture
[[ $(grep -c . "$E2E_TMP/text") == 1 ]] || e2e_fail "more than the one line, or a screen drawn"

e2e_finish
