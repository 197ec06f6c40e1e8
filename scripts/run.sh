#!/usr/bin/env bash
# Starts the quiz program from the distribution folder in this terminal. On
# the first run, when drive C holds no options file yet, the installer runs
# first, from the distribution folder, as a new user would start it.
set -euo pipefail
dist=$(cd "$1" && pwd)
drive_c=${VELTRIX_DRIVE_C:-${XDG_DATA_HOME:-$HOME/.local/share}/veltrix/C}

has_options_file() {
  local f
  for f in "$drive_c"/.[Vv][Ee][Ll][Tt][Rr][Ii][Xx].[Oo][Pp][Tt] \
           "$drive_c"/[Vv][Ee][Ll][Tt][Rr][Ii][Xx].[Oo][Pp][Tt]; do
    [ -f "$f" ] && return 0
  done
  return 1
}

cd "$dist"
if ! has_options_file; then
  mkdir -p "$drive_c"
  status=0
  "$dist/veltrix-install" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "run: the installer ended with code $status; the quiz program was not started" >&2
    exit "$status"
  fi
fi
exec "$dist/veltrix"
