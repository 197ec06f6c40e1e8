# Helpers for end-to-end tests: a program of build/dist runs in a detached
# tmux pane of its own server; keys go in with send-keys and the screen comes
# back with capture-pane, parsed into characters and colours per cell.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_start veltrix              # 80x25, TERM=tmux-256color, drive C in a temp dir
#   e2e_wait_for "Main Menu"
#   e2e_expect_text 7 35 "Main Menu"
#   e2e_expect_colours 7 35 9 15 1 # fg 15 on bg 1 (terminal colour numbers)
#   e2e_keys Up Enter
#   e2e_wait_exit 0
#   e2e_finish                     # exit status: 0 when every check passed
#
# Rows and columns are 1-based, as on the PC screen. Colours are the
# terminal's palette numbers (red is 1, cyan 6, light grey 7, white 15).

set -uo pipefail

# Text is compared character by character, and tmux must speak UTF-8 to the
# programs: neither may depend on the caller's locale (CI has none).
export LC_ALL=C.UTF-8

: "${VELTRIX_DIST:?VELTRIX_DIST must name the distribution folder}"
command -v tmux >/dev/null || { echo "e2e: tmux is needed" >&2; exit 1; }
command -v perl >/dev/null || { echo "e2e: perl is needed" >&2; exit 1; }
unset TMUX

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-e2e.XXXXXX")
E2E_SOCKET="veltrix-e2e-$$"
E2E_FAILURES=0
export VELTRIX_DRIVE_C="$E2E_TMP/c"
mkdir -p "$VELTRIX_DRIVE_C"
# The answer history goes to $E2E_HISTORY, never to the user's own.
export XDG_STATE_HOME="$E2E_TMP/state"
export E2E_HISTORY="$XDG_STATE_HOME/veltrix/history.tsv"
unset VELTRIX_HISTORY

tmx() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_stop() {
  tmx kill-server 2>/dev/null
  rm -rf "$E2E_TMP"
}
trap e2e_stop EXIT

# e2e_start PROGRAM [COLUMNS ROWS]: starts $VELTRIX_DIST/PROGRAM in its own
# pane; its exit code lands in $E2E_TMP/rc, its process id in $E2E_TMP/pid
# and the terminal's modes after it (stty -a) in $E2E_TMP/stty. The pane
# lives on after the program ends so that the state it left the terminal in
# can be checked. E2E_TERM names the terminal type the program is told
# (tmux-256color unless set); E2E_ENV holds more NAME=VALUE words for it;
# with E2E_RECORD=1 every byte the program sends lands in $E2E_TMP/sent.
e2e_start() {
  local program=$1 cols=${2:-80} rows=${3:-25}
  local inner run
  rm -f "$E2E_TMP/rc" "$E2E_TMP/pid" "$E2E_TMP/stty" "$E2E_TMP/go" "$E2E_TMP/sent"
  # The program waits for "go", so that recording misses none of its bytes.
  inner=$(printf 'while [ ! -e %q ]; do sleep 0.02; done; echo $$ > %q; exec env TERM=%q %s %q' \
          "$E2E_TMP/go" "$E2E_TMP/pid" "${E2E_TERM:-tmux-256color}" "${E2E_ENV:-}" \
          "$VELTRIX_DIST/$program")
  run=$(printf 'cd %q && sh -c %q; echo $? > %q; stty -a > %q; exec sleep 600' \
        "$VELTRIX_DRIVE_C" "$inner" "$E2E_TMP/rc" "$E2E_TMP/stty")
  tmx new-session -d -x "$cols" -y "$rows" -s e2e \
    -e LC_ALL=C.UTF-8 -e VELTRIX_DRIVE_C="$VELTRIX_DRIVE_C" \
    -e XDG_STATE_HOME="$XDG_STATE_HOME" \
    "exec sh -c $(printf %q "$run")" || { echo "e2e: tmux would not start" >&2; exit 1; }
  if [[ ${E2E_RECORD:-0} == 1 ]]; then
    tmx pipe-pane -o -t e2e "cat >> $(printf %q "$E2E_TMP/sent")"
  fi
  touch "$E2E_TMP/go"
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    [[ -s $E2E_TMP/pid ]] && return 0
    sleep 0.02
  done
}

# e2e_signal SIGNAL: sends the signal to the program.
e2e_signal() { kill -s "$1" "$(cat "$E2E_TMP/pid")"; }

