#!/usr/bin/env bash
# The quiz program on every kind of terminal a user may have: it starts,
# shows the main menu with its bar standing out from the items beside it,
# moves the bar, and at Exit gives the terminal back (echo and canonical
# input on, the cursor shown, the shell's screen or a clear one).
source "$(dirname "$0")/lib.sh"

# "fg bg flags" of a cell, from the last capture.
look() { e2e_colours "$1" "$2"; }

# try TERM [ENV...]: one run on that terminal type; the last word tells how
# it is drawn: colour, or mono (attributes only).
try() {
  local term=$1 how=$2 env=${3:-}
  local name="TERM=$term${env:+ $env}"
  E2E_TERM=$term E2E_ENV=$env E2E_RECORD=1 e2e_start veltrix
  if ! e2e_wait_for "Exit"; then
    e2e_fail "$name: no main menu"
    tmx kill-session -t e2e 2>/dev/null
    return
  fi
  # The bar on "Load Quiz" (row 9) against "Play Quiz" below it.
  local bar item
  bar=$(look 9 30)
  item=$(look 10 30)
  [[ $bar != "$item" ]] || e2e_fail "$name: the bar ($bar) looks like the items ($item)"
  if [[ $how == mono ]]; then
    [[ $bar == "d d "* && $item == "d d "* ]] ||
      e2e_fail "$name: colours on a terminal drawn without them: bar $bar, item $item"
  fi

  e2e_keys Down
  moved() { [[ $(look 10 30) == "$bar" && $(look 9 30) == "$item" ]]; }
  e2e_wait_check "$name: the bar did not move down" -- moved || echo "(row 10: $(look 10 30))" >&2

  e2e_keys Up Up Enter  # back to Load Quiz, round to Exit
  e2e_wait_exit 0       # and the terminal's modes written
  grep -qw -- -echo "$E2E_TMP/stty" && e2e_fail "$name: echo left off"
  grep -qw -- -icanon "$E2E_TMP/stty" && e2e_fail "$name: canonical input left off"
  grep -qw -- icanon "$E2E_TMP/stty" || e2e_fail "$name: stty -a did not run"
  [[ $(e2e_pane cursor_flag) == 1 ]] || e2e_fail "$name: the cursor was left hidden"
  [[ $(e2e_pane alternate_on) == 0 ]] || e2e_fail "$name: the alternate screen was left on"
  e2e_capture
  [[ -z $(tr -d ' \n' < "$E2E_TMP/text") ]] ||
    e2e_fail "$name: the screen was not left clean: $(head -3 "$E2E_TMP/text")"
  if [[ $env == *NO_COLOR=1* ]]; then
    # No colour at all: no SGR with a colour parameter (30-49, 90-107).
    local coloured
    coloured=$(perl -ne 'while (/\e\[([0-9;:]*)m/g) {
        for (split /[;:]/, $1) { print "$_\n" if ($_ >= 30 && $_ <= 49) || ($_ >= 90 && $_ <= 107) } }' \
        "$E2E_TMP/sent" | head -3)
    [[ -z $coloured ]] || e2e_fail "$name: colour sequences were sent (parameters $coloured)"
    [[ -s $E2E_TMP/sent ]] || e2e_fail "$name: nothing was recorded"
  fi
  tmx kill-session -t e2e 2>/dev/null
  echo "$name: done"
}

# Drive C as the installer leaves it, so that no first-start line follows
# the Exit (first_start.sh has that one).
printf 'C:\\VELTRIX\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"

try linux colour
try vt100 mono
try screen colour
try xterm colour
try xterm-256color colour
try tmux-256color colour
try xterm-256color mono NO_COLOR=1
try vt100 mono NO_COLOR=1
try cygwin colour
try hurd colour
# Stale LINES and COLUMNS (left from a smaller window) do not count.
try linux colour "LINES=10 COLUMNS=20"

# A terminal that cannot place the cursor is refused in so many words, and
# left as it was.
E2E_TERM=dumb e2e_start veltrix
e2e_wait_exit 1
e2e_wait_for 'cannot use the terminal type "dumb"'
grep -qw -- -icanon "$E2E_TMP/stty" && e2e_fail "TERM=dumb: canonical input left off"
tmx kill-session -t e2e 2>/dev/null

e2e_finish
