#!/usr/bin/env bash
# Benchmarks: the solver alone (Google Benchmark, cell updates per second,
# the full-table recurrence beside the fast passes) and whole runs of the
# program against floor programs that only read stdin and write one line,
# on an empty input, the largest problem and a problem of 32767 gap and
# 32767 pair lines (from a file and from a pipe).
#   floor-nolibc     no C library: its own entry point, raw system calls, 64 KiB reads
#   floor-nolibc256  the same with 256-byte reads, as the program reads a pipe
#   floor            a plain C program, 64 KiB reads, dynamically linked
#   floor-static     the plain C program linked static-pie
#   align            the program (on Linux: without the C library)
#   align_libc       the same program on the C library's backend
# Whole runs are timed side by side in one loop by spawn_timer (medians of
# ROUNDS paired rounds, 60 unless set); instructions of a whole run are
# counted by callgrind, with what the two table passes take apart; resident
# memory is the largest of one run. HYPERFINE=1 adds hyperfine's medians.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
"$root/scripts/ensure-packages.sh" "$root/scripts/bench-packages.txt"
rounds="${ROUNDS:-60}"
out="$root/build-bench/work"
mkdir -p "$out"

(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench)
align="$root/build-bench/align"
align_libc="$root/build-bench/align_libc"
python3 "$root/bench/make_inputs.py" "$out"
: > "$out/empty.txt"
cc -O2 -nostdlib -static -fno-pie -no-pie -o "$out/floor-nolibc" "$root/bench/floor_nolibc.c"
cc -O2 -nostdlib -static -fno-pie -no-pie -DFLOOR_BLOCK=256 -o "$out/floor-nolibc256" "$root/bench/floor_nolibc.c"
cc -O2 -o "$out/floor" "$root/bench/floor.c"
cc -O2 -static-pie -o "$out/floor-static" "$root/bench/floor.c"
cc -O2 -o "$out/spawn_timer" "$root/bench/spawn_timer.c"

echo "== solver alone, largest problem (1023 x 1023 cells)"
"$root/build-bench/bench/solver_bench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  2>/dev/null | grep -E 'median'

cd "$out"
for input in empty.txt largest.txt many-lines.txt pipe:many-lines.txt; do
  echo "== whole runs on $input: side by side, medians of $rounds rounds"
  ./spawn_timer "$rounds" "$input" ./floor-nolibc ./floor-nolibc256 ./floor ./floor-static "$align" "$align_libc"
done

if [[ "${HYPERFINE:-0}" == 1 ]]; then
  for input in largest many-lines; do
    echo "== whole runs on $input.txt: hyperfine (shell start-up subtracted)"
    hyperfine --warmup 30 --runs "$rounds" "./floor-nolibc < $input.txt" "$align < $input.txt" \
      "$align_libc < $input.txt" 2>/dev/null | grep -E 'Time|^Bench'
  done
fi

echo "== instructions of a whole run (callgrind); beside it, all but fillBorder and fillInterior"
collected() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}
for input in empty largest many-lines; do
  for prog in "$out/floor-nolibc" "$align" "$align_libc"; do
    total=$(collected "$prog" < "$input.txt")
    passes=$(collected --toggle-collect='align::fillBorder()' --toggle-collect='align::fillInterior()' "$prog" \
             < "$input.txt")
    printf '  %-16s %-14s %12d instructions, %12d outside the table passes\n' \
      "$input.txt" "$(basename "$prog")" "$total" "$((total - passes))"
  done
done

echo "== resident memory of one run on largest.txt (largest, KiB)"
for prog in "$out/floor-nolibc" "$align" "$align_libc"; do
  /usr/bin/time -f "  $(basename "$prog"): %M KiB" "$prog" < largest.txt >/dev/null
done
