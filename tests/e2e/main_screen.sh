#!/usr/bin/env bash
# The quiz program on a real terminal: the main screen's texts and colours,
# the bar, keys that must do nothing, a terminal too small and grown back,
# and Exit with code 0 and the terminal given back.
source "$(dirname "$0")/lib.sh"

# Terminal palette numbers of the PC colours used here.
RED=1 CYAN=6 GREY=7 BLACK=0 WHITE=15

LABELS=("Load Quiz" "Play Quiz" "Continue Quiz" "Edit Quiz" "View Quiz"
        "Create New Quiz" "Statistics" "Options" "Exit")

footer() {
  local day suffix
  day=$(date +%-d)
  case $day in
    1 | 21 | 31) suffix=st ;;
    2 | 22) suffix=nd ;;
    3 | 23) suffix=rd ;;
    *) suffix=th ;;
  esac
  LC_ALL=C date "+Date: %A, ${day}${suffix} %B %Y"
}

# The bar on label $1 (1-9), every other label in white on red.
check_bar_on() {
  local i row
  for i in "${!LABELS[@]}"; do
    row=$((9 + i))
    e2e_expect_text "$row" 30 "${LABELS[i]}"
    if ((i + 1 == $1)); then
      e2e_expect_colours "$row" 30 "${#LABELS[i]}" $WHITE $CYAN
    else
      e2e_expect_colours "$row" 30 "${#LABELS[i]}" $WHITE $RED
    fi
    # The bar is exactly as wide as its label.
    e2e_expect_colours "$row" $((30 + ${#LABELS[i]})) 1 $RED $RED
  done
}

check_main_screen() {
  e2e_expect_text 1 26 "VELTRIX v2.0 - By Ivo Dorran"
  e2e_expect_colours 1 26 28 $RED $GREY
  e2e_expect_colours 1 1 80 $RED $GREY
  e2e_expect_text 25 1 "$(footer)"
  e2e_expect_colours 25 1 80 $RED $GREY

  # The box: white frame on red, red inside, the title on its first row.
  e2e_expect_text 6 27 "┌────────────────────────┐"
  e2e_expect_text 18 27 "└────────────────────────┘"
  local row
  for row in {7..17}; do
    e2e_expect_text "$row" 27 "│"
    e2e_expect_text "$row" 52 "│"
    e2e_expect_colours "$row" 27 1 $WHITE $RED
    e2e_expect_colours "$row" 52 1 $WHITE $RED
  done
  e2e_expect_colours 6 27 26 $WHITE $RED
  e2e_expect_colours 18 27 26 $WHITE $RED
  e2e_expect_text 7 28 "       Main Menu        "
  e2e_expect_colours 7 35 9 $WHITE $RED
  e2e_expect_colours 8 28 24 $RED $RED

  # The shadow: two columns at the right from row 7, one row below from
  # column 29; black blocks, and nothing else black-on-black around it.
  for row in {7..19}; do
    e2e_expect_text "$row" 53 "██"
    e2e_expect_colours "$row" 53 2 $BLACK $BLACK
  done
  e2e_expect_text 19 29 "█████████████████████████"
  e2e_expect_colours 19 29 25 $BLACK $BLACK
  e2e_expect_text 19 27 "  "
  e2e_expect_text 6 53 "  "
  e2e_expect_text 20 29 "                          "

  # Black elsewhere.
  e2e_expect_colours 2 1 80 $GREY $BLACK
  e2e_expect_colours 24 1 80 $GREY $BLACK
}

# ---------------------------------------------------------------------------

e2e_start veltrix
e2e_wait_for "Main Menu" || e2e_finish
e2e_wait_for "Exit" || e2e_finish
e2e_eventually check_main_screen
check_bar_on 1
[[ $(e2e_pane cursor_flag) == 0 ]] || e2e_fail "the cursor shows on the main menu"

# Up from the first label wraps to Exit, Down from there wraps back.
e2e_keys Up
e2e_wait_until 17 30 $WHITE $CYAN && check_bar_on 9
e2e_keys Down
e2e_wait_until 9 30 $WHITE $CYAN && check_bar_on 1

# Keys that do nothing: the screen stays as it was and the program runs on
# (the bar still moves after them, Down and back).
e2e_expect_ignored Down Up Left PgUp x Q Escape C-c C-z 'C-\' C-s C-q ||
  e2e_fail "a key that should do nothing changed the screen or ended the program"
# Still listening: the bar moves.
e2e_keys Down
e2e_wait_until 10 30 $WHITE $CYAN && check_bar_on 2
e2e_keys Up
e2e_wait_until 9 30 $WHITE $CYAN

# Too small a terminal asks for more room; grown back, the screen returns.
e2e_resize 70 20
e2e_wait_for "at least 80 x 25" && e2e_wait_for "This one is 70 x 20"
e2e_resize 80 25
e2e_wait_for "Main Menu" && e2e_wait_for "Exit" && {
  e2e_eventually check_main_screen
  check_bar_on 1
}
# Larger: the screen at the top-left, black beyond it.
check_larger() {
  check_main_screen
  e2e_expect_colours 1 81 20 $GREY $BLACK
  e2e_expect_colours 26 1 100 $GREY $BLACK
}
e2e_resize 100 30
e2e_eventually check_larger
e2e_resize 80 25

# Exit: code 0, the terminal's own screen and cursor back.
e2e_keys Up
e2e_wait_until 17 30 $WHITE $CYAN
e2e_keys Enter
e2e_wait_exit 0
[[ $(e2e_pane alternate_on) == 0 ]] || e2e_fail "the terminal was left on the alternate screen"
[[ $(e2e_pane cursor_flag) == 1 ]] || e2e_fail "the cursor was left hidden"

e2e_finish
