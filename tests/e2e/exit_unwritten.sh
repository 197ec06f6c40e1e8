#!/usr/bin/env bash
# Exit with drive C full (no file may grow: ulimit -f 0): the program still
# leaves its screen as always, then names on the shell's screen each file it
# could not write (DOS path, host path, reason) and ends with the write
# error's code; the old options and progress files are untouched.
source "$(dirname "$0")/lib.sh"

c=$VELTRIX_DRIVE_C
mkdir -p "$c/QUIZ"
printf 'C:\\QUIZ\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' >"$c/.VELTRIX.OPT"
printf 'GONE\r\n3\r\n2\r\n1\r\n' >"$c/QUIZ/VELTRIX.INI"
cp "$c/.VELTRIX.OPT" "$E2E_TMP/options.before"
cp "$c/QUIZ/VELTRIX.INI" "$E2E_TMP/progress.before"

# The limit holds for the program's own shell alone, so that the exit code
# can still be saved.
e2e_run "$c" "ulimit -f 0; exec $(printf %q "$VELTRIX_DIST/veltrix")"

e2e_wait_for "Main Menu"
e2e_keys Up Enter
e2e_wait_exit 101

# The pane as the user reads it, wrapped lines joined again.
tmx capture-pane -p -J -t e2e >"$E2E_TMP/after"
progress_line="veltrix: C:\\QUIZ\\VELTRIX.INI was not written (host file $c/QUIZ/VELTRIX.INI): disk write error (the disk is full or refused the write), DOS error 101"
options_line="veltrix: C:\\VELTRIX.OPT was not written (host file $c/.VELTRIX.OPT): disk write error (the disk is full or refused the write), DOS error 101"
grep -qxF -- "$progress_line" "$E2E_TMP/after" || e2e_fail "no line for the progress file"
grep -qxF -- "$options_line" "$E2E_TMP/after" || e2e_fail "no line for the options file"
[[ $(grep -c '^veltrix: ' "$E2E_TMP/after") == 2 ]] || e2e_fail "not one line per file"
[[ $(e2e_pane alternate_on) == 0 ]] || e2e_fail "the program's screen is still up"

cmp -s "$E2E_TMP/options.before" "$c/.VELTRIX.OPT" || e2e_fail "the options file changed"
cmp -s "$E2E_TMP/progress.before" "$c/QUIZ/VELTRIX.INI" || e2e_fail "the progress file changed"
[[ ! -e $c/VELTRIX.OPT ]] || e2e_fail "the options file was left visible"
leftovers=$(find "$c" -name '.~*')
[[ -z $leftovers ]] || e2e_fail "half-written siblings left: $leftovers"

(( E2E_FAILURES == 0 )) || cat "$E2E_TMP/after" >&2
e2e_finish
