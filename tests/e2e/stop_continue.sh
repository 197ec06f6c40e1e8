#!/usr/bin/env bash
# Stopped from outside (SIGTSTP) in an interactive shell, then continued
# with bg (or kill -CONT) and brought back with fg: the program takes the
# terminal again with its own modes (stty -a as before the stop) and its
# screen, and a key works without Enter. A plain SIGCONT with no stop
# before it retakes the modes too.
source "$(dirname "$0")/lib.sh"

# The state letter of the program's process (R, S, T, ...).
state() { awk '{ print $3 }' "/proc/$(cat "$E2E_TMP/pid")/stat" 2>/dev/null; }

# Until the process is in state $1, or gone.
state_or_gone() { [[ $(state) == "$1" || -z $(state) ]]; }
wait_state() {
  e2e_wait_check "$2: the program did not reach state $1" -- state_or_gone "$1" || return
  [[ $(state) == "$1" ]] && return 0
  e2e_fail "$2: the program is gone, not in state $1"
  return 1
}
# The shell's answer to jobs lists the program as stopped.
jobs_stopped() { sed -n '/^shell> jobs/,$p' "$E2E_TMP/text" | grep -q Stopped; }

# how: "bg" or "kill -CONT" continues the stopped program in the background.
stop_continue() {
  local how=$1 tty shell
  # The pane's program is the shell; the command typed into it then
  # writes the quiz program's own process id over the shell's.
  e2e_run "$E2E_TMP" \
    "exec env -i PATH=$(printf %q "$PATH") HOME=$(printf %q "$E2E_TMP") LC_ALL=C.UTF-8 \
     TERM=tmux-256color VELTRIX_DRIVE_C=$(printf %q "$VELTRIX_DRIVE_C") \
     XDG_STATE_HOME=$(printf %q "$XDG_STATE_HOME") PS1='shell> ' bash --norc --noprofile -i"
  tty=$(e2e_pane pane_tty)
  shell=$(cat "$E2E_TMP/pid")
  e2e_wait_for "shell>" || return
  e2e_keys -l "sh -c 'echo \$\$ > $(printf %q "$E2E_TMP/pid"); exec $(printf %q "$VELTRIX_DIST/veltrix")'"
  e2e_keys Enter
  e2e_main_menu || return
  [[ $(cat "$E2E_TMP/pid") != "$shell" ]] || { e2e_fail "$how: the program's process id was not written"; return; }
  stty -a -F "$tty" > "$E2E_TMP/running"

  e2e_signal TSTP
  wait_state T "$how: after SIGTSTP" || return
  e2e_wait_for "Stopped" || return
  if [[ $how == bg ]]; then
    e2e_keys -l bg
    e2e_keys Enter
  else
    e2e_signal CONT
  fi
  # In the background the program asks for the terminal and is stopped
  # again (SIGTTOU) until fg; the shell is asked until it has seen that.
  wait_state T "$how: in the background" || return
  e2e_keys -l jobs
  e2e_keys Enter
  e2e_wait_check "$how: the shell does not list the program as stopped" -- jobs_stopped || return
  e2e_keys -l fg
  e2e_keys Enter
  e2e_main_menu || return
  stty -a -F "$tty" > "$E2E_TMP/after"
  diff "$E2E_TMP/running" "$E2E_TMP/after" >&2 ||
    e2e_fail "$how: the terminal's modes after fg differ from those before the stop"
  e2e_keys Down  # no Enter: the bar moves at once
  e2e_wait_until 10 30 15 6 || return
}

# A plain SIGCONT, with no stop before it, after another program set the
# terminal's modes of its own (stty sane from outside): the program takes
# them back, and a key works without Enter again.
plain_continue() {
  local tty
  e2e_start veltrix
  e2e_main_menu || return
  tty=$(e2e_pane pane_tty)
  stty -a -F "$tty" > "$E2E_TMP/running"
  stty -F "$tty" sane
  stty -a -F "$tty" | grep -q ' icanon' || { e2e_fail "plain CONT: stty sane did not take"; return; }
  e2e_signal CONT
  modes_back() { stty -a -F "$tty" | diff -q "$E2E_TMP/running" - >/dev/null; }
  e2e_wait_check "plain CONT: the program did not take its modes back" -- modes_back || return
  e2e_keys Down  # no Enter: the bar moves at once
  e2e_wait_until 10 30 15 6 || return
}

for how in bg "kill -CONT"; do
  stop_continue "$how"
  echo "$how: done"
done
plain_continue
echo "plain CONT: done"

e2e_finish
