#!/usr/bin/env bash
# An installed tree at work, as a new user meets it: the installed installer,
# started from an unrelated directory in an 80x25 tmux pane, installs into
# the default directory on a fresh drive C; then the installed quiz program,
# started from another unrelated directory, lists the four sample quizzes.
#
#   tests/packaging/installed_tree.sh PREFIX
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1
export VELTRIX_DIST=$prefix/bin
source "$here/../e2e/lib.sh"

[ -x "$prefix/bin/veltrix-install" ] || { echo "no $prefix/bin/veltrix-install" >&2; exit 1; }

run_in() { e2e_run "$1" "$(printf %q "$2")" VELTRIX_SOUND=off; }  # DIR PROGRAM

elsewhere=$E2E_TMP/somewhere/else
mkdir -p "$elsewhere"
run_in "$elsewhere" "$prefix/bin/veltrix-install"
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for "Install Directory"
e2e_keys Enter
e2e_wait_exit 0
e2e_capture
grep -qx DONE "$E2E_TMP/text" || { e2e_fail "the installer did not end with DONE"; e2e_show; }

installed=$VELTRIX_DRIVE_C/VELTRIX
cmp -s "$installed/veltrix" "$prefix/bin/veltrix" ||
  e2e_fail "the quiz program in $installed is not the installed one"
for q in BFREN03.VLX FRENCH02.VLX PHYSICS1.VLX GENERAL.VLX; do
  cmp -s "$installed/$q" "$prefix/share/veltrix/$q" || e2e_fail "$q missing or different in $installed"
done
[ -f "$VELTRIX_DRIVE_C/.VELTRIX.OPT" ] || e2e_fail "no options file on drive C"
[ -z "$(ls -A "$elsewhere")" ] || e2e_fail "the installer wrote into the directory it was started in"

other=$E2E_TMP/another
mkdir -p "$other"
run_in "$other" "$prefix/bin/veltrix"
e2e_wait_for "Main Menu"
e2e_keys Enter  # Load Quiz
e2e_wait_for "SELECT FILE TO LOAD"
e2e_expect_sample_list
e2e_keys Escape
e2e_wait_for "Main Menu"
e2e_keys Up Enter  # Exit
e2e_wait_exit 0

e2e_finish
