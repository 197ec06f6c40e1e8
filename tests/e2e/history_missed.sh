#!/usr/bin/env bash
# The answer history end to end: a game of GENERAL.VLX with three wrong
# answers leaves one line per try; veltrix-quiz history charts it in the
# terminal; veltrix-quiz missed makes a quiz of the three, which the quiz
# program lists, loads and plays, adding its own lines. With
# VELTRIX_HISTORY=off a game adds nothing.
source "$(dirname "$0")/lib.sh"

QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES"
cp "$VELTRIX_SOURCE/samples/GENERAL.VLX" "$QUIZZES/"
# Quiz directory, then Sound off, Capitals on, Random off, Show Answers on,
# Percentage on, Save On Exit off.
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"

# run_in DIR COMMAND: a command of its own in the pane, as a user types it.
run_in() { e2e_run "$1" "$2"; }

# load NAME: Load Quiz, the bar down to NAME, Enter.
load() {
  e2e_keys Enter
  e2e_wait_for "SELECT FILE TO LOAD"
  local tries shown
  for ((tries = 0; tries < 6; tries++)); do
    shown=$(e2e_text 13 10 54)
    [[ $shown == "$1"* ]] && break
    e2e_keys Down
    e2e_wait_text_not 13 10 "$shown" || break
  done
  e2e_expect_text 13 10 "$1"
  e2e_keys Enter
  e2e_main_menu
}

lines() { [[ -f $E2E_HISTORY ]] && wc -l < "$E2E_HISTORY" || echo 0; }

# ------------------------------------------- a game with three wrong --
e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_main_menu
load "GENERAL.VLX   General knowledge"
e2e_keys Down Enter
e2e_wait_for "Question 1/30"
e2e_answer paris;   e2e_next Space   # right (Capitals on)
e2e_answer Kyoto;   e2e_next Space   # wrong: Tokyo
e2e_answer Milan;   e2e_next Space   # wrong: Rome
e2e_answer Ottawa;  e2e_next Space
e2e_answer Saturn;  e2e_next Escape  # wrong: Jupiter
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0

[[ $(lines) == 5 ]] || e2e_fail "history lines: $(lines), expected 5"
general=$(realpath "$QUIZZES/GENERAL.VLX")
expected=$(printf '%s\n' \
  "$general	1	1	Capital city of France?	Paris	paris" \
  "$general	2	0	Capital city of Japan?	Tokyo	Kyoto" \
  "$general	3	0	Capital city of Italy?	Rome	Milan" \
  "$general	4	1	Capital city of Canada?	Ottawa	Ottawa" \
  "$general	5	0	Largest planet of the solar system?	Jupiter	Saturn")
got=$(cut -f2- "$E2E_HISTORY")
[[ $got == "$expected" ]] || e2e_fail "history lines:"$'\n'"$got"
today=$(date +%F)
grep -qE "^${today}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}	" "$E2E_HISTORY" ||
  e2e_fail "the time stamp is not today's local ISO time: $(head -1 "$E2E_HISTORY")"

# ------------------------------------------------- the chart in tmux --
run_in "$QUIZZES" "$(printf %q "$VELTRIX_DIST/veltrix-quiz") history GENERAL.VLX"
e2e_wait_exit 0
e2e_wait_for "Most missed"
e2e_expect_text 1 1 "GENERAL.VLX, the last 30 days: 5 tries, 2 right (40%)"
e2e_expect_text 4 1 "$today      5      2    40%  ████████████████░░░░░░░░░░░░░░░░░░░░░░░░"

# ------------------------------------------------- the missed quiz --
run_in "$QUIZZES" "$(printf %q "$VELTRIX_DIST/veltrix-quiz") missed GENERAL.VLX -o MISSED.VLX"
e2e_wait_exit 0
e2e_wait_for "MISSED.VLX: 3 questions missed in GENERAL.VLX"
want=$(printf 'Missed: General knowledge\r\n3\r\nCapital city of Japan?\r\nTokyo\r\nCapital city of Italy?\r\nRome\r\nLargest planet of the solar system?\r\nJupiter\r\n')
[[ $(cat "$QUIZZES/MISSED.VLX") == "$want" ]] ||
  e2e_fail "MISSED.VLX: $(od -c "$QUIZZES/MISSED.VLX" | head -8)"

# The companion's list sees it as the program's browser will.
"$VELTRIX_DIST/veltrix-quiz" list | grep -qF "MISSED.VLX	3	Missed: General knowledge	" ||
  e2e_fail "veltrix-quiz list: $("$VELTRIX_DIST/veltrix-quiz" list 2>&1)"

# Once more without --force: refused, the file stays.
run_in "$QUIZZES" "$(printf %q "$VELTRIX_DIST/veltrix-quiz") missed GENERAL.VLX -o MISSED.VLX"
e2e_wait_exit 1
[[ $(cat "$QUIZZES/MISSED.VLX") == "$want" ]] || e2e_fail "MISSED.VLX was replaced"

# ------------------------------- the program lists, loads and plays it --
tmx kill-session -t e2e
rm -f "$E2E_TMP/rc"
e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_main_menu
load "MISSED.VLX    Missed: General knowledge"
e2e_keys Down Enter
e2e_wait_for "Question 1/3"
e2e_expect_text 1 27 "Missed: General knowledge"  # 39 - 25 div 2
e2e_expect_text 12 7 "Capital city of Japan?"
e2e_answer Tokyo;   e2e_next Space
e2e_wait_for "Question 2/3"
e2e_expect_text 12 7 "Capital city of Italy?"
e2e_answer Rome;    e2e_next Space
e2e_wait_for "Question 3/3"
e2e_answer Jupiter; e2e_next Space
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0
[[ $(lines) == 8 ]] || e2e_fail "history lines after the missed quiz: $(lines), expected 8"
missed=$(realpath "$QUIZZES/MISSED.VLX")
[[ $(tail -3 "$E2E_HISTORY" | cut -f2-4 | sort -u) == "$missed	1	1
$missed	2	1
$missed	3	1" ]] || e2e_fail "the missed quiz's lines: $(tail -3 "$E2E_HISTORY")"

# Now nothing of GENERAL.VLX is newer than its misses, but MISSED.VLX has
# no miss at all: nothing to make, exit 1, no file.
"$VELTRIX_DIST/veltrix-quiz" missed "$QUIZZES/MISSED.VLX" -o "$QUIZZES/AGAIN.VLX" 2>/dev/null
[[ $? == 1 ]] || e2e_fail "missed on a quiz without misses did not end with 1"
[[ ! -e $QUIZZES/AGAIN.VLX ]] || e2e_fail "AGAIN.VLX was written"

# ------------------------------------------------ VELTRIX_HISTORY=off --
run_in "$VELTRIX_DRIVE_C" "VELTRIX_HISTORY=off $(printf %q "$VELTRIX_DIST/veltrix")"
e2e_wait_for "Main Menu"
e2e_main_menu
load "MISSED.VLX    Missed: General knowledge"
e2e_keys Down Enter
e2e_wait_for "Question 1/3"
e2e_answer Tokyo; e2e_next Escape
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0
[[ $(lines) == 8 ]] || e2e_fail "VELTRIX_HISTORY=off still wrote: $(lines) lines"

e2e_finish
