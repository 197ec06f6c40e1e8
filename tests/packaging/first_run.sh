#!/usr/bin/env bash
# scripts/run.sh starts the installer exactly when the quiz program would
# find no quiz. The programs are stand-ins that log their start, so each
# case is only about the decision.
set -uo pipefail
source_dir=${VELTRIX_SOURCE:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
failures=0

dist=$tmp/dist
mkdir -p "$dist"
for p in veltrix veltrix-install; do
  printf '#!/bin/sh\necho %s >> "$RUN_LOG"\n' "$p" > "$dist/$p"
  chmod +x "$dist/$p"
done

# opt CONTENT: the hidden options file of drive C, lines ending in CR LF.
opt() { printf '%s\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n' "$1" > "$c/.VELTRIX.OPT"; }
quiz() { mkdir -p "$(dirname "$1")"; printf 'Q\r\n0\r\n' > "$1"; }

# Each case: a name, the programs expected to start, and the set-up of
# drive C ($c) and of other host directories ($h).
cases=(
  "no options file|veltrix-install veltrix|:"
  "default directory with quizzes|veltrix|opt 'c:\\veltrix'; quiz \$c/VELTRIX/GENERAL.VLX"
  "directory missing|veltrix-install veltrix|opt 'c:\\veltrix'"
  "directory empty|veltrix-install veltrix|opt 'c:\\veltrix'; mkdir \$c/VELTRIX"
  "only a hidden quiz and other files|veltrix-install veltrix|opt 'c:\\veltrix'; quiz \$c/VELTRIX/.A.VLX; quiz \$c/VELTRIX/tempfile.tmp; quiz \$c/VELTRIX/VELTRIX.INI"
  "a directory named like a quiz|veltrix-install veltrix|opt 'c:\\veltrix'; mkdir -p \$c/VELTRIX/SUB.VLX"
  "names in another case|veltrix|opt 'C:\\Veltrix\\Mine'; quiz \$c/VELTRIX/mine/words.vlx"
  "a quiz in a subdirectory only|veltrix-install veltrix|opt 'c:\\veltrix'; quiz \$c/VELTRIX/SUB/A.VLX"
  "empty first line means C:\\VELTRIX|veltrix|opt ''; quiz \$c/VELTRIX/A.VLX"
  "a root-relative path is on drive C|veltrix|opt '\\QUIZ'; quiz \$c/QUIZ/A.VLX"
  "a star is a name, not a pattern|veltrix-install veltrix|opt 'c:\\Q*'; quiz \$c/QA/A.VLX"
  "blanks at the end of a name do not count|veltrix|opt 'c:\\veltrix  '; quiz \$c/VELTRIX/A.VLX"
  "dot and dot-dot|veltrix|opt 'c:\\x\\..\\.\\QUIZ'; mkdir \$c/x; quiz \$c/QUIZ/A.VLX"
  "a host path|veltrix|opt \"\$h/my quizzes\"; quiz \"\$h/my quizzes/A.VLX\""
  "a host path that is missing|veltrix-install veltrix|opt \"\$h/nothing\""
  "drive D set|veltrix|export VELTRIX_DRIVE_D=\$h; opt 'D:\\Q'; quiz \$h/Q/A.VLX"
  "drive D not set|veltrix-install veltrix|opt 'D:\\Q'; quiz \$h/Q/A.VLX"
  "LF line ends make the whole file the directory|veltrix-install veltrix|printf 'c:\\\\veltrix\\n1\\n' > \$c/.VELTRIX.OPT; quiz \$c/VELTRIX/A.VLX"
  "the plain options file wins over the hidden one|veltrix|opt 'c:\\none'; printf 'c:\\\\veltrix\\r\\n' > \$c/VELTRIX.OPT; quiz \$c/VELTRIX/A.VLX"
  "the options file in lower case|veltrix|printf 'c:\\\\veltrix\\r\\n' > \$c/.veltrix.opt; quiz \$c/VELTRIX/A.VLX"
)

n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name expected setup <<< "$entry"
  n=$((n + 1))
  c=$tmp/c$n h=$tmp/h$n
  mkdir -p "$c" "$h"
  log=$tmp/log$n
  : > "$log"
  got=$( (cd "$tmp" && unset VELTRIX_DRIVE_D && eval "$setup" &&
          VELTRIX_DRIVE_C=$c RUN_LOG=$log bash "$source_dir/scripts/run.sh" "$dist" \
            >/dev/null 2>"$tmp/err$n"); tr '\n' ' ' < "$log")
  got=${got% }
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $name: started \"$got\", expected \"$expected\"" >&2
    sed 's/^/  /' "$tmp/err$n" >&2
    failures=$((failures + 1))
  fi
done

# A failing installer stops the run with its code; the quiz program is not
# started.
printf '#!/bin/sh\necho veltrix-install >> "$RUN_LOG"\nexit 3\n' > "$dist/veltrix-install"
c=$tmp/fail
mkdir -p "$c"
VELTRIX_DRIVE_C=$c RUN_LOG=$tmp/faillog bash "$source_dir/scripts/run.sh" "$dist" \
  >/dev/null 2>"$tmp/failerr"
status=$?
[ "$status" -eq 3 ] || { echo "FAIL: a failing installer gave $status, not 3" >&2; failures=$((failures + 1)); }
[ "$(cat "$tmp/faillog")" = veltrix-install ] ||
  { echo "FAIL: the quiz program started after a failed install" >&2; failures=$((failures + 1)); }
grep -q "installer ended with code 3" "$tmp/failerr" ||
  { echo "FAIL: no message after a failed install" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "first run: all ${#cases[@]} cases and the failing installer pass"
exit $((failures > 0))
