#!/usr/bin/env bash
# A stand-in for the quiz program in the end-to-end library's own test
# (tests/e2e/library.sh): it shows "Count N" and "Menu", Down adds one and
# Up takes one away, q ends it with exit status 7. x changes nothing, unless
# STAND_IN_HANDLES_X=1: then x adds ten, but only after a pause, as a slow
# program would, so that a check which looked too early would miss it.
stty raw -echo
n=0
draw() { printf '\033[H\033[2JCount %s\r\nMenu\r\n' "$n"; }
draw
while IFS= read -rsn1 key; do
  case $key in
    $'\e')
      IFS= read -rsn2 rest
      case $rest in
        '[A') n=$((n - 1)) ;;
        '[B') n=$((n + 1)) ;;
      esac ;;
    x)
      if [[ ${STAND_IN_HANDLES_X:-0} == 1 ]]; then
        sleep 0.5
        n=$((n + 10))
      fi ;;
    q) exit 7 ;;
  esac
  draw
done
