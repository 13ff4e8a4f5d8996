#!/usr/bin/env bash
# Installs what is missing (scripts/build-packages.txt, packages.txt), then
# builds and runs every test three times: in the Release build with GCC, in
# a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, and in
# the Release build with clang (the release, sanitize and clang presets),
# each with align-explain's live page (its module built by the wasm preset
# inside each build: ALIGN_LIVE=ON, which fails where the toolchain is
# missing rather than leave the page out).
# ctest runs as many tests at once as the machine has cores, or
# CTEST_PARALLEL_LEVEL. Ends with a line saying what passed and failed in
# each build, and fails when any test failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" "$root/scripts/build-packages.txt" "$root/scripts/packages.txt"
cd "$root"

jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
summary=()
failed=0
for preset in release sanitize clang; do
  cmake --preset "$preset" -DALIGN_TESTS=ON -DALIGN_LIVE=ON >/dev/null
  cmake --build --preset "$preset"
  log="$(mktemp)"
  if ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"; then :; fi
  # ctest's own count line, and the names of the tests that failed.
  counts="$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)"
  names="$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' \
           | sed -E 's/^\s+[0-9]+ - ([^ ]+).*/\1/' | paste -sd ' ' - || true)"
  rm -f "$log"
  if [[ -z "$counts" ]]; then
    summary+=("$preset: ctest gave no count")
    failed=1
  elif [[ -n "$names" || ! "$counts" =~ ^100% ]]; then
    summary+=("$preset: ${counts#*, } (failed: ${names:-?})")
    failed=1
  else
    summary+=("$preset: all ${counts##* } passed")
  fi
done
line="$(printf '%s; ' "${summary[@]}")"
echo "tests: ${line%; }"
exit "$failed"
