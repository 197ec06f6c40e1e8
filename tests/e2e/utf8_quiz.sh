#!/usr/bin/env bash
# A UTF-8 quiz end to end: a word list of German-Russian, Greek, Polish,
# Japanese and Vietnamese pairs imported, listed in the browser under its
# description, played with answers typed in those scripts (and in capitals
# with Capitals on), viewed, a pair deleted and one added; Create New Quiz
# with Cyrillic pairs; a code page 437 quiz that gets a Cyrillic pair
# becomes UTF-8 with its old pairs. Every file written is checked byte for
# byte.
source "$(dirname "$0")/lib.sh"

QUIZ=$VELTRIX_DRIVE_C/QUIZ
mkdir -p "$QUIZ"
crlf() { printf '%s\r\n' "$@"; }
MARK=$'\xef\xbb\xbf'
# Options: the quiz directory, Sound off, Capitals on, Random off, Show
# Answers on, Percentage, Save On Exit off.
crlf 'C:\QUIZ' 0 1 0 1 1 0 > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
expected() { cat > "$E2E_TMP/expected"; echo "$E2E_TMP/expected"; }

printf '%s\n' '#description:Wörter und слова' $'Haus\tдом' $'Wasser\tвода' $'Meer\tθάλασσα' \
  $'Grashalm\tźdźbło' $'Katze\tねこ' $'Berg\t山' $'Sprache\ttiếng Việt' > "$E2E_TMP/words.tsv"
"$VELTRIX_DIST/veltrix-quiz" import "$E2E_TMP/words.tsv" -o "$QUIZ/ALLE.VLX" -q ||
  e2e_fail "the import failed"
PAIRS=(Haus дом Wasser вода Meer θάλασσα Grashalm źdźbło Katze ねこ Berg 山 Sprache 'tiếng Việt')
e2e_wait_file "$QUIZ/ALLE.VLX" "$({ printf %s "$MARK"; crlf 'Wörter und слова' 7 "${PAIRS[@]}"; } | expected)"
# A code page 437 quiz, which gets a Cyrillic pair further down.
printf 'Zahlen\r\n2\r\nEins\r\none\r\nCaf\x82\r\ncoffee\r\n' > "$QUIZ/ZAHLEN.VLX"

e2e_start veltrix
e2e_wait_for "Main Menu"

# ------------------------------------------------------ the browser --
e2e_keys Enter   # Load Quiz
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_for "Wörter und слова"
e2e_wait_for "Zahlen"
e2e_keys Enter
e2e_wait_for "Main Menu"

# ---------------------------------------------------------------- play --
# Typed as stored, then in capitals (Capitals on folds every letter).
e2e_keys Down Enter   # Play Quiz
answers=(дом ВОДА ΘΆΛΑΣΣΑ ŹDŹBŁO ねこ 山 'TIẾNG VIỆT')
for i in 0 1 2 3 4 5 6; do
  e2e_wait_for "Question $((i + 1))/7" || break
  e2e_wait_for "${PAIRS[2 * i]}"
  e2e_keys -l "${answers[i]}"
  e2e_wait_for "${answers[i]}" || e2e_fail "'${answers[i]}' was not echoed as typed"
  e2e_keys Enter
  e2e_wait_for " Correct " || e2e_fail "'${answers[i]}' for '${PAIRS[2 * i + 1]}' was not judged right"
  e2e_keys Space
  e2e_wait_gone " Correct "
done
e2e_wait_for "Main Menu"
[[ $(tail -n 1 "$E2E_HISTORY" | cut -f 5-7) == $'Sprache\ttiếng Việt\tTIẾNG VIỆT' ]] ||
  e2e_fail "the history holds: $(tail -n 1 "$E2E_HISTORY")"

