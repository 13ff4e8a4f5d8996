#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) on the program's code, and cppcheck on
# all of the project's code; fails on any finding. Intended findings carry
# an inline suppression with its reason.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
echo "== clang-tidy"
ls runtime/*.cpp runtime/os/*.cpp solver/*.cpp \
  | xargs -P "$(nproc)" -n 1 clang-tidy -p build-check --quiet 2>/dev/null | tee build-check/tidy.log
if grep -qE 'warning:|error:' build-check/tidy.log; then
  echo "clang-tidy: findings above"
  exit 1
fi
echo "== cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --quiet \
  --error-exitcode=1 -I . -I tests/oracle runtime solver tests/oracle tests/fault_probe.cpp fuzz bench
echo "static checks: no findings"
