#!/usr/bin/env bash
# The scheduler fitted to the learner end to end: GENERAL.VLX's 30 questions
# tried on three fixture days (21, 14 and 8 days ago, history lines with
# those time stamps) and played once more today in the quiz program, in
# tmux; veltrix-quiz optimize fits the FSRS-6 parameters to those tries and
# writes them to the state directory; due --format json then names that file
# and its 21 numbers, and the days it forecasts differ from the defaults'.
source "$(dirname "$0")/lib.sh"

QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES" "$XDG_STATE_HOME/veltrix"
cp "$VELTRIX_SOURCE/samples/GENERAL.VLX" "$QUIZZES/"
# Quiz directory, then Sound off, Capitals on, Random off, Show Answers on,
# Percentage on, Save On Exit off.
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
general=$(realpath "$QUIZZES/GENERAL.VLX")
tool=$(printf %q "$VELTRIX_DIST/veltrix-quiz")
parameters=$XDG_STATE_HOME/veltrix/fsrs-parameters.txt

# The quiz's questions and answers, one pair a line (TAB between).
mapfile -t pairs < <(tr -d '\r' < "$QUIZZES/GENERAL.VLX" | awk 'NR > 2 && NR % 2 == 1 { q = $0 }
  NR > 2 && NR % 2 == 0 { print q "\t" $0 }')
((${#pairs[@]} == 30)) || e2e_fail "GENERAL.VLX does not hold 30 pairs"

# The fixture days: question N wrong when N is a multiple of the day's
# number (7, 4, 6), right otherwise.
{
  for spec in "21 7" "14 4" "8 6"; do
    read -r ago every <<< "$spec"
    for ((n = 1; n <= 30; n++)); do
      IFS=$'\t' read -r q a <<< "${pairs[n - 1]}"
      right=1 typed=$a
      ((n % every == 0)) && right=0 typed=x
      printf '%sT09:%02d:00+01:00\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -d "$ago days ago" +%F)" \
        "$((n % 60))" "$general" "$n" "$right" "$q" "$a" "$typed"
    done
  done
} > "$E2E_HISTORY"

# -------------------------------------------- today, in the quiz program --
e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_main_menu
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_for "GENERAL.VLX"
e2e_keys Enter
e2e_main_menu
e2e_keys Down Enter
for ((n = 1; n <= 30; n++)); do
  IFS=$'\t' read -r q a <<< "${pairs[n - 1]}"
  e2e_wait_for "Question $n/30"
  if ((n % 5 == 0)); then e2e_answer x; else e2e_answer "$a"; fi
  e2e_next Space
done
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0
(($(wc -l < "$E2E_HISTORY") == 120)) || e2e_fail "today's 30 tries are not in the history"

# ----------------------------------------------------------- the fit --
run_in() { e2e_run "$1" "$2"; }
run_in "$QUIZZES" "$tool optimize --dry-run"
e2e_wait_exit 0
e2e_wait_for "Not written (--dry-run)."
[[ -e $parameters ]] && e2e_fail "--dry-run wrote the parameters file"

run_in "$QUIZZES" "$tool optimize GENERAL.VLX"
e2e_wait_exit 0
e2e_wait_for "Written to $parameters"
# 26 questions right on their first day, each predicted three times; the
# four missed first are too few to learn a first interval from.
e2e_expect_text 1 1 "FSRS-6 parameters fitted to 78 reviews (120 tries of 30 cards):"
e2e_wait_for "Fitted      0."
[[ -f $parameters ]] || e2e_fail "no parameters file"

# ------------------------------------------- due schedules with them --
run_in "$QUIZZES" "$tool due --format json --days 30 > fitted.json && $tool due --default-parameters --format json --days 30 > defaults.json && echo done"
e2e_wait_exit 0
e2e_wait_for "done"
fitted=$(cat "$QUIZZES/fitted.json")
numbers=$(grep -v '^#' "$parameters" | tr -s ' \n' ' ' | sed 's/ $//; s/ /, /g')
[[ $fitted == *"\"parameters\": {\"model\": \"fsrs-6\", \"file\": \"$parameters\", \"w\": [$numbers]}"* ]] ||
  e2e_fail "due does not name the fitted parameters: $fitted / $numbers"
[[ $(cat "$QUIZZES/defaults.json") == *'"parameters": {"model": "fsrs-6", "file": null, "w": [0.212, 1.2931,'* ]] ||
  e2e_fail "due --default-parameters does not name the defaults"
# The intervals they give: the fitted forecast is not the defaults'.
forecast() { sed -n 's/.*"forecast": \(\[.*\]\)}.*/\1/p' "$1"; }
[[ -n $(forecast "$QUIZZES/fitted.json") ]] || e2e_fail "no forecast in due's json"
[[ $(forecast "$QUIZZES/fitted.json") != "$(forecast "$QUIZZES/defaults.json")" ]] ||
  e2e_fail "the fitted parameters forecast the same days as the defaults"

run_in "$QUIZZES" "$tool due GENERAL.VLX --days 3"
e2e_wait_exit 0
e2e_wait_for "Parameters: fitted, from "

e2e_finish
