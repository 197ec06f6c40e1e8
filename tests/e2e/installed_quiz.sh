#!/usr/bin/env bash
# What a new user does after the default install: the installed quiz program,
# started in its directory, lists the four sample quizzes with their
# descriptions, plays GENERAL.VLX, and shows and accepts the accented French
# of FRENCH02.VLX (é typed as UTF-8 matches the stored code page 437 byte).
source "$(dirname "$0")/lib.sh"

dist=$VELTRIX_DIST

run_in() { e2e_run "$1" "$2"; }  # DIR COMMAND

run_in "$dist" ./veltrix-install
e2e_wait_for "Press any key to continue"
e2e_keys x
e2e_wait_for "Install Directory"
e2e_keys Enter
e2e_wait_exit 0

run_in "$VELTRIX_DRIVE_C/VELTRIX" ./veltrix
e2e_wait_for "Main Menu"
e2e_keys Enter  # Load Quiz
e2e_wait_for "SELECT FILE TO LOAD"
e2e_expect_sample_list

e2e_keys Down Down Enter  # GENERAL.VLX
e2e_wait_for "Main Menu"
e2e_keys Down Enter  # Play Quiz
e2e_wait_for "Capital city of France?"
e2e_keys -l "paris"
e2e_keys Enter
e2e_wait_for " Correct "
e2e_keys Escape
e2e_wait_for "Main Menu"

e2e_keys Enter  # Load Quiz; the list opens on GENERAL.VLX, chosen last
e2e_wait_for "SELECT FILE TO LOAD"
e2e_keys Up Enter  # FRENCH02.VLX
e2e_wait_for "Main Menu"
e2e_keys Down Enter  # Play Quiz
e2e_wait_for "the coffee (répondez en français, avec l'article)"
e2e_keys -l "le café"
e2e_wait_for "le café"
e2e_keys Enter
e2e_wait_for " Correct "
e2e_keys Escape
e2e_wait_for "Main Menu"
e2e_keys Up Enter  # Exit
e2e_wait_exit 0

e2e_finish