# ---------------------------------------------------------------- view --
e2e_keys Down Down Down Down Enter   # View Quiz
e2e_wait_for "Question 1/7"
e2e_wait_for "дом"
e2e_keys End
e2e_wait_for "Question 7/7"
e2e_wait_for "tiếng Việt"
e2e_keys Up
e2e_wait_for "Question 6/7"
e2e_wait_for "山"
e2e_keys Up
e2e_wait_for "Question 5/7"
e2e_wait_for "ねこ"
# Two cells each: the frame of the answer's box stands where it did.
e2e_capture
# (The captured row holds a wide character once: the edge in cell 74 is
# its 72nd character.)
[[ $(e2e_text 18 1 8) == "    │ ねこ" ]] || e2e_fail "the kana's row reads: $(e2e_text 18 1 20)"
[[ $(e2e_text 18 72 1) == "│" ]] || e2e_fail "the box's right edge moved: $(e2e_text 18 1 80)"
e2e_keys Escape
e2e_wait_for "Main Menu"

# ------------------------------------------------ delete one, add one --
e2e_keys Down Down Down Enter   # Edit Quiz
e2e_wait_for "Edit ALLE.VLX"
e2e_keys Down Enter   # Delete Questions
e2e_wait_for "Question 1/7"
e2e_keys Enter
e2e_wait_for "Are You Sure"
e2e_keys y
e2e_wait_for "Question 1/6"
e2e_wait_for "вода"
e2e_wait_file "$QUIZ/ALLE.VLX" "$({ printf %s "$MARK"; crlf 'Wörter und слова' 6 "${PAIRS[@]:2}"; } | expected)"
e2e_keys Escape
e2e_wait_for "Edit ALLE.VLX"
e2e_keys Enter   # Add Questions
e2e_wait_for "Question 7    "
e2e_keys -l 'Brot'; e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l 'хлеб'; e2e_keys Enter
e2e_wait_pane cursor_flag 0
e2e_keys Escape
e2e_wait_for "Edit ALLE.VLX"
e2e_wait_file "$QUIZ/ALLE.VLX" \
  "$({ printf %s "$MARK"; crlf 'Wörter und слова' 7 "${PAIRS[@]:2}" Brot хлеб; } | expected)"
e2e_keys Up Enter
e2e_wait_for "Main Menu"

# ----------------------------------------------------- Create New Quiz --
e2e_keys Down Down Down Down Down Enter
e2e_wait_for "Type Name Of File (8 chars max):"
e2e_keys -l RUSSISCH; e2e_keys Enter
e2e_wait_for "Type Description (max 40 chars):"
e2e_keys -l 'Русские слова'; e2e_keys Enter
e2e_wait_for "Question 1    "
e2e_keys -l 'один'; e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l 'one'; e2e_keys Enter
e2e_wait_pane cursor_flag 0
e2e_keys Space
e2e_wait_for "Question 2    "
e2e_keys -l 'два'; e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l 'two'; e2e_keys Enter
e2e_wait_pane cursor_flag 0
e2e_keys Escape
e2e_wait_for "Main Menu"
e2e_wait_file "$QUIZ/RUSSISCH.VLX" \
  "$({ printf %s "$MARK"; crlf 'Русские слова' 2 один one два two; } | expected)"

# ------------------------------- a code page 437 quiz becomes UTF-8 --
e2e_keys Enter   # Load Quiz: ALLE, RUSSISCH, ZAHLEN
e2e_wait_for "SELECT FILE TO LOAD"
e2e_wait_for "Русские слова"
e2e_keys Down Down Enter
e2e_wait_for "Main Menu"
e2e_keys Down Down Down Enter
e2e_wait_for "Edit ZAHLEN.VLX"
e2e_keys Enter
e2e_wait_for "Question 3    "
e2e_keys -l 'drei'; e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l 'три'; e2e_keys Enter
e2e_wait_pane cursor_flag 0
e2e_keys Escape
e2e_wait_for "Edit ZAHLEN.VLX"
e2e_wait_file "$QUIZ/ZAHLEN.VLX" \
  "$({ printf %s "$MARK"; crlf Zahlen 3 Eins one Café coffee drei три; } | expected)"
e2e_keys Up Enter
e2e_wait_for "Main Menu"

e2e_keys Up Enter
e2e_wait_exit 0
e2e_finish
