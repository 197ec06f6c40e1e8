#!/usr/bin/env bash
# Makes sure the tools and libraries the build needs are on this machine.
# As root it installs what is missing with apt-get; otherwise it prints the
# command to run and stops.
set -euo pipefail

# clang and its runtime libraries build the fuzz harnesses of tests/fuzz
# (libFuzzer); the programs themselves are built with g++.
packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev libasound2-dev libcli11-dev libpugixml-dev tmux perl python3
          ncurses-base  # the terminfo entries the terminal tests start the programs on
          clang libclang-rt-dev)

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
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: these packages are missing: ${missing[*]}" >&2
  echo "setup: install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
