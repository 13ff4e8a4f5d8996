#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) on the program's code, and cppcheck on
# all of the project's code; fails on any finding. Intended findings carry
# an inline suppression with its reason.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset check >/dev/null
echo "== clang-tidy"
ls runtime/*.cpp runtime/os/posix.cpp runtime/os/linux_elf.cpp runtime/os/memory_builtins.cpp \
  runtime/os/linux_bare/*.cpp tests/scripted_backend/*.cpp $(find solver -name '*.cpp') explain/*.cpp json/*.cpp lib/*.cpp batch/*.cpp \
  | xargs -P "$(nproc)" -n 1 clang-tidy -p build-check --quiet 2>/dev/null | tee build-check/tidy.log
# The Win32 backend, as the 64-bit mingw-w64 compiler would see it: its C++
# library and Windows headers, with clang's own intrinsics.
if command -v x86_64-w64-mingw32-g++-win32 >/dev/null; then
  mingw_includes=()
  while read -r dir; do
    mingw_includes+=(-isystem "$dir")
  done < <(x86_64-w64-mingw32-g++-win32 -E -x c++ - -v < /dev/null 2>&1 \
           | sed -n '/#include <...> search starts here:/,/End of search list./p' \
           | grep '^ ' | sed 's/^ *//' | grep -vE '/include(-fixed)?$')
  clang-tidy --quiet runtime/os/win32.cpp runtime/os/win32_entry.cpp -- --target=x86_64-w64-mingw32 -std=c++20 -Iruntime/os \
    -DALIGN_IMAGE_BASE=0x400000 -nostdinc++ "${mingw_includes[@]}" \
    -isystem /usr/x86_64-w64-mingw32/include 2>/dev/null | tee -a build-check/tidy.log
fi
if grep -qE 'warning:|error:' build-check/tidy.log; then
  echo "clang-tidy: findings above"
  exit 1
fi
echo "== cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --quiet \
  --error-exitcode=1 -I . -I include -I runtime/include -I runtime/os -I solver/include -I solver -I json/include -I tests/oracle -I tests/scripted_backend \
  runtime solver explain json lib batch python tests/oracle tests/scripted_backend tests/library/api_runner.c tests/fault_probe.cpp fuzz bench
echo "static checks: no findings"
