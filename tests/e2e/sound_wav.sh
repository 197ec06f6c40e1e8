#!/usr/bin/env bash
# Hears a real game through the WAV speaker: the quiz program runs in tmux
# with VELTRIX_SOUND_WAV set, a one-question Retry game is answered wrongly
# (the beep) and then rightly (the end-of-quiz tune), and the file must hold
# exactly those sounds. With Sound OFF the same game must stay silent. Then
# the bell (VELTRIX_SOUND=bell) must ring once, for the beep alone, and a run
# with whatever speaker this machine has (the bell, without a sound card)
# must print nothing over the screen; both keep the tune's 2450 ms.
set -euo pipefail

dist=${VELTRIX_DIST:?VELTRIX_DIST must name the dist folder of the build}
source_dir=${VELTRIX_SOURCE:?VELTRIX_SOURCE must name the source folder}
analyse="python3 $source_dir/tests/tools/wav_tones.py"
work=$(mktemp -d)
# The answer history of what the program plays stays in the scratch folder.
export XDG_STATE_HOME="$work/state"
session="veltrix-sound-$$"
# A tmux server of its own, without the user's configuration.
tmux() { command tmux -L "$session" -f /dev/null "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/screen" ] && cat "$work/screen" >&2; exit 1; }

screen() { tmux capture-pane -p -t "$session" >"$work/screen" 2>/dev/null || true; cat "$work/screen"; }

wait_for() {  # text, seconds
  local deadline=$((SECONDS + ${2:-10}))
  until screen | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "\"$1\" did not appear"
    sleep 0.05
  done
}

wait_gone() {  # text
  local deadline=$((SECONDS + 10))
  while screen | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "\"$1\" did not go"
    sleep 0.05
  done
}

wait_for_exit() {
  local deadline=$((SECONDS + 10))
  while tmux has-session -t "$session" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end"
    sleep 0.05
  done
}

# A drive C with the options file and a quiz directory whose progress file
# loads a one-question quiz at start.
make_drive() {  # soundOn
  rm -rf "$work/c"
  mkdir -p "$work/c/VELTRIX"
  # quiz directory, soundOn, capitalsOn, randomOn, showAnswers,
  # percentageGame (0 = Retry), saveOnExit
  printf 'C:\\VELTRIX\r\n%s\r\n1\r\n0\r\n0\r\n0\r\n0\r\n' "$1" >"$work/c/.VELTRIX.OPT"
  printf 'SOUND\r\n0\r\n0\r\n0\r\n' >"$work/c/VELTRIX/VELTRIX.INI"
  printf 'Sound check\r\n1\r\nCapital of France?\r\nParis\r\n' >"$work/c/VELTRIX/SOUND.VLX"
}

# Starts the program; the arguments are extra environment settings. Each
# bell the program rings adds a line to $work/bells.
start() {
  : >"$work/bells"
  tmux new-session -d -x 80 -y 25 -s "$session" \
    env VELTRIX_DRIVE_C="$work/c" "$@" "$dist/veltrix"
  tmux set-hook -t "$session" alert-bell "run-shell 'echo ring >>$work/bells'"
  wait_for "Play Quiz"
  screen >"$work/at_start"
}

bells() { sleep 0.2; wc -l <"$work/bells"; }

no_messages() {
  ! grep -qiE "alsa|pcm|error|cannot|unable" "$work/at_start" "$work/after_game" ||
    fail "sound messages on the screen"
}

tune_took_its_time() {
  python3 -c 'import sys; sys.exit(not (float(sys.argv[2]) - float(sys.argv[1]) >= 2.45))' \
    "$tune_started" "$tune_ended" || fail "the tune did not take its 2450 ms"
}

# Play Quiz; a wrong answer, a key, the right answer, a key; back at the
# menu after the tune; then Exit (Up wraps round to it).
play_game() {
  tmux send-keys -t "$session" Down Enter
  wait_for "Question 1/1"
  tmux send-keys -t "$session" -l "London"
  tmux send-keys -t "$session" Enter
  wait_for "Incorrect"
  sleep 0.8
  tmux send-keys -t "$session" Space
  wait_gone "Incorrect"  # Retry: the same question again
  tmux send-keys -t "$session" -l "Paris"
  tmux send-keys -t "$session" Enter
  wait_for " Correct "
  sleep 0.2
  tmux send-keys -t "$session" Space
  tune_started=$(date +%s.%N)
  wait_for "Load Quiz" 10
  tune_ended=$(date +%s.%N)
  screen >"$work/after_game"
  tmux send-keys -t "$session" Up Enter
  wait_for_exit
}

tune="300/450 500/350 450/200 500/300 450/450 300/700"

echo "== Sound ON: the beep, then the tune"
make_drive 1
start VELTRIX_SOUND_WAV="$work/on.wav"
play_game
$analyse check "$work/on.wav" "400/500 ; $tune" || fail "the sounds of the game are not right"

echo "== Sound OFF: silence"
make_drive 0
start VELTRIX_SOUND_WAV="$work/off.wav"
play_game
$analyse check "$work/off.wav" silent || fail "Sound OFF was not silent"
# The WAV must have followed the whole run, not stayed empty.
python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); sys.exit(w.getnframes() < w.getframerate())' \
  "$work/off.wav" || fail "the Sound OFF run left less than a second in its WAV"

echo "== The bell: once for the beep, never for the tune, the tune's time kept"
make_drive 1
start VELTRIX_SOUND=bell
play_game
[ "$(bells)" -eq 1 ] || fail "the bell rang $(bells) times, not once"
no_messages
tune_took_its_time

echo "== This machine's own speaker: nothing on the screen, the tune's time kept"
make_drive 1
start
play_game
[ "$(bells)" -le 1 ] || fail "the bell rang $(bells) times"
no_messages
tune_took_its_time
echo "ok"
