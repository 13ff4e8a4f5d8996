#!/usr/bin/env bash
# Builds the program at build/align (the release preset: Release, with
# debug information).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release