# e2e_keys KEY...: tmux key names (Up, Enter, C-c, Escape) or literal text.
e2e_keys() { tmx send-keys -t e2e "$@"; }

e2e_resize() { tmx resize-window -t e2e -x "$1" -y "$2"; }

# A pane variable, e.g. e2e_pane cursor_flag, alternate_on, pane_dead.
e2e_pane() { tmx display-message -p -t e2e "#{$1}"; }

# e2e_capture: the screen now, as $E2E_TMP/text (one line per row) and
# $E2E_TMP/cells ("row col fg bg flags" per cell; fg/bg "d" for the
# terminal's default, flags b bold, k blink, r reverse, - none).
e2e_capture() {
  tmx capture-pane -p -e -N -t e2e > "$E2E_TMP/raw" || return 1
  perl -CSD -e '
    my ($fg, $bg, %fl) = ("d", "d");
    open my $text, ">", $ARGV[1] or die;
    open my $cells, ">", $ARGV[2] or die;
    open my $raw, "<", $ARGV[0] or die;
    my $row = 0;
    while (my $line = <$raw>) {
      chomp $line;
      $row++;
      my ($col, $chars) = (0, "");
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;:]*)m//) {
          my @p = split /[;:]/, ($1 eq "" ? "0" : $1);
          while (@p) {
            my $n = shift @p;
            if ($n == 0) { ($fg, $bg, %fl) = ("d", "d"); }
            elsif ($n == 1) { $fl{b} = 1 } elsif ($n == 5) { $fl{k} = 1 }
            elsif ($n == 7) { $fl{r} = 1 } elsif ($n == 22) { delete $fl{b} }
            elsif ($n == 25) { delete $fl{k} } elsif ($n == 27) { delete $fl{r} }
            elsif ($n >= 30 && $n <= 37) { $fg = $n - 30 }
            elsif ($n >= 40 && $n <= 47) { $bg = $n - 40 }
            elsif ($n >= 90 && $n <= 97) { $fg = $n - 82 }
            elsif ($n >= 100 && $n <= 107) { $bg = $n - 92 }
            elsif ($n == 39) { $fg = "d" } elsif ($n == 49) { $bg = "d" }
            elsif ($n == 38 || $n == 48) {
              my $kind = shift @p // 0; my $v = "d";
              if ($kind == 5) { $v = shift @p // 0 } else { splice @p, 0, 3; $v = "rgb" }
              if ($n == 38) { $fg = $v } else { $bg = $v }
            }
          }
        } elsif ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) {
          # another control sequence: no cell
        } else {
          my $ch = substr $line, 0, 1, "";
          $col++;
          $chars .= $ch;
          my $flags = join("", sort keys %fl) || "-";
          print $cells "$row $col $fg $bg $flags\n";
        }
      }
      print $text "$chars\n";
    }' "$E2E_TMP/raw" "$E2E_TMP/text" "$E2E_TMP/cells"
}

# e2e_text ROW COL LEN: the characters shown there (from the last capture).
e2e_text() {
  perl -CSD -ne "if (\$. == $1) { chomp; print substr(\$_, $2 - 1, $3); exit }" "$E2E_TMP/text"
}

# e2e_colours ROW COL: "fg bg flags" of one cell (from the last capture).
e2e_colours() {
  awk -v r="$1" -v c="$2" '$1 == r && $2 == c { print $3, $4, $5; exit }' "$E2E_TMP/cells"
}

e2e_fail() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# e2e_wait_for TEXT [SECONDS]: until TEXT is on the screen; captures.
e2e_wait_for() {
  local text=$1 limit=${2:-5} tries
  for ((tries = 0; tries < limit * 20; tries++)); do
    e2e_capture && grep -qF -- "$text" "$E2E_TMP/text" && return 0
    sleep 0.05
  done
  e2e_fail "\"$text\" did not appear within ${limit}s"
  e2e_show
  return 1
}

# e2e_wait_until ROW COL FG BG [SECONDS]: until that cell has those colours.
e2e_wait_until() {
  local limit=${5:-5} tries
  for ((tries = 0; tries < limit * 20; tries++)); do
    e2e_capture && [[ $(e2e_colours "$1" "$2") == "$3 $4 "* ]] && return 0
    sleep 0.05
  done
  e2e_fail "cell ($2,$1) did not turn $3 on $4 within ${limit}s (it is $(e2e_colours "$1" "$2"))"
  return 1
}

