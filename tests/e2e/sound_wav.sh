#!/usr/bin/env bash
# Hears a real game through the WAV speaker: the quiz program runs in tmux
# with VELTRIX_SOUND_WAV set, a one-question Retry game is answered wrongly
# (the beep) and then rightly (the end-of-quiz tune), and the file must hold
# exactly those sounds. With Sound OFF the same game must stay silent. Then
# the bell (VELTRIX_SOUND=bell) must ring once, for the beep alone, and a run
# with whatever speaker this machine has (the bell, without a sound card)
# must print nothing over the screen; both keep the tune's 2450 ms.
source "$(dirname "$0")/lib.sh"

source_dir=${VELTRIX_SOURCE:?VELTRIX_SOURCE must name the source folder}
analyse="python3 $source_dir/tests/tools/wav_tones.py"
work=$E2E_TMP

fail() { e2e_fail "$*"; e2e_finish; }

wait_for() { e2e_wait_for "$@" || e2e_finish; }
wait_gone() { e2e_wait_gone "$1" || e2e_finish; }
wait_for_exit() { e2e_wait_exit 0 || e2e_finish; }
screen() { e2e_capture; cat "$E2E_TMP/text"; }

# A drive C with the options file and a quiz directory whose progress file
# loads a one-question quiz at start.
make_drive() {  # soundOn
  tmx kill-server 2>/dev/null  # the last run's pane
  rm -rf "$work/c"
  mkdir -p "$work/c/VELTRIX"
  # quiz directory, soundOn, capitalsOn, randomOn, showAnswers,
  # percentageGame (0 = Retry), saveOnExit
  printf 'C:\\VELTRIX\r\n%s\r\n1\r\n0\r\n0\r\n0\r\n0\r\n' "$1" >"$work/c/.VELTRIX.OPT"
  printf 'SOUND\r\n0\r\n0\r\n0\r\n' >"$work/c/VELTRIX/VELTRIX.INI"
  printf 'Sound check\r\n1\r\nCapital of France?\r\nParis\r\n' >"$work/c/VELTRIX/SOUND.VLX"
}

# Starts the program; the arguments are extra environment settings. Each
# bell the program rings counts one in the session's option @bells, set by
# tmux itself as it reads the bell.
start() {
  E2E_ENV="$*" e2e_start veltrix
  tmx set-option -t e2e @bells 0
  tmx set-hook -t e2e alert-bell 'set-option -t e2e -F @bells "#{e|+:#{@bells},1}"'
  wait_for "Play Quiz"
  screen >"$work/at_start"
  shown_at=$(date +%s.%N)
}

# The bells of the run, once it has ended: all it sent has been read then.
bells() { tmx show-options -t e2e -v @bells; }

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
  e2e_keys Down Enter
  wait_for "Question 1/1"
  e2e_keys -l "London"
  e2e_keys Enter
  wait_for "Incorrect"
  e2e_keys Space  # read once the beep is over
  wait_gone "Incorrect"  # Retry: the same question again
  e2e_keys -l "Paris"
  e2e_keys Enter
  wait_for " Correct "
  e2e_keys Space
  tune_started=$(date +%s.%N)
  wait_for "Load Quiz" 10
  tune_ended=$(date +%s.%N)
  screen >"$work/after_game"
  left_at=$(date +%s.%N)
  e2e_keys Up Enter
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
# The WAV must have followed the whole run, not stayed empty: at least the
# time from the menu's first showing to the keys for Exit.
python3 -c 'import sys, wave; w = wave.open(sys.argv[1])
sys.exit(not 0 < w.getnframes() >= w.getframerate() * (float(sys.argv[3]) - float(sys.argv[2])))' \
  "$work/off.wav" "$shown_at" "$left_at" || fail "the Sound OFF run's WAV is shorter than the run"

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
e2e_finish
