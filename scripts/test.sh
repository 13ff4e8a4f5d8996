#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the
# Release build and in a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (the release and sanitize presets). Fails when
# any test fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
cd "$root"

for preset in release sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