# e2e_expect_text ROW COL TEXT
e2e_expect_text() {
  local got
  got=$(e2e_text "$1" "$2" "${#3}")
  [[ $got == "$3" ]] || e2e_fail "at column $2 of row $1: expected \"$3\", got \"$got\""
}

# e2e_wait_text ROW COL TEXT: until TEXT stands there; else the failure,
# with the screen. A title on the screen does not mean the rest of the
# frame has arrived, so the text wanted is waited for itself.
e2e_wait_text() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    e2e_capture
    [[ $(e2e_text "$1" "$2" "${#3}") == "$3" ]] && return 0
    sleep 0.05
  done
  e2e_expect_text "$@"
  e2e_show
  return 1
}

# e2e_main_menu: until the main menu's bar stands on "Load Quiz".
e2e_main_menu() { e2e_wait_until 9 30 15 6; }

# e2e_verdict: the play screen's verdict field.
e2e_verdict() { e2e_text 23 34 9; }

# e2e_answer TEXT: types an answer and Enter; waits for the verdict.
e2e_answer() {
  e2e_keys -l "$1"
  e2e_keys Enter
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    e2e_capture
    [[ $(e2e_verdict) == " Correct " || $(e2e_verdict) == "Incorrect" ]] && return 0
    sleep 0.05
  done
  e2e_fail "no verdict after typing \"$1\""
  e2e_show
  return 1
}

# e2e_next KEY: the key after a verdict; waits until the verdict is gone.
e2e_next() {
  e2e_keys "$1"
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    e2e_capture
    [[ $(e2e_verdict) == "         " ]] && return 0
    sleep 0.05
  done
  e2e_fail "the verdict stayed after $1"
  return 1
}

# e2e_expect_colours ROW COL LEN FG BG: every cell of the run in fg on bg.
# A blank shows only its background, so its foreground is not looked at
# (the program may send a blank in the colours of the cell before it).
e2e_expect_colours() {
  local row=$1 col=$2 len=$3 fg=$4 bg=$5 bad
  bad=$(perl -CSD -e '
    my ($r, $c0, $c1, $fg, $bg, $textFile, $cellsFile) = @ARGV;
    my $line = "";
    open my $t, "<", $textFile or die;
    while (<$t>) { if ($. == $r) { chomp; $line = $_; last } }
    open my $c, "<", $cellsFile or die;
    while (<$c>) {
      my @f = split " ";
      next unless $f[0] == $r && $f[1] >= $c0 && $f[1] <= $c1;
      my $blank = substr($line, $f[1] - 1, 1) eq " " && ($f[4] // "") !~ /r/;
      if (($f[2] ne $fg && !$blank) || $f[3] ne $bg) { print "$f[1]: $f[2] on $f[3]"; exit }
    }' "$row" "$col" "$((col + len - 1))" "$fg" "$bg" "$E2E_TMP/text" "$E2E_TMP/cells")
  [[ -z $bad ]] || e2e_fail "row $row columns $col-$((col + len - 1)): expected $fg on $bg, column $bad"
}

# e2e_wait_exit CODE [SECONDS]: the program ended with that exit code.
e2e_wait_exit() {
  local want=$1 limit=${2:-5} tries
  for ((tries = 0; tries < limit * 20; tries++)); do
    [[ -s $E2E_TMP/rc ]] && break
    sleep 0.05
  done
  if [[ ! -s $E2E_TMP/rc ]]; then
    e2e_fail "the program did not end within ${limit}s"
    return 1
  fi
  local got
  got=$(cat "$E2E_TMP/rc")
  [[ $got == "$want" ]] || e2e_fail "exit code $got, expected $want"
}

e2e_show() { echo "--- screen ---" >&2; cat "$E2E_TMP/text" >&2; echo "--------------" >&2; }

e2e_finish() {
  if ((E2E_FAILURES > 0)); then
    e2e_show
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# e2e_expect_sample_list: the browser's screen lists the four sample quizzes
# with their descriptions (after e2e_wait_for "SELECT FILE TO LOAD").
e2e_expect_sample_list() {
  local entry
  for entry in "BFREN03.VLX   Beginners' French: everyday words" \
               "FRENCH02.VLX  French vocabulary with accents" \
               "GENERAL.VLX   General knowledge" \
               "PHYSICS1.VLX  Physics: units, particles and laws"; do
    grep -qF -- "$entry" "$E2E_TMP/text" || { e2e_fail "the list lacks: $entry"; e2e_show; }
  done
}
