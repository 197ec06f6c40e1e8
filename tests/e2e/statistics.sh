#!/usr/bin/env bash
# The statistics screen through the real program: the score comes from a
# progress file, and each run checks the values after their labels.
source "$(dirname "$0")/lib.sh"

QUIZDIR="$VELTRIX_DRIVE_C/VELTRIX"
mkdir -p "$QUIZDIR"
printf 'C:\\VELTRIX\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
printf 'Sample\r\n1\r\nOne?\r\n1\r\n' > "$QUIZDIR/SAMPLE.VLX"

# correct, attempted, what follows "Percentage: " (_ stands for a blank)
while read -r correct attempted shown; do
  printf 'SAMPLE\r\n%s\r\n%s\r\n1\r\n' "$attempted" "$correct" > "$QUIZDIR/VELTRIX.INI"
  tmx kill-session -t e2e 2>/dev/null
  rm -f "$E2E_TMP/rc"
  e2e_start veltrix
  e2e_wait_for "Load Quiz" || e2e_finish
  for _ in 1 2 3 4 5 6; do e2e_keys Down; done
  e2e_keys Enter
  e2e_wait_for "STATISTICS" || e2e_finish
  shown=${shown//_/ }
  # Each value follows its label directly, and nothing follows it.
  e2e_expect_text 13 29 "Attempted : $attempted "
  e2e_expect_text 14 29 "Correct   : $correct "
  e2e_expect_text 15 29 "Percentage: $shown "
  e2e_keys Escape                         # any key leaves, Esc too
  e2e_wait_for "Main Menu" || e2e_finish
  e2e_keys Up Enter
  e2e_wait_exit 0
done <<'TABLE'
2 3 66.7%
1 3 33.3%
1 8 12.5%
1 16 _6.3%
0 4 _0.0%
3 3 100.0%
0 0 0%
TABLE

e2e_finish
