#!/usr/bin/env bash
# Makes sure the tools and libraries a build needs are on this machine.
#
#   scripts/setup.sh run      what building the programs needs (make run)
#   scripts/setup.sh test     that, and the test tools (make test)
#   scripts/setup.sh package  that, and what building the .deb needs
#   scripts/setup.sh arm64    that, and the arm64 cross build (make test-arm64)
#
# As root it installs what is missing with apt-get; otherwise it prints the
# command to run and stops.
set -euo pipefail

# Building the three programs: the compiler and build tools, ncursesw, the
# ALSA headers (the library itself is loaded at run time), and the
# companion's command-line and XML libraries (both header or small shared
# libraries from Debian), and what it reads and writes deck packages with:
# SQLite, libzip and zstd; utf8proc for the text of UTF-8 quizzes; and
# uchardet, which names the likely encoding of a word list that is not
# UTF-8.
run_packages=(cmake ninja-build g++ pkg-config libncurses-dev libasound2-dev
              libcli11-dev libpugixml-dev libsqlite3-dev libzip-dev libzstd-dev
              libutf8proc-dev libuchardet-dev)
# The .deb: dpkg-shlibdeps (dpkg-dev) finds the dependencies, which CPack
# asks file(1) to tell the programs from the other files.
package_packages=(dpkg-dev file)
# The tests: GoogleTest, Google Benchmark, tmux and perl for the end-to-end
# tests, the terminfo entries the terminal tests start the programs on,
# python3 for the sound analysis, groff to render the man pages, lintian to
# check the package, clang and its runtime libraries (libFuzzer) for the
# fuzz harnesses of tests/fuzz, the three shells whose completions of
# veltrix-quiz are tried (bash-completion, zsh, fish), locales for the
# Latin-1 locale the terminal tests run the programs in, and real
# vocabulary documents (Debian's kdeedu-kvtml-data, under
# /usr/share/apps/kvtml) for the import tests; the sqlite3 and unzip
# programs read exported deck packages back; rsync carries a shared
# history folder between two installations, as a sync engine would;
# headless chromium draws and prints the companion's report page for its
# browser test, and pdftoppm (poppler-utils) turns the printed pages into
# pictures for it.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev tmux perl ncurses-base python3
               groff-base "${package_packages[@]}" lintian clang libclang-rt-dev
               bash-completion zsh fish locales kdeedu-kvtml-data sqlite3 unzip rsync
               chromium poppler-utils)

# make test-arm64: Debian's cross compiler, qemu-user to run its programs,
# and the arm64 libraries the unit tests link (a multiarch install).
arm64_packages=(g++-aarch64-linux-gnu qemu-user libncurses-dev:arm64 libpugixml-dev:arm64
                libsqlite3-dev:arm64 libzip-dev:arm64 libzstd-dev:arm64 libgtest-dev:arm64
                libgmock-dev:arm64)

case "${1:-run}" in
  run) packages=("${run_packages[@]}") ;;
  arm64)
    packages=("${run_packages[@]}" "${arm64_packages[@]}")
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      if [ "$(id -u)" -eq 0 ]; then
        dpkg --add-architecture arm64
      else
        echo "setup: run as root: dpkg --add-architecture arm64" >&2
        exit 1
      fi
    fi
    ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [run|test|package|arm64]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
else
  echo "setup: these packages are missing: ${missing[*]}" >&2
  echo "setup: install them as root with:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
