#!/usr/bin/env bash
# Create New Quiz ended from outside: closing the window (hang-up) or SIGTERM
# after two pairs writes the quiz from them, and the progress file names it;
# SIGKILL and SIGQUIT leave every line typed in tempfile.tmp and the
# progress file naming the quiz loaded before. Each line is in tempfile.tmp as soon as it
# has been typed. When another quiz program of the same directory replaces
# tempfile.tmp (its count rewrite) before the kill, the lines typed are in
# the screen's own copy, NEW00001.TMP.
source "$(dirname "$0")/lib.sh"

QUIZ="$VELTRIX_DRIVE_C/QUIZ"
crlf() { printf '%s\r\n' "$@"; }

# Waits until tempfile.tmp holds exactly the lines given, while the program runs.
wait_scratch() {
  crlf "$@" > "$E2E_TMP/scratch"
  e2e_wait_file "$QUIZ/TEMPFILE.TMP" "$E2E_TMP/scratch" || e2e_fail "tempfile.tmp does not hold: $*"
}

wait_gone() { e2e_wait_stopped || e2e_fail "$1: the program still runs"; }

# The program is gone: FILE's bytes are final, but are looked at as every
# file is, until they match or the limit passes.
expect_bytes() {  # WHAT FILE LINE...
  local what=$1 file=$2
  shift 2
  crlf "$@" > "$E2E_TMP/expected"
  e2e_wait_file "$file" "$E2E_TMP/expected" || e2e_fail "$what: $(basename "$file") is not as expected"
}

# how: "pane" closes the window, or a signal's name is sent to the program.
# A third question is typed, but not its answer, when `question3` is 1.
# With `other` 1 a second quiz program adds a pair to GENERAL before the end.
run() {
  local how=$1 question3=$2 other=${3:-0}
  rm -rf "$QUIZ"
  mkdir -p "$QUIZ"
  # Save On Exit on; the progress file names GENERAL at question 2.
  crlf 'C:\QUIZ' 0 1 0 1 1 1 > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
  crlf General 1 Q A > "$QUIZ/GENERAL.VLX"
  crlf GENERAL 1 1 2 > "$QUIZ/VELTRIX.INI"

  e2e_start veltrix
  e2e_main_menu || return
  e2e_keys Down Down Down Down Down Enter
  e2e_wait_for "Type Name Of File" || return
  e2e_keys -l HALF
  e2e_keys Enter
  e2e_wait_for "Type Description" || return
  e2e_keys -l "Half done"
  e2e_keys Enter
  wait_scratch "Half done" || return
  e2e_keys -l Q1; e2e_keys Enter
  wait_scratch "Half done" Q1 || return
  e2e_keys -l A1; e2e_keys Enter
  wait_scratch "Half done" Q1 A1 || return
  e2e_keys Space
  e2e_wait_for "Question 2" || return
  e2e_keys -l Q2; e2e_keys Enter
  wait_scratch "Half done" Q1 A1 Q2 || return
  e2e_keys -l A2; e2e_keys Enter
  wait_scratch "Half done" Q1 A1 Q2 A2 || return
  local typed=("Half done" Q1 A1 Q2 A2)
  if ((question3)); then
    e2e_keys Space
    e2e_wait_for "Question 3" || return
    e2e_keys -l Q3; e2e_keys Enter
    typed+=(Q3)
    wait_scratch "${typed[@]}" || return
  fi

  if ((other)); then
    e2e_in other e2e_start veltrix
    e2e_in other e2e_main_menu || return
    e2e_in other e2e_keys Down Down Down Enter
    e2e_in other e2e_wait_for "Add Questions" || return
    e2e_in other e2e_keys Enter
    e2e_in other e2e_wait_for "Question 2" || return
    e2e_in other e2e_keys -l Q2; e2e_in other e2e_keys Enter
    e2e_in other e2e_wait_for "Answer" || return
    e2e_in other e2e_keys -l A2; e2e_in other e2e_keys Enter Escape
    crlf General 2 Q A Q2 A2 > "$E2E_TMP/general"
    e2e_wait_file "$QUIZ/TEMPFILE.TMP" "$E2E_TMP/general" ||
      e2e_fail "the other program's count rewrite did not reach tempfile.tmp"
  fi

  case $how in
    pane) tmx kill-pane -t e2e ;;
    TERM) e2e_signal TERM; e2e_wait_exit 143 ;;
    *) e2e_signal "$how" ;;
  esac
  wait_gone "$how"
  if ((other)); then
    expect_bytes "$how" "$QUIZ/NEW00001.TMP" "${typed[@]}"
    expect_bytes "$how" "$QUIZ/GENERAL.VLX" General 2 Q A Q2 A2
    return
  fi
  expect_bytes "$how" "$QUIZ/TEMPFILE.TMP" "${typed[@]}"
  if [[ $how == KILL || $how == QUIT ]]; then
    [[ ! -e $QUIZ/HALF.VLX ]] || e2e_fail "$how: a quiz file was written"
    expect_bytes "$how" "$QUIZ/VELTRIX.INI" GENERAL 1 1 2
  else
    expect_bytes "$how" "$QUIZ/HALF.VLX" "Half done" 2 Q1 A1 Q2 A2
    expect_bytes "$how" "$QUIZ/VELTRIX.INI" HALF 0 0 0
  fi
  expect_bytes "$how" "$QUIZ/GENERAL.VLX" General 1 Q A
  # No sibling is left; a kill may leave a lock file, which the next lock takes over.
  ls -A "$QUIZ" | grep -q '^\.~.*\.tmp$' && e2e_fail "$how: left $(ls -A "$QUIZ" | grep '^\.~')"
}
ended() {
  run "$@"
  tmx kill-server 2>/dev/null
  echo "$1: done"
}

ended pane 0
ended TERM 1
ended KILL 1
ended QUIT 0  # one of the signals that give the terminal back and then kill
ended KILL 1 1  # another program replaced tempfile.tmp meanwhile

e2e_finish
