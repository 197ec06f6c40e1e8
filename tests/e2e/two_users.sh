#!/usr/bin/env bash
# Two users add pairs to one quiz of a world-writable class directory, each
# in a quiz program of their own (setpriv: own uid and gid, no other groups,
# umask 022), first in turns and then at once, and then in turns while a
# third user shuffles the quiz over itself with the companion after every
# pair (the pairs typed so far are not counted yet): every pair lands once,
# the count matches the pairs, and no lock file or sibling is left. Needs
# root.
if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
  echo "e2e: needs root and setpriv; skipped"
  exit 0
fi
source "$(dirname "$0")/lib.sh"
work=$E2E_TMP
chmod 0755 "$work"
crlf() { printf '%s\r\n' "$@"; }

shared=$work/class
mkdir -m 0777 "$shared"
USERS=(4601 4602)
THIRD=4603
# The companion as the third user, on the class quiz.
reshape() {
  setpriv --reuid $THIRD --regid $THIRD --clear-groups \
    "$VELTRIX_DIST/veltrix-quiz" "$@" >> "$work/third.log" 2>&1 ||
    e2e_fail "veltrix-quiz $*: $(cat "$work/third.log")"
}

# start N UID: the quiz program as user UID in a pane of its own (e2e_in
# uN), its own drive C pointing at the class directory.
start() {
  local c=$work/c$1
  rm -rf "$c"
  mkdir -p "$c/state"
  crlf "$shared" 0 1 0 1 1 0 > "$c/.VELTRIX.OPT"
  chown -R "$2:$2" "$c"
  e2e_in "u$1" e2e_run "$c" \
    "umask 022 && exec setpriv --reuid $2 --regid $2 --clear-groups $(printf %q "$VELTRIX_DIST/veltrix")" \
    VELTRIX_DRIVE_C="$c" XDG_STATE_HOME="$c/state" VELTRIX_SOUND=off
}
wait_screen() { e2e_in "u$1" e2e_wait_for "$2"; }  # N TEXT
quiz_holds() { grep -qaF -- "$1" "$shared/NUMBERS.VLX"; }
wait_in_quiz() {  # N TEXT: until the quiz holds the line user N typed
  e2e_in "u$1" e2e_wait_check "\"$2\" did not reach the quiz" -- quiz_holds "$2"
}
keys() { local n=$1; shift; e2e_in "u$n" e2e_keys "$@"; }

# add N TAG K: pair K of user N (the question screen on show), in the file
# once it is typed.
add() {
  wait_screen "$1" "Question" || return
  keys "$1" "$2Q$3" Enter
  wait_screen "$1" "Answer" || return
  keys "$1" "$2A$3" Enter
  wait_in_quiz "$1" "$2A$3"
}

check_quiz() {  # WHAT: the 5 old pairs, then 3 of each user's, counted
  local bytes count
  bytes=$(tr -d '\r' < "$shared/NUMBERS.VLX")
  count=$(sed -n 2p <<< "$bytes")
  [[ $count == 11 ]] || e2e_fail "$1: the count is $count, not 11"
  [[ $(sed -n '3~2p' <<< "$bytes" | sort | tr '\n' ' ') == \
     "Q1 Q2 Q3 Q4 Q5 aQ1 aQ2 aQ3 bQ1 bQ2 bQ3 " ]] ||
    e2e_fail "$1: the questions are $(sed -n '3~2p' <<< "$bytes" | tr '\n' ' ')"
  [[ $(wc -l <<< "$bytes") == 24 ]] || e2e_fail "$1: $(wc -l <<< "$bytes") lines, not 24"
  local left
  left=$(ls -A "$shared" | grep -v -e '^NUMBERS.VLX$' -e '^VELTRIX.INI$' -e '^TEMPFILE.TMP$')
  [[ -z $left ]] || e2e_fail "$1: left in the directory: $left"
}

for mode in turns "at once" reshaped; do
  { crlf Numbers 5; for i in 1 2 3 4 5; do crlf "Q$i" "A$i"; done; } > "$shared/NUMBERS.VLX"
  chmod 0666 "$shared/NUMBERS.VLX"
  crlf NUMBERS 0 0 1 > "$shared/VELTRIX.INI"
  rm -f "$shared/TEMPFILE.TMP"
  start 0 "${USERS[0]}"
  start 1 "${USERS[1]}"
  for n in 0 1; do
    wait_screen $n "Main Menu"
    keys $n Down Down Down Enter        # Edit Quiz
    wait_screen $n "Add Questions"
    keys $n Enter
  done
  if [[ $mode != "at once" ]]; then
    for k in 1 2 3; do
      next=Space; ((k == 3)) && next=Escape  # Escape after the last pair ends the adding
      add 0 a $k
      [[ $mode == reshaped ]] && reshape shuffle --force --seed $k "$shared/NUMBERS.VLX" -o "$shared/NUMBERS.VLX"
      keys 0 $next
      add 1 b $k
      [[ $mode == reshaped ]] && reshape shuffle --force --seed $k "$shared/NUMBERS.VLX" -o "$shared/NUMBERS.VLX"
      keys 1 $next
    done
  else
    for k in 1 2 3; do
      keys 0 "aQ$k" Enter; keys 1 "bQ$k" Enter
      wait_screen 0 Answer; wait_screen 1 Answer
      keys 0 "aA$k" Enter; keys 1 "bA$k" Enter
      wait_in_quiz 0 "aA$k"; wait_in_quiz 1 "bA$k"
      next=Space; ((k == 3)) && next=Escape
      keys 0 $next; keys 1 $next
    done
  fi
  for n in 0 1; do
    wait_screen $n "Add Questions"
    grep -qF "Could Not" "$work/u$n/text" && e2e_fail "$mode: user $n was refused"
  done
  check_quiz "$mode"
done

e2e_finish
