#!/usr/bin/env bash
# Create New Quiz reads tempfile.tmp back to write the quiz; when that read
# fails (EIO, from a preloaded read), the old quiz of that name keeps its
# bytes, the typed pairs stay in tempfile.tmp, and the box says so.
source "$(dirname "$0")/lib.sh"
: "${VELTRIX_FAILING_READS:?VELTRIX_FAILING_READS must name the failing-read library}"

QUIZ="$VELTRIX_DRIVE_C/QUIZ"
mkdir -p "$QUIZ"
crlf() { printf '%s\r\n' "$@"; }
crlf 'C:\QUIZ' 0 1 0 1 1 0 > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
crlf General 2 Q1 A1 Q2 A2 > "$QUIZ/GENERAL.VLX"
cp "$QUIZ/GENERAL.VLX" "$E2E_TMP/general"

E2E_ENV="LD_PRELOAD=$VELTRIX_FAILING_READS FAILING_READS_NAME=TEMPFILE.TMP" e2e_start veltrix
e2e_main_menu
e2e_keys Down Down Down Down Down Enter
e2e_wait_for "Type Name Of File"
e2e_keys -l GENERAL
e2e_keys Enter
e2e_wait_for "Overwrite y/n"
e2e_keys y
e2e_wait_for "Type Description"
e2e_keys -l Replaced
e2e_keys Enter
e2e_wait_for "Question 1"
e2e_keys -l New
e2e_keys Enter
e2e_wait_for "Answer"
e2e_keys -l Pair
e2e_keys Enter Escape
e2e_wait_for "Quizfile Could Not Be Read"
e2e_wait_for "tempfile.tmp could not be read back;"
e2e_wait_for "nothing was changed"
crlf Replaced New Pair > "$E2E_TMP/typed"
e2e_wait_file "$QUIZ/TEMPFILE.TMP" "$E2E_TMP/typed" || e2e_fail "tempfile.tmp lost the typed pair"
e2e_keys Space
e2e_main_menu
# The box came after the failed read, and the main menu after the box:
# nothing can still be on its way to GENERAL.VLX.
cmp -s "$QUIZ/GENERAL.VLX" "$E2E_TMP/general" ||
  e2e_fail "GENERAL.VLX changed: $(od -c "$QUIZ/GENERAL.VLX" | head -5)"

e2e_finish
