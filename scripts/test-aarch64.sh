#!/usr/bin/env bash
# Installs what is missing (scripts/aarch64-packages.txt: the cross
# compiler and qemu), cross-builds for aarch64 Linux, where the portable row
# kernel (NEON) is the one chosen, and runs the end-to-end suite under
# qemu's user-mode emulation on both backends (bare, the program; libc).
# Fails when a case fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" "$root/scripts/build-packages.txt" "$root/scripts/packages.txt" \
  "$root/scripts/aarch64-packages.txt"
cd "$root"
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64
status=0
for backend in bare libc; do
  suffix=""
  [[ $backend == libc ]] && suffix="_libc"
  echo "== end-to-end, aarch64 under qemu, $backend backend"
  python3 tests/e2e/run_e2e.py "build-aarch64/align$suffix" --probe "build-aarch64/tests/fault_probe$suffix" \
    --platform aarch64 --backend "$backend" --launcher "qemu-aarch64-static -L /usr/aarch64-linux-gnu" \
    --addr2line aarch64-linux-gnu-addr2line || status=1
done
echo "== random statements against the model, aarch64 under qemu"
python3 tests/e2e/differential.py build-aarch64/align --launcher qemu-aarch64-static --count 500 || status=1
exit $status
