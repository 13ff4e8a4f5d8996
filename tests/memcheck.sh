#!/usr/bin/env bash
# Runs the program under valgrind's memcheck on a handful of inputs, the
# largest problem among them; fails on any error memcheck reports.
# usage: tests/memcheck.sh PROGRAM
set -euo pipefail
program="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_inputs.py" "$work"
printf '1\r\nA -5\r\n' > "$work/malformed.txt"
printf '0\n0\nAB\nab\n' > "$work/bad-symbol.txt"
printf '0\n0\nABC' > "$work/no-line-end.txt"
failed=0
for input in "$root/examples/worked-example.txt" "$work/largest.txt" "$work/many-lines.txt" \
             "$work/malformed.txt" "$work/bad-symbol.txt" "$work/no-line-end.txt"; do
  if valgrind --tool=memcheck --error-exitcode=99 --quiet --suppressions="$root/tests/static-glibc.supp" "$program" < "$input" > /dev/null 2> "$work/log"; then
    status=0
  else
    status=$?
  fi
  if [[ $status -eq 99 ]] || grep -q 'ERROR SUMMARY: [1-9]' "$work/log"; then
    echo "memcheck errors on $(basename "$input"):"
    head -n 40 "$work/log"
    failed=$((failed + 1))
  fi
done
echo "memcheck: $failed of 6 inputs with errors"
[[ $failed -eq 0 ]]
