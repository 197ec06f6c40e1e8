#!/usr/bin/env bash
# The quiz program in a locale of ISO-8859-1 (LC_ALL=de_DE.ISO-8859-1, a
# Latin-1 terminal): it writes the locale's bytes, not UTF-8; the boxes go
# out in the terminal's alternate character set, since Latin-1 has no line
# characters; a glyph Latin-1 lacks is '?'; and keys typed in Latin-1 are
# the letters they name. The bytes it sent, read as Latin-1 by a terminal
# (tmux, after iconv), show the screen as it should look.
source "$(dirname "$0")/lib.sh"

# The locale, made for this test alone (LOCPATH): no system locale needed.
locales=$E2E_TMP/locales
mkdir -p "$locales"
localedef -i de_DE -f ISO-8859-1 "$locales/de_DE.ISO-8859-1" >"$E2E_TMP/localedef" 2>&1 ||
  { cat "$E2E_TMP/localedef" >&2; echo "FAIL: localedef could not make de_DE.ISO-8859-1 (the locales package)" >&2; exit 1; }

QUIZ=$VELTRIX_DRIVE_C/QUIZ
mkdir -p "$QUIZ"
printf 'C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
# "Français été ☺" and "Straße" in code page 437.
printf 'Fran\x87ais \x82t\x82 \x01\r\n1\r\nla rue\r\nStra\xe1e\r\n' > "$QUIZ/FRENCH.VLX"

# The bytes sent so far hold the bytes of $1 (a perl pattern).
sent_holds() { perl -0777 -ne "exit !/$1/" "$E2E_TMP/sent" 2>/dev/null; }

E2E_RECORD=1 E2E_ENV="LOCPATH=$locales LC_ALL=de_DE.ISO-8859-1" e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_keys Enter  # Load Quiz
e2e_wait_for "FRENCH.VLX"
e2e_wait_check "the description was not sent in Latin-1" -- sent_holds 'Fran\xe7ais \xe9t\xe9 \?'
cp "$E2E_TMP/sent" "$E2E_TMP/browser"
e2e_keys Enter  # loads it
e2e_wait_for "Main Menu"
e2e_keys Down Enter  # Play Quiz
e2e_wait_for "la rue"
# "Straße" as a Latin-1 terminal sends it: ß is the one byte 0xDF.
e2e_keys -l Stra; e2e_keys -H df; e2e_keys -l e; e2e_keys Enter
e2e_wait_for "Correct" || e2e_fail "Straße typed in Latin-1 was not the answer"
e2e_keys Escape
e2e_wait_for "Main Menu"
e2e_keys Up Enter
e2e_wait_exit 0

# What went out: not one UTF-8 sequence; the boxes' lines after the shift
# to the alternate set (SO, then l q for a corner and a line).
perl -0777 -ne 'exit !/[\xC2-\xF4][\x80-\xBF]/' "$E2E_TMP/sent" &&
  e2e_fail "UTF-8 was sent: $(perl -0777 -ne 'print unpack("H*", $&) if /[\xC2-\xF4][\x80-\xBF]+/' "$E2E_TMP/sent")"
perl -0777 -ne 'exit !/\x0e(\e\[[0-9;]*m)*l(\e\[[0-9;]*m)*q/' "$E2E_TMP/sent" ||
  e2e_fail "no box drawn in the alternate character set"

# The browser's screen on a Latin-1 terminal: the bytes read as Latin-1.
iconv -f ISO-8859-1 -t UTF-8 "$E2E_TMP/browser" > "$E2E_TMP/browser.utf8"
# A pane of its own shows them: once it has ended, all of them are on
# its screen.
e2e_run "$E2E_TMP" "cat browser.utf8"
e2e_wait_for "FRENCH.VLX"
e2e_wait_exit 0
e2e_capture
cp "$E2E_TMP/text" "$E2E_TMP/shown"
cp "$E2E_TMP/raw" "$E2E_TMP/shown.raw"
grep -q "FRENCH.VLX *Français été ?" "$E2E_TMP/shown" ||
  e2e_fail "the browser's line reads: $(grep FRENCH "$E2E_TMP/shown")"
grep -q "SELECT FILE TO LOAD" "$E2E_TMP/shown" || e2e_fail "no title on the browser"
# The frame's corners and lines are the alternate set's, and the one '?'
# is the glyph Latin-1 lacks.
grep -q $'\x0e[^\x0f]*lqqqqqqqqqq' "$E2E_TMP/shown.raw" || e2e_fail "the frame is not in the alternate set"
[[ $(grep -o '?' "$E2E_TMP/shown" | wc -l) == 1 ]] ||
  e2e_fail "not one '?' on the screen: $(grep -n '?' "$E2E_TMP/shown")"
(( E2E_FAILURES == 0 )) || cat "$E2E_TMP/shown" >&2
e2e_finish
