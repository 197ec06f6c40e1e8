#!/usr/bin/env bash
# The installer in a real 80x25 terminal: the default install, an install on
# drive D, a directory whose parent is missing, a distribution that lacks a
# quiz, and the first run of `make run`. Each case gets drives of its own.
source "$(dirname "$0")/lib.sh"

dist=$VELTRIX_DIST
source_dir=${VELTRIX_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}

# Terminal palette numbers of the PC colours used here.
RED=1 YELLOW=11

# run_in DIR COMMAND ENV...: runs COMMAND from DIR in a fresh 80x25 pane with
# the given environment; its exit code lands in $E2E_TMP/rc.
run_in() { e2e_run "$@"; }

# The installer from the folder it is started in (the distribution).
install_from() {
  local dir=$1
  shift
  run_in "$dir" ./veltrix-install "$@"
}

# A line left on the terminal after the program ended, as the whole line.
expect_line() {
  e2e_capture
  grep -qx -- "$1" "$E2E_TMP/text" || { e2e_fail "no line \"$1\" on the screen"; e2e_show; }
}

expect_options() {  # FILE DIRECTORY
  local want got
  want=$(printf '%s\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' "$2" | od -An -c)
  if [[ ! -f $1 ]]; then e2e_fail "no options file $1"; return; fi
  got=$(od -An -c < "$1")
  [[ $got == "$want" ]] || e2e_fail "options file $1 holds:$got"
}

expect_installed() {  # HOSTDIR
  [[ -f $1/veltrix && -x $1/veltrix ]] || e2e_fail "no runnable veltrix in $1"
  cmp -s "$1/veltrix" "$dist/veltrix" || e2e_fail "veltrix in $1 differs from the distribution"
  local q
  for q in BFREN03.VLX FRENCH02.VLX PHYSICS1.VLX GENERAL.VLX; do
    cmp -s "$1/$q" "$dist/$q" || e2e_fail "$q missing or different in $1"
  done
}

# ------------------------------------------------------- default install --
drive_c=$E2E_TMP/c1
mkdir -p "$drive_c"
install_from "$dist" VELTRIX_DRIVE_C="$drive_c"
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for 'C:\VELTRIX'
e2e_expect_text 11 32 "Install Directory"
e2e_expect_colours 15 17 10 $YELLOW $RED
e2e_keys Enter
e2e_wait_exit 0
expect_line "DONE"
expect_installed "$drive_c/VELTRIX"
expect_options "$drive_c/.VELTRIX.OPT" 'c:\veltrix'
[[ ! -e $drive_c/VELTRIX.OPT ]] || e2e_fail "the options file is not hidden"

# ------------------------------------------------------- drive D install --
drive_c=$E2E_TMP/c2
drive_d=$E2E_TMP/d2
mkdir -p "$drive_c" "$drive_d"
install_from "$dist" VELTRIX_DRIVE_C="$drive_c" VELTRIX_DRIVE_D="$drive_d"
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for "Install Directory"
e2e_keys D
e2e_keys -l 'D:\QUIZ'
e2e_wait_for 'D:\QUIZ'
e2e_expect_text 15 17 'D:\QUIZ         '
e2e_keys Enter
e2e_wait_exit 0
expect_line "DONE"
expect_installed "$drive_d/QUIZ"
expect_options "$drive_c/.VELTRIX.OPT" 'D:\QUIZ'
[[ ! -e $drive_c/VELTRIX ]] || e2e_fail "the drive D install also wrote to drive C"

# ------------------------------------------ started from another folder --
# The files come from the installer's own folder, not the current one.
drive_c=$E2E_TMP/c6
elsewhere=$E2E_TMP/elsewhere
mkdir -p "$drive_c" "$elsewhere"
printf 'not the distribution\r\n' > "$elsewhere/GENERAL.VLX"
run_in "$elsewhere" "$(printf %q "$dist/veltrix-install")" VELTRIX_DRIVE_C="$drive_c"
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for "Install Directory"
e2e_keys Enter
e2e_wait_exit 0
expect_line "DONE"
expect_installed "$drive_c/VELTRIX"

# -------------------------------------------------------- missing parent --
drive_c=$E2E_TMP/c3
mkdir -p "$drive_c"
install_from "$dist" VELTRIX_DRIVE_C="$drive_c"
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for "Install Directory"
e2e_keys x
e2e_keys -l 'c:\nothere\sub'
e2e_keys Enter
e2e_wait_for "Directory Already exists - Continue (Y/N)?"
e2e_keys y
e2e_wait_exit 3
expect_line "Installation stopped: input/output error 3"
expect_options "$drive_c/.VELTRIX.OPT" 'c:\nothere\sub'

# ------------------------------------------- a quiz missing from the folder --
partial=$E2E_TMP/partial
mkdir -p "$partial"
cp -p "$dist/veltrix" "$dist/veltrix-install" "$dist/BFREN03.VLX" "$dist/FRENCH02.VLX" \
  "$dist/PHYSICS1.VLX" "$partial/"
drive_c=$E2E_TMP/c4
mkdir -p "$drive_c"
install_from "$partial" VELTRIX_DRIVE_C="$drive_c"
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for "Install Directory"
e2e_keys Enter
e2e_wait_exit 2
expect_line "  GENERAL.VLX (error 2)"
grep -qx "DONE" "$E2E_TMP/text" && e2e_fail "DONE shown although a copy failed"
[[ -f $drive_c/VELTRIX/PHYSICS1.VLX ]] || e2e_fail "the other quizzes were not copied"
expect_options "$drive_c/.VELTRIX.OPT" 'c:\veltrix'

# ------------------------------------------------------------- first run --
# With no options file on drive C the run script installs first and then
# starts the quiz program; the next time it starts the quiz program at once.
drive_c=$E2E_TMP/c5
first_run() {
  run_in "$source_dir" "scripts/run.sh $(printf %q "$dist")" VELTRIX_DRIVE_C="$drive_c"
}
first_run
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for "Install Directory"
e2e_keys Enter
e2e_wait_for "Main Menu"
e2e_keys Up Enter  # Exit
e2e_wait_exit 0
expect_installed "$drive_c/VELTRIX"
[[ -f $drive_c/.VELTRIX.OPT ]] || e2e_fail "the first run left no options file"

first_run
e2e_wait_for "Main Menu"
grep -q "Install Directory" "$E2E_TMP/text" && e2e_fail "the second run started the installer"
e2e_keys Up Enter
e2e_wait_exit 0

e2e_finish
