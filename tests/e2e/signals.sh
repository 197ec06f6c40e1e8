#!/usr/bin/env bash
# Every signal that ends a program, sent to the quiz program on a pty of its
# own: it dies of that signal (SIGHUP and SIGTERM: leaves through Exit with
# 128 + the signal) and the terminal's modes are as before it started.
set -uo pipefail
: "${VELTRIX_DIST:?VELTRIX_DIST must name the distribution folder}"
: "${VELTRIX_SOURCE:?VELTRIX_SOURCE must name the source folder}"
command -v python3 >/dev/null || { echo "e2e: python3 is needed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-signals.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
mkdir -p "$work/c"
python3 "$VELTRIX_SOURCE/tests/tools/pty_signals.py" "$VELTRIX_DIST/veltrix" "$work/c"
