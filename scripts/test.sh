#!/usr/bin/env bash
# Installs what is missing (scripts/build-packages.txt, packages.txt), then
# builds and runs every test three times: in the Release build with GCC, in
# a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, and in
# the Release build with clang (the release, sanitize and clang presets).
# Fails when any test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" "$root/scripts/build-packages.txt" "$root/scripts/packages.txt"
cd "$root"

for preset in release sanitize clang; do
  cmake --preset "$preset" -DALIGN_TESTS=ON >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
