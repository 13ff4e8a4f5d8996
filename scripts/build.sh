#!/usr/bin/env bash
# Builds the program at build/align (the release preset: Release, with
# debug information), after installing what building needs and is missing
# (scripts/build-packages.txt).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" "$root/scripts/build-packages.txt"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release
