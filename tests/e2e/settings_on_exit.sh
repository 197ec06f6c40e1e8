#!/usr/bin/env bash
# The quiz program as a user meets it: started with no options file it
# leaves the hidden default options file at exit; started with a visible,
# hand-written options file and a progress file naming a browser-padded quiz,
# it reads both and at exit writes the progress file back unchanged and the
# options file hidden, with nothing else left in the drive.
source "$(dirname "$0")/lib.sh"

# Drive C is $work/c; the program starts from $work, beside it.
work=$E2E_TMP
export VELTRIX_DRIVE_C=$work/c

fail() { e2e_fail "$*"; e2e_finish; }

# Starts the program, waits for the main menu, and leaves through Exit (Up
# from the first item reaches the last).
run_and_exit() {
  e2e_run "$work" "exec $(printf %q "$VELTRIX_DIST/veltrix")"
  e2e_wait_for "Main Menu" || e2e_finish
  e2e_keys Up Enter
  e2e_wait_exit 0 || e2e_finish
}

# 1. No options file at all.
mkdir -p "$work/c"
run_and_exit
[ ! -e "$work/c/VELTRIX.OPT" ] || fail "the options file was left visible"
printf 'C:\\VELTRIX\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' | cmp -s - "$work/c/.VELTRIX.OPT" \
  || fail "default options file: $(od -c "$work/c/.VELTRIX.OPT" | head)"

# 2. A visible options file written by hand, Save On Exit on, and a progress
#    file naming a quiz by its browser-padded name.
rm -rf "$work/c"
mkdir -p "$work/c/QUIZ"
printf 'French\r\n1\r\nto be\r\netre\r\n' >"$work/c/QUIZ/fr.vlx"
printf 'C:\\QUIZ\r\n0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n' >"$work/c/VELTRIX.OPT"
printf 'FR      \r\n3\r\n2\r\n1\r\n' >"$work/c/QUIZ/VELTRIX.INI"
run_and_exit
[ ! -e "$work/c/VELTRIX.OPT" ] || fail "the options file was left visible"
printf 'C:\\QUIZ\r\n0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n' | cmp -s - "$work/c/.VELTRIX.OPT" \
  || fail "options file: $(od -c "$work/c/.VELTRIX.OPT" | head)"
printf 'FR      \r\n3\r\n2\r\n1\r\n' | cmp -s - "$work/c/QUIZ/VELTRIX.INI" \
  || fail "progress file: $(od -c "$work/c/QUIZ/VELTRIX.INI" | head)"
[ "$(ls -A "$work/c" | sort | tr '\n' ' ')" = ".VELTRIX.OPT QUIZ " ] || fail "drive C holds $(ls -A "$work/c")"
[ "$(ls -A "$work/c/QUIZ" | sort | tr '\n' ' ')" = "VELTRIX.INI fr.vlx " ] || fail "QUIZ holds $(ls -A "$work/c/QUIZ")"
e2e_finish
