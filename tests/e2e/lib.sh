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
#
# Waiting. Every e2e_wait_* (and e2e_answer, e2e_next, e2e_main_menu,
# e2e_eventually, e2e_expect_ignored) polls until what it waits for is there
# or its limit passes (E2E_LIMIT seconds, 10 unless set; a last argument of
# seconds where the function takes one). Each also watches the program: once
# it has ended (its exit status is written) or its pane is gone, the wait
# looks one last time, when the program's last output has reached the
# screen, and then fails at once with the exit status and the screen, and
# the script ends there: nothing after it could pass. The only sleeps are
# that polling and the pane's shell, which waits for "go" and outlives the
# program (`exec sleep`) so that the terminal it left can be looked at.
#
# A check that something did not happen (a key ignored, a file unchanged) is
# only made after a later key whose effect is visible has been seen
# (e2e_expect_ignored), never after a pause. Keys typed ahead are read in
# order, with one exception: drawing a box takes a key that is already
# waiting (so that it cannot fall into the box's own read), so after a key
# that opens a box, wait for the box (its title) before typing on.

set -uo pipefail

# Text is compared character by character, and tmux must speak UTF-8 to the
# programs: neither may depend on the caller's locale (CI has none).
export LC_ALL=C.UTF-8

: "${VELTRIX_DIST:?VELTRIX_DIST must name the distribution folder}"
command -v tmux >/dev/null || { echo "e2e: tmux is needed" >&2; exit 1; }
command -v perl >/dev/null || { echo "e2e: perl is needed" >&2; exit 1; }
unset TMUX

E2E_LIMIT=${E2E_LIMIT:-10}
# Everything a test writes goes under this one directory, removed at the end
# however the script ends.
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-e2e.XXXXXX")
# tmux's socket too, so that nothing is left behind by a killed test.
export TMUX_TMPDIR=$E2E_TMP
E2E_SOCKET="veltrix-e2e-$$"
E2E_FAILURES=0
E2E_QUIET=0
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
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The pane's title once the program has ended and all it sent has been read
# by tmux (the shell sets it after writing the exit status).
E2E_ENDED_TITLE=veltrix-e2e-ended

# e2e__launch COLS ROWS DIR COMMAND: COMMAND (a sh command line) in a fresh
# pane, from DIR; see e2e_start.
e2e__launch() {
  local cols=$1 rows=$2 dir=$3 command=$4 inner run
  tmx kill-session -t e2e 2>/dev/null
  rm -f "$E2E_TMP/rc" "$E2E_TMP/pid" "$E2E_TMP/stty" "$E2E_TMP/go" "$E2E_TMP/sent"
  # The program waits for "go", so that recording misses none of its bytes.
  inner=$(printf 'while [ ! -e %q ]; do sleep 0.02; done; echo $$ > %q; %s' \
          "$E2E_TMP/go" "$E2E_TMP/pid" "$command")
  run=$(printf 'cd %q && sh -c %q; echo $? > %q; stty -a > %q; printf %q; exec sleep 600' \
        "$dir" "$inner" "$E2E_TMP/rc" "$E2E_TMP/stty" "\\033]2;$E2E_ENDED_TITLE\\033\\\\")
  tmx new-session -d -x "$cols" -y "$rows" -s e2e \
    -e LC_ALL=C.UTF-8 -e VELTRIX_DRIVE_C="$VELTRIX_DRIVE_C" \
    -e XDG_STATE_HOME="$XDG_STATE_HOME" \
    "exec sh -c $(printf %q "$run")" || { echo "e2e: tmux would not start" >&2; exit 1; }
  if [[ ${E2E_RECORD:-0} == 1 ]]; then
    tmx pipe-pane -o -t e2e "cat >> $(printf %q "$E2E_TMP/sent")"
  fi
  touch "$E2E_TMP/go"
  e2e__poll "$E2E_LIMIT" "the program did not start" test -s "$E2E_TMP/pid"
}

