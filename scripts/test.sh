#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the
# Release build and in a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails when any test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"

run_suite() {  # build dir, cmake options...
  local dir="$root/$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DALIGN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
}

run_suite build -DCMAKE_BUILD_TYPE=Release
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DALIGN_SANITIZE=ON
