#!/usr/bin/env bash
# veltrix-quiz given input without an end or without line ends, output cut
# by the file size limit, and a quiz directory no path can stand for: each
# ends at once with a message that says what is wrong and exit code 1.
source "$(dirname "$0")/lib.sh"

Q=$VELTRIX_DIST/veltrix-quiz
W=$E2E_TMP/work
mkdir -p "$W"
cd "$W" || exit 1
long="a line of more than 1,048,576 bytes"

# expect CODE MESSAGE COMMAND...: the command ends within 20 seconds with
# that exit code and exactly that message on standard error.
expect() {
  local code=$1 message=$2 rc
  shift 2
  timeout 20 "$@" > "$E2E_TMP/out" 2> "$E2E_TMP/err"
  rc=$?
  [[ $rc == "$code" ]] || e2e_fail "$*: exit code $rc, expected $code"
  [[ $(cat "$E2E_TMP/err") == "$message" ]] ||
    e2e_fail "$*: said \"$(cat "$E2E_TMP/err")\", expected \"$message\""
}

# --------------------------------------------- no end, no line ends --
expect 1 "/dev/zero:1: $long; this is no word list" "$Q" import /dev/zero --format tsv -o OUT.VLX
expect 1 "/dev/zero:1: $long; this is no word list" "$Q" import /dev/zero --format csv -o OUT.VLX
[[ ! -e OUT.VLX ]] || e2e_fail "import of /dev/zero wrote a quiz"
# A device is no quiz: check refuses it at once rather than read it.
expect 1 "/dev/zero: cannot read it: not a file (a directory?)" "$Q" check /dev/zero

# A pipe that never ends a line: the import stops reading, and the writer
# then dies of SIGPIPE. The writer has a limit of its own (124), so that it
# cannot hang the test should the import never open the pipe.
mkfifo words.tsv
( timeout 20 sh -c "yes word | tr -d '\n' > words.tsv"; echo $? > writer.rc ) &
writer=$!
expect 1 "words.tsv:1: $long; this is no word list" "$Q" import words.tsv -o OUT.VLX
wait "$writer"
[[ $(cat writer.rc) == 141 ]] || e2e_fail "the pipe's writer ended with $(cat writer.rc), not SIGPIPE"
rm -f words.tsv

# ------------------------------------- a deck package on standard input --
# Standard input is kept in a scratch file, not in memory: a package of
# 300 MB (a big media file beside the collection) imports within 450 MB of
# address space, which a copy of it in memory, let alone two, would not.
python3 - "$VELTRIX_SOURCE/tests/fixtures/quiztool/woerter.apkg" big.apkg <<'PY'
import shutil, sys, zipfile
shutil.copy(sys.argv[1], sys.argv[2])
with zipfile.ZipFile(sys.argv[2], "a", zipfile.ZIP_STORED) as z:
    z.writestr("1", bytes(300 << 20))
PY
bash -c "ulimit -v 450000; exec $(printf %q "$Q") import - --format apkg -q -o BIG.VLX < big.apkg" \
  2> "$E2E_TMP/err" || e2e_fail "a package on standard input: $(cat "$E2E_TMP/err")"
[[ $(sed -n 2p BIG.VLX) == $'6\r' ]] || e2e_fail "a package on standard input gave $(sed -n 2p BIG.VLX | tr -d '\r') pairs"
rm -f big.apkg BIG.VLX

# ------------------------------------------------ the file size limit --
for i in $(seq 1 300); do printf 'question number %d\tanswer %d\n' "$i" "$i"; done > big.tsv
"$Q" import big.tsv -o BIG.VLX || e2e_fail "import of big.tsv failed"
expect 1 "standard output: cannot write it: write error (is the disk full?)" \
  bash -c "ulimit -f 1; exec $(printf %q "$Q") export BIG.VLX"
expect 1 "cut.tsv: cannot write it: write error (is the disk full?); nothing was written" \
  bash -c "ulimit -f 1; exec $(printf %q "$Q") export BIG.VLX -o cut.tsv"
[[ ! -e cut.tsv ]] || e2e_fail "export -o left a cut file"

# ------------------------------------ a quiz directory no path can be --
dir_case() {  # DIRECTORY-BYTES MESSAGE
  local shown
  printf '%s\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' "$1" > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
  shown=$(printf '%s' "$1" | perl -pe 's/([\x00-\x1f])/sprintf("\\x%02X", ord $1)/ge')
  expect 1 "$shown: $2" "$Q" path
  expect 1 "$shown: $2" "$Q" list
}
dir_case $'C:\\QU\eIZ' "the quiz directory's name holds the control character \\x1B (character 6), which no path may hold"
dir_case 'E:\QUIZ' "the quiz directory's drive E: is not there (VELTRIX_DRIVE_E names no directory)"
dir_case 'C:\QU*Z' "the quiz directory is no DOS path: a name in it is empty, has a second dot or a character DOS refuses (\"*+,/:;<=>?[]|)"
# A NUL, which no shell variable can hold, straight into the file.
printf 'C:\\QU\0IZ\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n' > "$VELTRIX_DRIVE_C/.VELTRIX.OPT"
expect 1 "C:\\QU\\x00IZ: the quiz directory's name holds the control character \\x00 (character 6), which no path may hold" "$Q" path

e2e_finish
