#!/usr/bin/env bash
# veltrix-quiz on the command line, then the quiz program: a quiz saved by a
# UTF-8 editor is found by check, repaired in place by fix, reversed into a
# file with a long host name, and listed by list under the names (an alias
# for the long one) and in the order the program's browser shows; path
# names the quiz directory of the options file.
source "$(dirname "$0")/lib.sh"
shopt -s extglob

Q=$VELTRIX_DIST/veltrix-quiz
QUIZZES=$E2E_TMP/quizzes
mkdir -p "$QUIZZES"
printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' "$QUIZZES" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"

# ------------------------------------------------------------------ path --
got=$("$Q" path) || e2e_fail "path failed"
[[ $got == "$QUIZZES" ]] || e2e_fail "path gave \"$got\", expected \"$QUIZZES\""

# ---------------------------------------------------------- check and fix --
dir=$("$Q" path)
printf 'Deutsch f\xc3\xbcr Anf\xc3\xa4nger\n3\nthe street\ndie Stra\xc3\x9fe\nthe tea\nder Tee\n' \
  > "$dir/GERMAN.VLX"
"$Q" check "$dir/GERMAN.VLX" 2> "$E2E_TMP/check.err"
rc=$?
[[ $rc == 1 ]] || e2e_fail "check of the UTF-8 quiz gave exit code $rc, expected 1"
expected="$dir/GERMAN.VLX:1: this line ends with LF alone (6 lines do): the program reads on to the next CR as one line
$dir/GERMAN.VLX:1:10: bytes that form UTF-8 sequences (3 in all), as a UTF-8 editor saves text: the program shows each byte as a character of its own
$dir/GERMAN.VLX:2: the count is 3 but 2 pairs are present"
[[ $(cat "$E2E_TMP/check.err") == "$expected" ]] ||
  e2e_fail "check said: $(cat "$E2E_TMP/check.err")"

"$Q" fix "$dir/GERMAN.VLX" --in-place || e2e_fail "fix --in-place failed"
want=$(printf 'Deutsch f\x81r Anf\x84nger\r\n2\r\nthe street\r\ndie Stra\xe1e\r\nthe tea\r\nder Tee\r\n' | od -An -tx1)
[[ $(od -An -tx1 "$dir/GERMAN.VLX") == "$want" ]] || e2e_fail "fix wrote: $(od -c "$dir/GERMAN.VLX")"
"$Q" check "$dir/GERMAN.VLX" || e2e_fail "check still finds something after fix"

# ------------------------------------------------------- reverse and list --
"$Q" reverse "$dir/GERMAN.VLX" -o "$dir/Reversed German.vlx" 2> "$E2E_TMP/reverse.err" ||
  e2e_fail "reverse failed"
grep -qF "not an 8.3 name: the program will list it by its alias, REVERS~1.VLX" "$E2E_TMP/reverse.err" ||
  e2e_fail "reverse said: $(cat "$E2E_TMP/reverse.err")"
"$Q" list > "$E2E_TMP/list" || e2e_fail "list failed"
cut -f2- "$E2E_TMP/list" | grep -qF "2	Deutsch für Anfänger	$dir/GERMAN.VLX" ||
  e2e_fail "list: $(cat "$E2E_TMP/list")"
grep -qF "REVERS~1.VLX	2	Deutsch für Anfänger	$dir/Reversed German.vlx" "$E2E_TMP/list" ||
  e2e_fail "list: $(cat "$E2E_TMP/list")"
[[ $(wc -l < "$E2E_TMP/list") == 2 ]] || e2e_fail "list gave $(wc -l < "$E2E_TMP/list") lines"

# ---------------------------------------------- the program's own browser --
e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_wait_until 9 30 15 6
e2e_keys Enter
e2e_wait_for "SELECT FILE TO LOAD"
# The browser's rows against the list (the whole frame may take more than
# one look to arrive).
rows_as_listed() {
  local row=13 name count description path shown
  while IFS=$'\t' read -r name count description path; do
    shown=$(e2e_text "$row" 10 12)
    [[ ${shown%%+( )} == "$name" ]] || e2e_fail "browser row $row: name \"$shown\", list: \"$name\""
    shown=$(e2e_text "$row" 24 40)
    [[ ${shown%%+( )} == "$description" ]] ||
      e2e_fail "browser row $row: description \"$shown\", list: \"$description\""
    row=$((row + 1))
  done < "$E2E_TMP/list"
  e2e_expect_text "$row" 10 "                                                      "
}
e2e_eventually rows_as_listed
e2e_keys Escape
e2e_wait_until 9 30 15 6
e2e_keys Up Enter
e2e_wait_exit 0

e2e_finish
