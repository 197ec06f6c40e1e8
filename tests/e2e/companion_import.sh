#!/usr/bin/env bash
# A learner's own word list: a UTF-8 TSV of German and French pairs (one
# accent written decomposed) imported with veltrix-quiz into the quiz
# directory; the quiz program lists it with its description, plays it, and
# "Straße" typed as UTF-8 is correct.
source "$(dirname "$0")/lib.sh"

QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES"
# Quiz directory, then Sound off, Capitals on, Random off, Show Answers,
# Percentage and Save On Exit on.
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"

printf '%s\n' \
  '#description:Wörter Deutsch/Französisch' \
  $'la rue\tStraße' \
  $'le garçon\tder Junge' \
  $'l\'élève\tder Schüler' \
  $'la fore\xcc\x82t\tder Wald' \
  $'les pâtes\tdie Nudeln' > "$E2E_TMP/woerter.tsv"

"$VELTRIX_DIST/veltrix-quiz" import "$E2E_TMP/woerter.tsv" -o "$QUIZZES/WOERTER.VLX" 2> "$E2E_TMP/err"
rc=$?
[[ $rc == 0 ]] || e2e_fail "import gave $rc: $(cat "$E2E_TMP/err")"
[[ "$(cat "$E2E_TMP/err")" == "$QUIZZES/WOERTER.VLX: 5 pairs written from $E2E_TMP/woerter.tsv" ]] ||
  e2e_fail "import said: $(cat "$E2E_TMP/err")"
expected=$(printf 'W\x94rter Deutsch/Franz\x94sisch\r\n5\r\nla rue\r\nStra\xe1e\r\nle gar\x87on\r\nder Junge\r\nl'"'"'\x82l\x8ave\r\nder Sch\x81ler\r\nla for\x88t\r\nder Wald\r\nles p\x83tes\r\ndie Nudeln\r\nX')
[[ "$(cat "$QUIZZES/WOERTER.VLX"; printf X)" == "$expected" ]] ||
  e2e_fail "WOERTER.VLX: $(od -c "$QUIZZES/WOERTER.VLX" | head -8)"

e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_keys Enter  # Load Quiz
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_for "WOERTER.VLX   Wörter Deutsch/Französisch" ||
  e2e_fail "the browser does not list the imported quiz with its description"
e2e_keys Enter
e2e_wait_for "Main Menu"
e2e_keys Down Enter  # Play Quiz
e2e_wait_for "Question 1/5"
e2e_wait_for "la rue"
e2e_keys -l "Straße"
e2e_wait_for "Straße"
e2e_keys Enter
e2e_wait_for " Correct "
e2e_keys Space
e2e_wait_for "le garçon"
e2e_keys -l "der Junge"
e2e_keys Enter
e2e_wait_for " Correct "
e2e_keys Space
e2e_wait_for "l'élève"
e2e_keys -l "der Schuler"  # without the umlaut: wrong
e2e_keys Enter
e2e_wait_for "Incorrect"
e2e_wait_for "der Schüler"  # Show Answers
e2e_keys Space
e2e_wait_for "la forêt"
e2e_keys -l "der Wald"
e2e_keys Enter
e2e_wait_for " Correct "
e2e_keys Escape  # after a verdict, Esc ends play
e2e_wait_for "Main Menu"
e2e_keys Up Enter  # Exit
e2e_wait_exit 0

# And back out: the same list, as the program read it.
"$VELTRIX_DIST/veltrix-quiz" export "$QUIZZES/WOERTER.VLX" > "$E2E_TMP/back.tsv" ||
  e2e_fail "export failed"
printf '%s\n' \
  '#description:Wörter Deutsch/Französisch' \
  $'la rue\tStraße' \
  $'le garçon\tder Junge' \
  $'l\'élève\tder Schüler' \
  $'la forêt\tder Wald' \
  $'les pâtes\tdie Nudeln' | cmp -s - "$E2E_TMP/back.tsv" ||
  e2e_fail "export: $(cat "$E2E_TMP/back.tsv")"

# A full disk (the file-size limit) in the middle of writing: exit code 1,
# the message, the old quiz whole, nothing left beside it.
for ((k = 1; k <= 3000; k++)); do printf 'question %s\tStraße %s\n' "$k" "$k"; done > "$E2E_TMP/big.tsv"
(ulimit -f 16; exec "$VELTRIX_DIST/veltrix-quiz" import "$E2E_TMP/big.tsv" -o "$QUIZZES/WOERTER.VLX" \
  --force) 2> "$E2E_TMP/err"
rc=$?
[[ $rc == 1 ]] || e2e_fail "import on a full disk gave $rc"
grep -qF "WOERTER.VLX: cannot write it: write error (is the disk full?); nothing was written" \
  "$E2E_TMP/err" || e2e_fail "import on a full disk said: $(cat "$E2E_TMP/err")"
[[ "$(cat "$QUIZZES/WOERTER.VLX"; printf X)" == "$expected" ]] || e2e_fail "the full disk changed WOERTER.VLX"
leftover=$(ls -A "$QUIZZES" | grep -v '^WOERTER.VLX$' | grep -v '^VELTRIX.INI$')
[[ -z $leftover ]] || e2e_fail "left beside the quiz: $leftover"

e2e_finish