# e2e_start PROGRAM [COLUMNS ROWS]: starts $VELTRIX_DIST/PROGRAM in its own
# pane (a pane of an earlier start is closed first); its exit code lands in
# $E2E_TMP/rc, its process id in $E2E_TMP/pid and the terminal's modes after
# it (stty -a) in $E2E_TMP/stty. The pane lives on after the program ends
# so that the state it left the terminal in can be checked. E2E_TERM names
# the terminal type the program is told (tmux-256color unless set); E2E_ENV
# holds more NAME=VALUE words for it; with E2E_RECORD=1 every byte the
# program sends lands in $E2E_TMP/sent.
e2e_start() {
  local program=$1 cols=${2:-80} rows=${3:-25}
  e2e__launch "$cols" "$rows" "$VELTRIX_DRIVE_C" \
    "$(printf 'exec env TERM=%q %s %q' "${E2E_TERM:-tmux-256color}" "${E2E_ENV:-}" \
       "$VELTRIX_DIST/$program")"
}

# e2e_run DIR COMMAND [NAME=VALUE...]: a command line of its own, as a user
# types it, run by sh from DIR in a fresh 80x25 pane with that environment
# (and TERM=tmux-256color); otherwise as e2e_start.
e2e_run() {
  local dir=$1 command=$2 words=""
  shift 2
  (($#)) && words=$(printf '%q ' "$@")
  e2e__launch 80 25 "$dir" "$(printf 'exec env TERM=tmux-256color %s sh -c %q' "$words" "$command")"
}

# e2e_ended: true once the program has ended or its pane is gone.
e2e_ended() { [[ -s $E2E_TMP/rc ]] || ! tmx has-session -t e2e 2>/dev/null; }

# How the program ended, in words.
e2e__how_ended() {
  if [[ -s $E2E_TMP/rc ]]; then
    echo "the program has ended, exit status $(cat "$E2E_TMP/rc")"
  else
    echo "the program's pane is gone (no exit status)"
  fi
}

# True once all the ended program sent is on the screen (or there is no
# pane left to wait for).
e2e__settled() {
  local title
  title=$(tmx display-message -p -t e2e '#{pane_title}' 2>/dev/null) || return 0
  [[ $title == "$E2E_ENDED_TITLE" ]]
}

# e2e__settle: after the program's end, until its last output is on the
# screen. A pane started another way than by e2e_start or e2e_run sets no
# title: a second then.
e2e__settle() {
  local limit=1
  [[ $(tmx display-message -p -t e2e '#{pane_start_command}' 2>/dev/null) == *"$E2E_ENDED_TITLE"* ]] &&
    limit=$E2E_LIMIT
  e2e__until "$limit" e2e__settled
}

e2e__now() { local t=${EPOCHREALTIME/[.,]/}; echo $((10#$t)); }

# e2e__until SECONDS COMMAND...: COMMAND every 50 ms until it succeeds (0)
# or SECONDS have passed (1). The one polling loop: every wait is made of it.
e2e__until() {
  local limit=$1 start
  shift
  start=$(e2e__now)
  until "$@"; do
    (($(e2e__now) - start >= limit * 1000000)) && return 1
    sleep 0.05
  done
}

# e2e__poll SECONDS MESSAGE COMMAND...: runs COMMAND every 50 ms until it
# succeeds. After SECONDS: e2e_fail MESSAGE "within SECONDS", the screen,
# and 1. Once the program has ended: COMMAND once more when its last output
# is on the screen, and if that fails too, the failure with the exit status
# and the screen, and the script ends.
e2e__poll() {
  local limit=$1 message=$2
  shift 2
  E2E__SEEN=0
  if e2e__until "$limit" e2e__seen_or_ended "$@"; then
    ((E2E__SEEN)) && return 0
    e2e__settle
    "$@" && { E2E__RECHECK=1; return 0; }
    e2e_fail "$message: $(e2e__how_ended)"
    e2e_capture 2>/dev/null
    e2e_show
    echo "$E2E_FAILURES check(s) failed; the script cannot go on" >&2
    exit 1
  fi
  e2e_fail "$message within ${limit}s"
  e2e_capture 2>/dev/null
  e2e_show
  return 1
}
e2e__seen_or_ended() {
  "$@" && { E2E__SEEN=1 E2E__RECHECK=1; return 0; }
  e2e_ended
}

# e2e_wait_check MESSAGE [SECONDS] -- COMMAND...: until COMMAND succeeds on
# a fresh capture of the screen; else the failure MESSAGE (as every wait).
e2e_wait_check() {
  local message=$1 limit=$E2E_LIMIT
  shift
  if [[ $1 != -- ]]; then limit=$1; shift; fi
  shift
  e2e__poll "$limit" "$message" e2e__captured "$@"
}
e2e__captured() { e2e_capture && "$@"; }

# e2e_signal SIGNAL: sends the signal to the program.
e2e_signal() { kill -s "$1" "$(cat "$E2E_TMP/pid")"; }

# e2e_keys KEY...: tmux key names (Up, Enter, C-c, Escape) or literal text.
e2e_keys() { E2E__RECHECK=1; tmx send-keys -t e2e "$@"; }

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
  ((E2E_QUIET)) || echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# e2e_wait_for TEXT [SECONDS]: until TEXT is on the screen; captures.
e2e_wait_for() {
  e2e__poll "${2:-$E2E_LIMIT}" "\"$1\" did not appear" e2e__captured grep -qF -- "$1" "$E2E_TMP/text"
}

# e2e_wait_gone TEXT [SECONDS]: until TEXT is nowhere on the screen.
e2e_wait_gone() {
  e2e__poll "${2:-$E2E_LIMIT}" "\"$1\" did not go" e2e__captured e2e__absent "$1"
}
e2e__absent() { ! grep -qF -- "$1" "$E2E_TMP/text"; }

# e2e_wait_until ROW COL FG BG [SECONDS]: until that cell has those colours.
e2e_wait_until() {
  e2e__poll "${5:-$E2E_LIMIT}" "cell ($2,$1) did not turn $3 on $4" e2e__captured e2e__cell_is "$@" || {
    echo "(it is $(e2e_colours "$1" "$2"))" >&2
    return 1
  }
}
e2e__cell_is() { [[ $(e2e_colours "$1" "$2") == "$3 $4 "* ]]; }

# e2e_expect_text ROW COL TEXT
e2e_expect_text() {
  e2e__recheck e2e__text_is "$1" "$2" "$3" && return 0
  e2e_fail "at column $2 of row $1: expected \"$3\", got \"$(e2e_text "$1" "$2" "${#3}")\""
}

# e2e__recheck COMMAND...: true if COMMAND passes on the last capture or,
# within the limit, on a new one. The text a wait saw does not mean the
# rest of the frame has arrived: tmux may read it in pieces. After one such
# check has failed, the next ones look once, until the next key or wait:
# the screen they look at has had its time.
E2E__RECHECK=1
e2e__recheck() {
  "$@" && return 0
  ((E2E__RECHECK)) || return 1
  E2E__SEEN=0
  if e2e__until "$E2E_LIMIT" e2e__seen_or_ended e2e__captured "$@"; then
    ((E2E__SEEN)) && return 0
    e2e__settle
    e2e_capture 2>/dev/null
    "$@" && return 0
  fi
  E2E__RECHECK=0
  return 1
}

# e2e_wait_text ROW COL TEXT [SECONDS]: until TEXT stands there; else the
# failure, with the screen. A title on the screen does not mean the rest of
# the frame has arrived, so the text wanted is waited for itself.
e2e_wait_text() {
  e2e__poll "${4:-$E2E_LIMIT}" "\"$3\" did not appear at column $2 of row $1" \
    e2e__captured e2e__text_is "$1" "$2" "$3" || {
    echo "(it is \"$(e2e_text "$1" "$2" "${#3}")\")" >&2
    return 1
  }
}
e2e__text_is() { [[ $(e2e_text "$1" "$2" "${#3}") == "$3" ]]; }

# e2e_wait_text_not ROW COL TEXT [SECONDS]: until TEXT no longer stands
# there (a list moved on, a field was cleared).
e2e_wait_text_not() {
  e2e__poll "${4:-$E2E_LIMIT}" "\"$3\" stayed at column $2 of row $1" \
    e2e__captured e2e__text_is_not "$1" "$2" "$3"
}
e2e__text_is_not() { ! e2e__text_is "$@"; }

# e2e_wait_pane NAME VALUE [SECONDS]: until a pane variable (e2e_pane) has
# that value, e.g. e2e_wait_pane cursor_flag 0.
e2e_wait_pane() {
  e2e__poll "${3:-$E2E_LIMIT}" "the pane's $1 did not become $2" e2e__pane_is "$1" "$2"
}
e2e__pane_is() { [[ $(e2e_pane "$1" 2>/dev/null) == "$2" ]]; }

# e2e_wait_file FILE EXPECTED [SECONDS]: until FILE holds the bytes of the
# file EXPECTED; else the failure, with what FILE holds.
e2e_wait_file() {
  e2e__poll "${3:-$E2E_LIMIT}" "$1 does not hold what was expected" cmp -s -- "$1" "$2" || {
    { echo "--- $1 holds ---"; od -c "$1" 2>&1 | head -20; echo "--- expected ---"; od -c "$2" | head -20; } >&2
    return 1
  }
}

# e2e_eventually COMMAND...: until every check COMMAND makes (e2e_expect_*,
# e2e_fail) passes on a fresh capture, for a screen drawn in more than one
# piece; at the limit the checks count and say why they failed.
e2e_eventually() {
  e2e__poll "$E2E_LIMIT" "the checks of $1 did not pass" e2e__captured e2e__quietly "$@" || {
    E2E__RECHECK=0
    "$@"
    return 1
  }
}
e2e__quietly() {
  local before=$E2E_FAILURES failed
  E2E_QUIET=1 E2E__RECHECK=0
  "$@"
  failed=$((E2E_FAILURES - before))
  E2E_FAILURES=$before E2E_QUIET=0 E2E__RECHECK=1
  ((failed == 0))
}

# e2e_expect_ignored PROBE UNDO KEY...: the keys must change nothing. They
# are typed, then PROBE, a key whose effect shows, and once it has shown,
# UNDO, which must bring back the screen exactly as it was before the keys.
# The keys are read before PROBE, so a key that did something is seen
# however slow the program is.
e2e_expect_ignored() {
  local probe=$1 undo=$2
  shift 2
  e2e_capture
  cp "$E2E_TMP/text" "$E2E_TMP/text.before"
  cp "$E2E_TMP/cells" "$E2E_TMP/cells.before"
  e2e_keys "$@"
  e2e_keys "$probe"
  e2e__poll "$E2E_LIMIT" "$probe after $* did not change the screen" e2e__captured e2e__differs ||
    return 1
  e2e_keys "$undo"
  e2e__poll "$E2E_LIMIT" "$* did something: after $probe and $undo the screen is not as before" \
    e2e__captured e2e__same || {
    diff "$E2E_TMP/text.before" "$E2E_TMP/text" >&2
    return 1
  }
}
e2e__same() {
  cmp -s "$E2E_TMP/text" "$E2E_TMP/text.before" && cmp -s "$E2E_TMP/cells" "$E2E_TMP/cells.before"
}
e2e__differs() { ! e2e__same; }

# e2e_main_menu: until the main menu's bar stands on "Load Quiz".
e2e_main_menu() { e2e_wait_until 9 30 15 6; }

# e2e_verdict: the play screen's verdict field.
e2e_verdict() { e2e_text 23 34 9; }

# e2e_answer TEXT: types an answer and Enter; waits for the verdict.
e2e_answer() {
  e2e_keys -l "$1"
  e2e_keys Enter
  e2e__poll "$E2E_LIMIT" "no verdict after typing \"$1\"" e2e__captured e2e__verdict_shown
}
e2e__verdict_shown() { [[ $(e2e_verdict) == " Correct " || $(e2e_verdict) == "Incorrect" ]]; }

# e2e_next KEY: the key after a verdict; waits until the verdict is gone.
e2e_next() {
  e2e_keys "$1"
  e2e__poll "$E2E_LIMIT" "the verdict stayed after $1" e2e__captured e2e__verdict_gone
}
e2e__verdict_gone() { [[ $(e2e_verdict) == "         " ]]; }

# e2e_expect_colours ROW COL LEN FG BG: every cell of the run in fg on bg.
# A blank shows only its background, so its foreground is not looked at
# (the program may send a blank in the colours of the cell before it).
e2e_expect_colours() {
  e2e__recheck e2e__colours_are "$@" && return 0
  e2e_fail "row $1 columns $2-$(($2 + $3 - 1)): expected $4 on $5, column $(e2e__odd_colour "$@")"
}
e2e__colours_are() { [[ -z $(e2e__odd_colour "$@") ]]; }
# The first cell of the run that is not in those colours, as "COL: FG on BG".
e2e__odd_colour() {
  local row=$1 col=$2 len=$3 fg=$4 bg=$5
  perl -CSD -e '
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
    }' "$row" "$col" "$((col + len - 1))" "$fg" "$bg" "$E2E_TMP/text" "$E2E_TMP/cells"
}

# e2e_wait_exit CODE [SECONDS]: the program ended with that exit code; its
# last output is on the screen and $E2E_TMP/stty written.
e2e_wait_exit() {
  local want=$1 got
  if ! e2e__until "${2:-$E2E_LIMIT}" e2e_ended; then
    e2e_fail "the program did not end within ${2:-$E2E_LIMIT}s"
    e2e_capture 2>/dev/null
    e2e_show
    return 1
  fi
  if [[ ! -s $E2E_TMP/rc ]]; then
    e2e_fail "$(e2e__how_ended), expected exit code $want"
    return 1
  fi
  e2e__settle
  got=$(cat "$E2E_TMP/rc")
  [[ $got == "$want" ]] && return 0
  e2e_fail "exit code $got, expected $want"
  e2e_capture && e2e_show
  return 1
}

# e2e_wait_stopped [SECONDS]: until the program's process is gone (its pane
# may have been closed, so no exit status need be written).
# The program is expected to end here, so this is the one wait that does
# not stop at the end of the pane.
e2e_wait_stopped() {
  local pid
  pid=$(cat "$E2E_TMP/pid")
  e2e__until "${1:-$E2E_LIMIT}" e2e__process_gone "$pid" && return 0
  e2e_fail "the program still runs after ${1:-$E2E_LIMIT}s"
  return 1
}
e2e__process_gone() { ! kill -0 "$1" 2>/dev/null; }

e2e_show() {
  ((E2E_QUIET)) && return
  echo "--- screen ---" >&2; cat "$E2E_TMP/text" >&2 2>/dev/null; echo "--------------" >&2
}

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
    e2e__recheck grep -qF -- "$entry" "$E2E_TMP/text" || { e2e_fail "the list lacks: $entry"; e2e_show; }
  done
}

# e2e_in NAME COMMAND...: COMMAND (e2e_run, e2e_wait_for, e2e_keys, any
# helper) for a second program that runs beside the first: it has a tmux
# server and a directory ($E2E_TMP/NAME) of its own for its exit status,
# process id and captures, so that each wait watches that program alone and
# stops within a second of its end. Its drive C and state directory are the
# test's unless NAME=VALUE words of e2e_run say otherwise. Its server is
# closed at the end with the rest.
e2e_in() {
  local name=$1
  shift
  local E2E_TMP=$E2E_TMP/$name E2E_SOCKET=$E2E_SOCKET-$name
  if [[ ! -d $E2E_TMP ]]; then
    mkdir -p "$E2E_TMP"
    E2E__OTHERS+=("$E2E_SOCKET")
    trap e2e__stop_all EXIT
  fi
  "$@"
}
E2E__OTHERS=()
e2e__stop_all() {
  local socket
  for socket in "${E2E__OTHERS[@]}"; do tmux -L "$socket" -f /dev/null kill-server 2>/dev/null; done
  e2e_stop
}
