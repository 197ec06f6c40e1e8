#!/usr/bin/env bash
# deck_bench with the npm package anki-reader beside veltrix-quiz: it is
# installed into a folder of its own (npm, never into the source tree),
# and deck_bench times it on the same package.
#   bench/anki_reader.sh BUILD-DIR [ROUNDS]
set -euo pipefail
build=$1 rounds=${2:-21}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
(cd "$dir" && npm install --silent --no-audit --no-fund anki-reader@0.3.0 >/dev/null)
cmake --build "$build" --target deck_bench deck_floor veltrix-quiz >/dev/null
ANKI_READER_DIR=$dir "$build/bench/deck_bench" "$build/dist/veltrix-quiz" "$build/bench/deck_floor" "$rounds"
