#!/usr/bin/env bash
# The quiz program as a user meets it: started with no options file it
# leaves the hidden default options file at exit; started with a visible,
# hand-written options file and a progress file naming a browser-padded quiz,
# it reads both and at exit writes the progress file back unchanged and the
# options file hidden, with nothing else left in the drive.
set -euo pipefail

dist=${VELTRIX_DIST:?VELTRIX_DIST must name the dist folder of the build}
work=$(mktemp -d)
# The answer history of what the program plays stays in the scratch folder.
export XDG_STATE_HOME="$work/state"
session="veltrix-settings-$$"
# A tmux server of its own, without the user's configuration.
tmux() { command tmux -L "$session" -f /dev/null "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the program on drive C = $work/c, waits for the main menu, and
# leaves through Exit (Up from the first item reaches the last).
run_and_exit() {
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && env VELTRIX_DRIVE_C='$work/c' '$dist/veltrix'; echo \$? >'$work/rc'"
  local deadline=$((SECONDS + 10))
  until tmux capture-pane -p -t "$session" 2>/dev/null | grep -qF "Main Menu"; do
    [ $SECONDS -lt $deadline ] || fail "the main menu did not appear"
    sleep 0.05
  done
  tmux send-keys -t "$session" Up Enter
  deadline=$((SECONDS + 10))
  while tmux has-session -t "$session" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end"
    sleep 0.05
  done
  [ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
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
echo "settings on exit: ok"
