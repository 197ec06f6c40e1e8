#!/usr/bin/env bash
# The end-to-end library itself, on a stand-in program (tests/tools/stand_in.sh):
# every kind of wait fails within 2 s of the program's end, naming its exit
# status, however long its limit; a wait that looks after a normal end still
# sees the program's last screen; a check that keys did nothing passes when
# the stand-in ignores them and fails when it handles them, slowly.
source "$(dirname "$0")/lib.sh"
VELTRIX_DIST=${VELTRIX_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}/tests/tools

# run_apart NAME COMMAND...: COMMAND in a subshell (a wait that sees the
# program's end ends the script it runs in), its messages in $E2E_TMP/said;
# sets STATUS and MS, how long it took.
run_apart() {
  local name=$1 start
  shift
  start=$(e2e__now)
  ( "$@" ) 2> "$E2E_TMP/said" >&2
  STATUS=$?
  MS=$((($(e2e__now) - start) / 1000))
}

# ended_fails NAME COMMAND...: after the stand-in has ended with 7, COMMAND
# fails within 2 s and says so.
ended_fails() {
  local name=$1
  shift
  e2e_start stand_in.sh
  e2e_wait_text 1 1 "Count 0" || return
  e2e_keys q
  E2E_LIMIT=30 run_apart "$name" "$@"
  ((STATUS != 0)) || e2e_fail "$name: passed after the program ended"
  ((MS < 2000)) || e2e_fail "$name: took $MS ms to fail after the program ended"
  grep -qE "$EXPECTED" "$E2E_TMP/said" ||
    e2e_fail "$name: did not say \"$EXPECTED\": $(cat "$E2E_TMP/said")"
  echo "$name: failed after $MS ms"
}

printf 'not this\n' > "$E2E_TMP/other"
EXPECTED="exit status 7"
ended_fails wait_for e2e_wait_for "Count 9"
ended_fails wait_for_with_limit e2e_wait_for "Count 9" 60
ended_fails wait_gone e2e_wait_gone "Menu"
ended_fails wait_until e2e_wait_until 1 1 1 2
ended_fails wait_text e2e_wait_text 1 1 "Count 9"
ended_fails wait_pane e2e_wait_pane cursor_flag 9
ended_fails wait_file e2e_wait_file "$E2E_TMP/missing" "$E2E_TMP/other"
ended_fails wait_check e2e_wait_check "never" -- false
ended_fails eventually e2e_eventually e2e_expect_text 1 1 "Count 9"
ended_fails expect_ignored e2e_expect_ignored Down Up x
ended_fails main_menu e2e_main_menu
ended_fails answer e2e_answer A1
ended_fails next e2e_next Space
EXPECTED="exit code 7, expected 0"
ended_fails wait_exit e2e_wait_exit 0

# A pane closed under the program: no exit status, still at once.
e2e_start stand_in.sh
e2e_wait_text 1 1 "Count 0"
tmx kill-pane -t e2e
E2E_LIMIT=30 run_apart closed_pane e2e_wait_for "Count 9"
((STATUS != 0 && MS < 2000)) || e2e_fail "closed pane: status $STATUS after $MS ms"
grep -qF "pane is gone" "$E2E_TMP/said" || e2e_fail "closed pane: $(cat "$E2E_TMP/said")"

# The program ended as it should: what it left on the screen is still found.
e2e_start stand_in.sh
e2e_keys Down
e2e_wait_text 1 1 "Count 1"
e2e_keys q
e2e_wait_exit 7
e2e_wait_for "Menu"
e2e_wait_text 1 1 "Count 1"

# A program that runs on but never shows the text: the limit, and the
# script goes on.
e2e_start stand_in.sh
e2e_wait_text 1 1 "Count 0"
E2E_LIMIT=1 run_apart limit e2e_wait_for "Count 9"
((STATUS == 1 && MS >= 1000 && MS < 3000)) || e2e_fail "limit: status $STATUS after $MS ms"
grep -qF '"Count 9" did not appear within 1s' "$E2E_TMP/said" || e2e_fail "limit: $(cat "$E2E_TMP/said")"

# Keys that must do nothing. Ignored: the check passes, and the program is
# where it was.
failures=$E2E_FAILURES
e2e_expect_ignored Down Up x x
((E2E_FAILURES == failures)) || e2e_fail "expect_ignored failed on a program that ignores x"
e2e_expect_text 1 1 "Count 0"
e2e_keys q
e2e_wait_exit 7

# Handled, half a second late: the check fails all the same.
E2E_ENV=STAND_IN_HANDLES_X=1 e2e_start stand_in.sh
e2e_wait_text 1 1 "Count 0"
E2E_LIMIT=3 run_apart handled e2e_expect_ignored Down Up x
((STATUS != 0)) || e2e_fail "expect_ignored passed although x was handled"
grep -qF "x did something" "$E2E_TMP/said" || e2e_fail "handled: $(cat "$E2E_TMP/said")"
e2e_wait_text 1 1 "Count 10"

e2e_finish
