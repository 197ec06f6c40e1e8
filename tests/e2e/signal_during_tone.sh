#!/usr/bin/env bash
# SIGTERM and SIGHUP sent while a wrong answer's beep plays on the sound
# device (ALSA's "null" device, no sound card needed), or just after it, 160
# times, each at a moment the program shows (pty_tone_signals.py says
# which): every run ends with 128 + the signal, with no key typed, and the
# times are printed (within a second on a quiet machine). The device's
# thread takes no signal, so each one reaches the key wait.
set -uo pipefail
: "${VELTRIX_DIST:?VELTRIX_DIST must name the distribution folder}"
: "${VELTRIX_SOURCE:?VELTRIX_SOURCE must name the source folder}"
command -v python3 >/dev/null || { echo "e2e: python3 is needed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-tone-signals.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
python3 "$VELTRIX_SOURCE/tests/tools/pty_tone_signals.py" "$VELTRIX_DIST/veltrix" "$work" 160
