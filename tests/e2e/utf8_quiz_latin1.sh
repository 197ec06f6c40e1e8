#!/usr/bin/env bash
# A UTF-8 quiz on a terminal of ISO-8859-1 (a Latin-1 locale): what Latin-1
# has goes out as its byte, what it lacks (Cyrillic, a wide character) as
# '?', never as UTF-8; and an answer typed in Latin-1 is judged as the
# UTF-8 text it stands for.
source "$(dirname "$0")/lib.sh"

locales=$E2E_TMP/locales
mkdir -p "$locales"
localedef -i de_DE -f ISO-8859-1 "$locales/de_DE.ISO-8859-1" >"$E2E_TMP/localedef" 2>&1 ||
  { cat "$E2E_TMP/localedef" >&2; echo "FAIL: localedef could not make de_DE.ISO-8859-1 (the locales package)" >&2; exit 1; }

QUIZ=$VELTRIX_DRIVE_C/QUIZ
mkdir -p "$QUIZ"
printf 'C:\\QUIZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
printf '\xef\xbb\xbfStra\xc3\x9fe \xd0\xb4\xd0\xbe\xd0\xbc \xe5\xb1\xb1\r\n1\r\nдом\r\nHaus \xc3\xa0\r\n' > "$QUIZ/WORDS.VLX"

sent_holds() { perl -0777 -ne "exit !/$1/" "$E2E_TMP/sent" 2>/dev/null; }

E2E_RECORD=1 E2E_ENV="LOCPATH=$locales LC_ALL=de_DE.ISO-8859-1" e2e_start veltrix
e2e_wait_for "Main Menu"
e2e_keys Enter  # Load Quiz
e2e_wait_for "WORDS.VLX"
# ß is its Latin-1 byte; the three Cyrillic letters and the wide 山 are '?'.
e2e_wait_check "the description was not sent in Latin-1" -- sent_holds 'Stra\xdfe \?\?\? \?'
e2e_keys Enter
e2e_wait_for "Main Menu"
e2e_keys Down Enter  # Play Quiz
e2e_wait_check "the question was not sent as '???'" -- sent_holds '\?\?\?'
# "Haus à" as a Latin-1 terminal sends it: à is the one byte 0xE0.
e2e_keys -l 'Haus '; e2e_keys -H e0; e2e_keys Enter
e2e_wait_for "Correct" || e2e_fail "Haus à typed in Latin-1 was not the answer"
e2e_keys Escape
e2e_wait_for "Main Menu"
e2e_keys Up Enter
e2e_wait_exit 0
perl -0777 -ne 'exit !/[\xC2-\xF4][\x80-\xBF]/' "$E2E_TMP/sent" &&
  e2e_fail "UTF-8 was sent: $(perl -0777 -ne 'print unpack("H*", $&) if /[\xC2-\xF4][\x80-\xBF]+/' "$E2E_TMP/sent")"
e2e_finish
