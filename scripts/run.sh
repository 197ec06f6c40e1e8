#!/usr/bin/env bash
# Starts the quiz program from the distribution folder in this terminal.
# Whenever the quiz program would find no quiz - no options file on drive C,
# or one whose quiz directory does not exist or holds no quiz file - the
# installer runs first, from the distribution folder, as a new user would
# start it.
set -euo pipefail
dist=$(cd "$1" && pwd)
# The programs run in the distribution folder: relative drive roots are
# taken from there, as they take them.
drive_c=${VELTRIX_DRIVE_C:-${XDG_DATA_HOME:-$HOME/.local/share}/veltrix/C}
case $drive_c in /*) ;; *) drive_c=$dist/$drive_c ;; esac

# The options file as the quiz program finds it: the plain name first, then
# the hidden (dot) one, in any case.
options_file() {
  local f
  shopt -s nullglob
  for f in "$drive_c"/[Vv][Ee][Ll][Tt][Rr][Ii][Xx].[Oo][Pp][Tt] \
           "$drive_c"/.[Vv][Ee][Ll][Tt][Rr][Ii][Xx].[Oo][Pp][Tt]; do
    if [ -f "$f" ]; then echo "$f"; return 0; fi
  done
  return 1
}

# The first line of a file by the programs' reading rule: up to the first
# CR, cut at a Ctrl-Z, at most 255 bytes.
first_line() {
  local line=""
  IFS= read -r -d $'\r' line < "$1" || true
  line=${line%%$'\x1a'*}
  printf '%s' "${line:0:255}"
}

# The host entry of DIRECTORY that the DOS name NAME stands for: the exact
# name, else the first that differs only in case; blanks at the end of the
# base name and the extension do not count.
find_entry() {
  local directory=$1 name=$2 base ext entry lower
  base=${name%%.*}
  if [[ $name == *.* ]]; then ext=${name#*.}; else ext=""; fi
  base=${base%"${base##*[! ]}"}
  ext=${ext%"${ext##*[! ]}"}
  name=$base${ext:+.$ext}
  [ -n "$base" ] || return 1
  if [ -e "$directory/$name" ]; then echo "$name"; return 0; fi
  lower=${name,,}
  for entry in "$directory"/* "$directory"/.*; do
    entry=${entry##*/}
    if [ "${entry,,}" = "$lower" ]; then echo "$entry"; return 0; fi
  done
  return 1
}

# The host directory a quiz directory of the options file names, or nothing
# when it names none. "X:\a\b" is on drive X, "/a/b" is a host path; any
# other path is taken on drive C, the current drive when the program starts.
host_directory() {
  local path=$1 root here part rest letter variable
  if [[ $path =~ ^([A-Za-z]): ]]; then
    letter=${BASH_REMATCH[1]^^}
    rest=${path:2}
    if [ "$letter" = C ]; then
      root=$drive_c
    else
      variable=VELTRIX_DRIVE_$letter
      root=${!variable:-}
      [ -n "$root" ] || return 1
      case $root in /*) ;; *) root=$dist/$root ;; esac
    fi
  elif [[ $path == /* ]]; then
    root=/
    rest=$path
  else
    root=$drive_c
    rest=$path
  fi
  [ -d "$root" ] || return 1
  here=$root
  local parts=()
  # Split on the separators only: a line break or a star is part of a name.
  IFS=/ read -r -d '' -a parts < <(printf '%s' "${rest//\\//}") || true
  for part in ${parts[@]+"${parts[@]}"}; do
    case $part in
      "" | .) ;;
      ..) if [ "$here" != "$root" ]; then here=${here%/*}; here=${here:-/}; fi ;;
      *) part=$(find_entry "$here" "$part") || return 1
         here=${here%/}/$part ;;
    esac
  done
  [ -d "$here" ] && echo "$here"
}

# Whether the quiz program would find a quiz to load.
finds_quiz() {
  local options directory
  options=$(options_file) || return 1
  directory=$(first_line "$options")
  [ -n "$directory" ] || directory='C:\VELTRIX'
  directory=$(host_directory "$directory") || return 1
  [ -n "$(find "$directory" -maxdepth 1 -type f -iname '*.vlx' ! -name '.*' -print -quit)" ]
}

cd "$dist"
if ! finds_quiz; then
  mkdir -p "$drive_c"
  status=0
  "$dist/veltrix-install" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "run: the installer ended with code $status; the quiz program was not started" >&2
    exit "$status"
  fi
fi
exec "$dist/veltrix"
