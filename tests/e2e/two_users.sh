#!/usr/bin/env bash
# Two users add pairs to one quiz of a world-writable class directory, each
# in a quiz program of their own (setpriv: own uid and gid, no other groups,
# umask 022), first in turns and then at once: every pair lands once, the
# count matches the pairs, and no lock file or sibling is left. Needs root.
set -uo pipefail
: "${VELTRIX_DIST:?VELTRIX_DIST must name the distribution folder}"
export LC_ALL=C.UTF-8
unset TMUX
if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null || ! command -v tmux >/dev/null; then
  echo "e2e: needs root, setpriv and tmux; skipped"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-two-users.XXXXXX")
socket="veltrix-two-users-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server 2>/dev/null; rm -rf "$work"' EXIT
chmod 0755 "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }

shared=$work/class
mkdir -m 0777 "$shared"
USERS=(4601 4602)

# start N UID: the quiz program as user UID in tmux session uN, its own
# drive C pointing at the class directory.
start() {
  local c=$work/c$1
  rm -rf "$c"
  mkdir -p "$c/state"
  crlf "$shared" 0 1 0 1 1 0 > "$c/.VELTRIX.OPT"
  chown -R "$2:$2" "$c"
  tmx new-session -d -x 80 -y 25 -s "u$1" \
    "cd $(printf %q "$c") && umask 022 && exec setpriv --reuid $2 --regid $2 --clear-groups \
       env TERM=tmux-256color VELTRIX_DRIVE_C=$(printf %q "$c") \
       XDG_STATE_HOME=$(printf %q "$c/state") VELTRIX_SOUND=off \
       $(printf %q "$VELTRIX_DIST/veltrix"); echo \$? > $(printf %q "$work/rc$1"); exec sleep 600"
}
screen() { tmx capture-pane -p -t "u$1"; }
wait_screen() {  # N TEXT
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    screen "$1" | grep -qF -- "$2" && return 0
    sleep 0.05
  done
  fail "user $1: \"$2\" did not appear"
  screen "$1" >&2
  return 1
}
wait_in_quiz() {  # TEXT: until the quiz holds that line
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    grep -qaF -- "$1" "$shared/NUMBERS.VLX" && return 0
    sleep 0.05
  done
  fail "\"$1\" did not reach the quiz"
  return 1
}
keys() { local n=$1; shift; tmx send-keys -t "u$n" "$@"; }

# add N TAG K: pair K of user N (the question screen on show), in the file
# once it is typed.
add() {
  wait_screen "$1" "Question" || return
  keys "$1" "$2Q$3" Enter
  wait_screen "$1" "Answer" || return
  keys "$1" "$2A$3" Enter
  wait_in_quiz "$2A$3"
}

check_quiz() {  # WHAT: the 5 old pairs, then 3 of each user's, counted
  local bytes count
  bytes=$(tr -d '\r' < "$shared/NUMBERS.VLX")
  count=$(sed -n 2p <<< "$bytes")
  [[ $count == 11 ]] || fail "$1: the count is $count, not 11"
  [[ $(sed -n '3~2p' <<< "$bytes" | sort | tr '\n' ' ') == \
     "Q1 Q2 Q3 Q4 Q5 aQ1 aQ2 aQ3 bQ1 bQ2 bQ3 " ]] ||
    fail "$1: the questions are $(sed -n '3~2p' <<< "$bytes" | tr '\n' ' ')"
  [[ $(wc -l <<< "$bytes") == 24 ]] || fail "$1: $(wc -l <<< "$bytes") lines, not 24"
  local left
  left=$(ls -A "$shared" | grep -v -e '^NUMBERS.VLX$' -e '^VELTRIX.INI$' -e '^TEMPFILE.TMP$')
  [[ -z $left ]] || fail "$1: left in the directory: $left"
}

for mode in turns "at once"; do
  { crlf Numbers 5; for i in 1 2 3 4 5; do crlf "Q$i" "A$i"; done; } > "$shared/NUMBERS.VLX"
  chmod 0666 "$shared/NUMBERS.VLX"
  crlf NUMBERS 0 0 1 > "$shared/VELTRIX.INI"
  rm -f "$shared/TEMPFILE.TMP" "$work"/rc*
  tmx kill-server 2>/dev/null
  start 0 "${USERS[0]}"
  start 1 "${USERS[1]}"
  for n in 0 1; do
    wait_screen $n "Main Menu"
    keys $n Down Down Down Enter        # Edit Quiz
    wait_screen $n "Add Questions"
    keys $n Enter
  done
  if [[ $mode == turns ]]; then
    for k in 1 2 3; do
      next=Space; ((k == 3)) && next=Escape  # Escape after the last pair ends the adding
      add 0 a $k; keys 0 $next
      add 1 b $k; keys 1 $next
    done
  else
    for k in 1 2 3; do
      keys 0 "aQ$k" Enter; keys 1 "bQ$k" Enter
      wait_screen 0 Answer; wait_screen 1 Answer
      keys 0 "aA$k" Enter; keys 1 "bA$k" Enter
      wait_in_quiz "aA$k"; wait_in_quiz "bA$k"
      next=Space; ((k == 3)) && next=Escape
      keys 0 $next; keys 1 $next
    done
  fi
  for n in 0 1; do
    screen $n | grep -qF "Could Not" && fail "$mode: user $n was refused: $(screen $n)"
    wait_screen $n "Add Questions"
  done
  check_quiz "$mode"
done

((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
