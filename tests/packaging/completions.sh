#!/usr/bin/env bash
# veltrix-quiz's shell completions: the table they are made from names every
# command and option --help shows, and no other; then bash, fish and zsh
# (zsh typed into a tmux pane, as a user meets it) complete a few prefixes
# in a folder of quizzes, word lists and other files, each kind of argument
# offered only the files it takes.
set -uo pipefail
dist=${VELTRIX_DIST:?}
source_dir=${VELTRIX_SOURCE:?}
completions=${VELTRIX_BUILD:?}/completions
table=$source_dir/quiztool/completions.txt
tmp=$(mktemp -d)
socket=completions-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -x "$dist/veltrix-quiz" ] || { echo "completions: no veltrix-quiz in this build"; exit 0; }
for f in veltrix-quiz _veltrix-quiz veltrix-quiz.fish; do
  [ -f "$completions/$f" ] || { echo "FAIL: $completions/$f was not made" >&2; exit 1; }
done

# -------------------------------------------------- the table and --help --
# What the table says of COMMAND ("." the program): its option names and
# its positionals' names, sorted, one a line.
table_words() {  # COMMAND options|positionals
  awk -v c="$1" -v kind="$2" '
    /^[ \t]*(#|$)/ || $1 != c || $2 == "-" { next }
    kind == "options" && $2 ~ /^-/ { n = split($2, names, ","); for (i = 1; i <= n; i++) print names[i] }
    kind == "positionals" && $2 !~ /^-/ { gsub(/[][]|\.\.\./, "", $2); print $2 }' "$table" | sort
}
# What --help shows: option names in the option lines (an option group's
# too), positionals' names under "Positionals:".
help_words() {  # HELP-FILE options|positionals
  if [ "$2" = options ]; then
    sed -n 's/^ \{2,4\}\(-[^ ]*\).*/\1/p' "$1" | tr ',' '\n' | sort
  else
    sed -n '/^Positionals:/,/^$/s/^  \([A-Z][A-Z_]*\) .*/\1/p' "$1" | sort
  fi
}
mapfile -t commands < <("$dist/veltrix-quiz" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[ ${#commands[@]} -gt 0 ] || fail "veltrix-quiz --help lists no command"
table_commands=$(awk '!/^[ \t]*(#|$)/ && $1 != "." { print $1 }' "$table" | sort -u)
[ "$table_commands" = "$(printf '%s\n' "${commands[@]}" | sort)" ] ||
  fail "the commands of $table differ from --help's: $(diff <(echo "$table_commands") <(printf '%s\n' "${commands[@]}" | sort) | grep '^[<>]' | tr '\n' ' ')"
"$dist/veltrix-quiz" --help > "$tmp/help"
for c in . "${commands[@]}"; do
  if [ "$c" != . ]; then
    "$dist/veltrix-quiz" "$c" --help > "$tmp/help" || { fail "$c --help failed"; continue; }
    awk -v c="$c" '$1 == c && $2 == "-" && NF > 2 { found = 1 } END { exit !found }' "$table" ||
      fail "$table has no description of $c (a line \"$c  -  what it does\")"
  fi
  for kind in options positionals; do
    want=$(help_words "$tmp/help" $kind)
    got=$(table_words "$c" $kind)
    [ "$c" != . ] && [ $kind = options ] && got=$(printf '%s\n' $got -h --help | sort)
    [ "$want" = "$got" ] ||
      fail "$table: the $kind of ${c/#./the program} are \"$(echo $got)\"; --help shows \"$(echo $want)\""
  done
done

# ------------------------------------------------------ the three shells --
work=$tmp/work
mkdir -p "$work/sub"
touch "$work/A.VLX" "$work/b.vlx" "$work/words.tsv" "$work/list.csv" "$work/notes.md"

# line typed|candidates offered|words that must not be offered
cases=(
  "veltrix-quiz imp|import|export"
  "veltrix-quiz |import export missed path|A.VLX"
  "veltrix-quiz -|--help --version|--force"
  "veltrix-quiz import --f|--force --format|--output"
  "veltrix-quiz import |words.tsv list.csv sub|A.VLX b.vlx notes.md"
  "veltrix-quiz import w.tsv -o |A.VLX b.vlx sub|words.tsv notes.md"
  "veltrix-quiz export --format |tsv csv kvtml apkg|A.VLX"
  "veltrix-quiz export |A.VLX b.vlx sub|words.tsv list.csv notes.md"
  "veltrix-quiz list |sub|A.VLX notes.md"
)

# check SHELL LINE WANTED UNWANTED FILE: the file holds what SHELL offered
# (one word a line, or a screen).
check() {
  local w
  for w in $3; do grep -qw -- "$w" "$5" || fail "$1: \"$2\" does not offer $w: $(tr '\n' ' ' < "$5")"; done
  for w in $4; do ! grep -qw -- "$w" "$5" || fail "$1: \"$2\" offers $w: $(tr '\n' ' ' < "$5")"; done
}

# bash: the completion function as bash-completion calls it.
for entry in "${cases[@]}"; do
  IFS='|' read -r line wanted unwanted <<< "$entry"
  (cd "$work" && env -i PATH="$dist:/usr/bin:/bin" LINE="$line" bash --norc -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    read -ra COMP_WORDS <<< "$LINE"
    [[ $LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$LINE COMP_POINT=${#LINE}
    _veltrix_quiz veltrix-quiz
    printf "%s\n" "${COMPREPLY[@]}"' bash "$completions/veltrix-quiz") > "$tmp/offered" 2>&1
  check bash "$line" "$wanted" "$unwanted" "$tmp/offered"
done

# fish: complete -C, what fish offers for a command line.
for entry in "${cases[@]}"; do
  IFS='|' read -r line wanted unwanted <<< "$entry"
  (cd "$work" && env -i PATH="$dist:/usr/bin:/bin" HOME="$tmp" LINE="$line" \
    fish --no-config -c 'source $argv[1]; complete -C"$LINE" | string replace -r "\t.*" ""' \
    "$completions/veltrix-quiz.fish") > "$tmp/offered" 2>&1
  check fish "$line" "$wanted" "$unwanted" "$tmp/offered"
done

# zsh: typed into an interactive zsh in a tmux pane; Tab completes the
# word or lists the candidates below the line.
mkdir -p "$tmp/zdot"
printf '%s\n' "PS1='ready> '" "fpath=($(printf %q "$completions") \$fpath)" \
  'unsetopt list_ambiguous  # list even when the Tab inserted a common part' \
  'autoload -U compinit' "compinit -u -d $(printf %q "$tmp/zcompdump")" > "$tmp/zdot/.zshrc"
screen() { tmux -L "$socket" capture-pane -p -t zsh > "$tmp/offered" 2>&1; }
# Until the screen holds every word of $1; gives up after 15 s (a busy
# machine) or when zsh ends.
wait_screen() {
  local i w all
  for ((i = 0; i < 300; i++)); do
    screen || return 1
    all=1
    for w in $1; do grep -qw -- "$w" "$tmp/offered" || { all=0; break; }; done
    [ $all = 1 ] && return 0
    [ "$(tmux -L "$socket" display-message -p -t zsh '#{pane_dead}')" = 1 ] && return 1
    read -rt 0.05 <> <(:) || true
  done
  return 1
}
# One server for every case, kept alive by a session of its own: a server
# killed and started again at once may refuse the next session.
tmux -L "$socket" -f /dev/null new-session -d -s keep "exec sleep 600" ||
  { echo "FAIL: tmux would not start" >&2; exit 1; }
for entry in "${cases[@]}"; do
  IFS='|' read -r line wanted unwanted <<< "$entry"
  tmux -L "$socket" kill-session -t zsh 2>/dev/null
  tmux -L "$socket" new-session -d -x 120 -y 30 -s zsh -c "$work" \
    "env -i PATH=$(printf %q "$dist"):/usr/bin:/bin HOME=$(printf %q "$tmp") TERM=tmux-256color ZDOTDIR=$(printf %q "$tmp/zdot") zsh -i"
  tmux -L "$socket" set-option -t zsh remain-on-exit on >/dev/null
  wait_screen "ready>" || { fail "zsh did not start: $(cat "$tmp/offered")"; continue; }
  tmux -L "$socket" send-keys -t zsh -l "$line"
  tmux -L "$socket" send-keys -t zsh Tab
  wait_screen "$wanted"
  check zsh "$line" "$wanted" "$unwanted" "$tmp/offered"
done

[ "$failures" -eq 0 ] && echo "completions: ${#commands[@]} commands in the table, ${#cases[@]} prefixes in bash, fish and zsh"
exit $((failures > 0))
