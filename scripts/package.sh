#!/usr/bin/env bash
# Makes the packages: the Debian packages of the Linux program (align and
# align-dbg, in build/packages/) and a ZIP of each Windows build (in
# build-win32/packages/ and build-win64/packages/). Installs what is missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
"$root/scripts/ensure-packages.sh" "$root/scripts/windows-packages.txt"
cd "$root"
cmake --preset release >/dev/null
cmake --build build
cpack --config build/CPackConfig.cmake >/dev/null
for preset in windows-i686 windows-x86_64; do
  cmake --workflow --preset "$preset" >/dev/null
done
cpack --config build-win32/CPackConfig.cmake >/dev/null
cpack --config build-win64/CPackConfig.cmake >/dev/null
ls -1 build/packages/*.deb build-win32/packages/*.zip build-win64/packages/*.zip
