#!/usr/bin/env bash
# Installs what is missing (scripts/windows-build-packages.txt: mingw-w64;
# windows-packages.txt: Wine), builds the 32-bit and 64-bit Windows console
# programs with mingw-w64, checks that each imports kernel32.dll alone (no
# C runtime DLL), and runs the end-to-end suite on each under Wine, in a
# Wine prefix of its own in a temporary folder. Fails when a check or a
# case fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" "$root/scripts/build-packages.txt" "$root/scripts/packages.txt" \
  "$root/scripts/windows-build-packages.txt" "$root/scripts/windows-packages.txt"
cd "$root"

WINEPREFIX="$(mktemp -d)"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot --init >/dev/null 2>&1 || true

status=0
for target in i686:win32 x86_64:win64; do
  arch="${target%%:*}"
  platform="${target##*:}"
  cmake --preset "windows-$arch" >/dev/null
  cmake --build --preset "windows-$arch"
  echo "== imports of build-$platform/align.exe"
  imports="$("$arch-w64-mingw32-objdump" -p "build-$platform/align.exe" | sed -n 's/^\s*DLL Name: //p')"
  echo "$imports"
  if [[ "$imports" != "KERNEL32.dll" ]]; then
    echo "FAIL: align.exe must import kernel32.dll alone"
    status=1
  fi
  echo "== end-to-end, Windows $arch under Wine"
  python3 tests/e2e/run_e2e.py "build-$platform/align.exe" --probe "build-$platform/tests/fault_probe.exe" \
    --platform "$platform" --launcher wine --addr2line "$arch-w64-mingw32-addr2line" || status=1
  # align-explain on every fifth: with its C runtime it takes half a second
  # a run under Wine (it runs on every statement on Linux).
  echo "== random statements against the model, align-explain beside, Windows $arch under Wine"
  python3 tests/e2e/differential.py "build-$platform/align.exe" --launcher wine --count 200 \
    --explain "build-$platform/explain/align-explain.exe" --explain-every 5 || status=1
  echo "== align-explain's statements and the worked example's table, Windows $arch under Wine"
  python3 tests/explain/explain_cases.py "build-$platform/explain/align-explain.exe" --launcher wine \
    --align "build-$platform/align.exe" --manual doc/align-explain.1.in || status=1
  echo "== the report decoder on a report under Wine, and the ZIP, Windows $arch"
  python3 tests/install/install_test.py windows "build-$platform" || status=1
done
exit $status
