#!/usr/bin/env bash
# A deck package's review log brought in end to end: veltrix-quiz import
# --history writes the tries of another trainer's log into the answer
# history under the quiz it writes; the quiz program, reaching the same
# quiz through a linked quiz directory, adds its own try of it under the
# same name, so history counts them as one quiz's; imported again, nothing
# doubles.
source "$(dirname "$0")/lib.sh"

REAL=$E2E_TMP/real-quizzes
QUIZZES=$E2E_TMP/quizzes
mkdir -p "$REAL"
ln -s "$REAL" "$QUIZZES"
# Quiz directory (through the link), then Sound off, Capitals on, Random
# off, Show Answers on, Percentage on, Save On Exit off.
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
PACKAGE=$VELTRIX_SOURCE/tests/fixtures/quiztool/reviewed.apkg
QUIZTOOL=$VELTRIX_DIST/veltrix-quiz

lines() { [[ -f $E2E_HISTORY ]] && wc -l < "$E2E_HISTORY" || echo 0; }

out=$(TZ=UTC0 "$QUIZTOOL" import "$PACKAGE" -o "$QUIZZES/REVIEWED.VLX" --history 2>&1) ||
  e2e_fail "import --history failed: $out"
grep -qF "REVIEWED.VLX: 5 pairs written from $PACKAGE; 16 tries added to the answer history" <<< "$out" ||
  e2e_fail "import said: $out"
[[ $(lines) == 16 ]] || e2e_fail "history lines after the import: $(lines), expected 16"

# ------------------------------------- the quiz program adds its own --
e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_main_menu
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
e2e_expect_text 13 10 "REVIEWED.VLX  Reviewed"
e2e_keys Enter
e2e_main_menu
e2e_keys Down Enter
e2e_wait_for "Question 1/5"
e2e_expect_text 12 7 "le chien"
e2e_answer "the dog"; e2e_next Escape
e2e_main_menu
e2e_keys Up Enter
e2e_wait_exit 0

[[ $(lines) == 17 ]] || e2e_fail "history lines after a try: $(lines), expected 17"
reviewed=$(realpath "$REAL/REVIEWED.VLX")
[[ $(cut -f2 "$E2E_HISTORY" | sort -u) == "$reviewed" ]] ||
  e2e_fail "the quiz is named otherwise by the import and by play: $(cut -f2 "$E2E_HISTORY" | sort -u)"
[[ $(tail -1 "$E2E_HISTORY" | cut -f2-) == "$reviewed	1	1	le chien	the dog	the dog" ]] ||
  e2e_fail "the played try: $(tail -1 "$E2E_HISTORY")"
json=$("$QUIZTOOL" history "$QUIZZES/REVIEWED.VLX" --format json --days 36500)
grep -qF '"tries": 17, "right": 13,' <<< "$json" || e2e_fail "history: $json"

# ------------------------------------------ imported again: no doubles --
out=$(TZ=UTC0 "$QUIZTOOL" import "$PACKAGE" -o "$QUIZZES/REVIEWED.VLX" --history --force 2>&1) ||
  e2e_fail "import --history --force failed: $out"
grep -qF "; 0 tries added to the answer history (16 already there)" <<< "$out" ||
  e2e_fail "import again said: $out"
[[ $(lines) == 17 ]] || e2e_fail "history lines after importing again: $(lines), expected 17"

e2e_finish
