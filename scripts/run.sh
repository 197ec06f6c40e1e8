#!/usr/bin/env bash
# Starts the quiz program from the distribution folder in this terminal.
set -euo pipefail
dist=$(cd "$1" && pwd)
cd "$dist"
exec "$dist/veltrix"
