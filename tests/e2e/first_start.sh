#!/usr/bin/env bash
# The quiz program started before the installer has ever run (drive C
# without an options file) shows its usual screens; after Exit, the shell's
# screen gets one line naming veltrix-install. A start with the options
# file the Exit wrote says nothing.
source "$(dirname "$0")/lib.sh"

hint="veltrix: there was no options file (C:\\VELTRIX.OPT): run veltrix-install to set up the quiz directory with the sample quizzes"
for start in first second; do
  tmx kill-session -t e2e 2>/dev/null
  e2e_start veltrix
  e2e_main_menu
  e2e_expect_text 7 35 "Main Menu"
  e2e_keys Up Enter  # Exit
  e2e_wait_exit 0
  tmx capture-pane -p -J -t e2e > "$E2E_TMP/after"
  [[ $(e2e_pane alternate_on) == 0 ]] || e2e_fail "$start start: the program's screen is still up"
  said=$(grep -c '^veltrix: ' "$E2E_TMP/after")
  if [[ $start == first ]]; then
    grep -qxF -- "$hint" "$E2E_TMP/after" || e2e_fail "first start: no line naming veltrix-install"
    [[ $said == 1 ]] || e2e_fail "first start: $said lines, not one"
    [[ -f $VELTRIX_DRIVE_C/.VELTRIX.OPT ]] || e2e_fail "the Exit wrote no options file"
  else
    [[ $said == 0 ]] || e2e_fail "second start: it still says: $(grep '^veltrix: ' "$E2E_TMP/after")"
  fi
  (( E2E_FAILURES == 0 )) || { cat "$E2E_TMP/after" >&2; break; }
done
e2e_finish
