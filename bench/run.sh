#!/usr/bin/env bash
# Benchmarks: the solver alone (Google Benchmark, cell updates per second,
# the full-table recurrence beside each interior kernel under each profile
# policy), the problem reader alone on many lines (reader_bench, under each
# line scanner, from a file and from a pipe) and whole runs of the program
# against floor programs that only read stdin and write one line, on
# typical and extreme inputs: an empty input, the worked example, two
# strings of 50 and of 200 symbols with a few cost lines, the largest
# problem and a problem of 32767 gap and 32767 pair lines (from a file and
# from a pipe); and the library against one process a statement: through
# the C API and from Python (in one thread, then from threads at once), and
# align-batch on all cores against one process a statement on each core,
# over 100,000 files of the worked example (made once, in
# build-bench/work/batch/).
#   floor-pie        no C library: its own entry point, raw system calls, 64 KiB
#                    reads; a static position-independent executable, as the
#                    program is (the floor the ratios are to)
#   floor-pie256     the same with 256-byte reads, as the program reads a pipe
#                    (the floor of the runs from a pipe)
#   floor-nolibc     floor-pie linked at a fixed address (not position-independent)
#   floor            a plain C program, 64 KiB reads, dynamically linked
#   floor-static     the plain C program linked static-pie
#   align            the program (on Linux: without the C library)
#   align_avx2       the same as on a processor with AVX2 but not AVX-512
#   align_libc       the same program on the C library's backend
# Whole runs are timed side by side in one loop by spawn_timer (medians of
# ROUNDS rounds, 60 unless set, the order turning each round, and the
# median of each program's ratios to the floor's run of the same round);
# page faults are those of the median of 11 runs each by count, each
# named by where it lands (bench/fault_map.py: the section and the symbol,
# or the stack), with the whole map of the program's run; instructions of a whole run are counted by
# callgrind, with what the two table passes take apart (valgrind runs no
# AVX-512, so these are the AVX2 path's); resident memory is the largest of
# one run. HYPERFINE=1 adds hyperfine's medians. It starts with the
# processor (vendor, family, model), the features the choice reads and the
# kernel and line scanner chosen, which the figures are of.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
"$root/scripts/ensure-packages.sh" "$root/scripts/bench-packages.txt"
rounds="${ROUNDS:-60}"
out="$root/build-bench/work"
mkdir -p "$out"

(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench)
# Every program timed is run from a copy made here, the floors too: a file
# as the linker wrote it starts about 3 us slower than a copy of it (its
# pages lie differently in the page cache), which would tilt the ratios.
mkdir -p "$out/programs"
cp "$root/build-bench/align" "$root/build-bench/bench/align_avx2" "$root/build-bench/align_libc" "$out/programs/"
align="$out/programs/align"
align_avx2="$out/programs/align_avx2"
align_libc="$out/programs/align_libc"
python3 "$root/bench/make_inputs.py" "$out"
: > "$out/empty.txt"
cp "$root/examples/worked-example.txt" "$out/worked-example.txt"
cc -O2 -nostdlib -static-pie -fpie -o "$out/floor-pie" "$root/bench/floor_nolibc.c"
cc -O2 -nostdlib -static-pie -fpie -DFLOOR_BLOCK=256 -o "$out/floor-pie256" "$root/bench/floor_nolibc.c"
cc -O2 -nostdlib -static -fno-pie -no-pie -o "$out/floor-nolibc" "$root/bench/floor_nolibc.c"
cc -O2 -o "$out/floor" "$root/bench/floor.c"
cc -O2 -static-pie -o "$out/floor-static" "$root/bench/floor.c"
cc -O2 -o "$out/spawn_timer" "$root/bench/spawn_timer.c"
for floor in floor-pie floor-pie256 floor-nolibc floor floor-static; do
  cp "$out/$floor" "$out/$floor.copy" && mv "$out/$floor.copy" "$out/$floor"
done
inputs=(empty worked-example typical-50 typical-200 largest many-lines)

echo "== the processor and the choices made on it"
"$root/build-bench/processor_report" | sed 's/^/  /'
grep -m1 '^model name' /proc/cpuinfo | sed 's/^model name[[:space:]]*:/  model name:/' || true
echo "  cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== solver alone, largest problem (1023 x 1023 cells)"
"$root/build-bench/bench/solver_bench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  2>/dev/null | grep -E 'median'

echo "== problem reader alone, 32767 gap + 32767 pair lines, in process: the automatic choice, then each scanner"
"$root/build-bench/bench/reader_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  2>/dev/null | grep -E 'median'

cd "$out"
for input in "${inputs[@]/%/.txt}"; do
  echo "== whole runs on $input: side by side, medians of $rounds rounds, ratios to floor-pie"
  ./spawn_timer "$rounds" "$input" ./floor-pie ./floor-nolibc ./floor ./floor-static "$align" "$align_avx2" \
    "$align_libc"
done
echo "== whole runs on many-lines.txt from a pipe: medians of $rounds rounds, ratios to floor-pie256"
./spawn_timer "$rounds" pipe:many-lines.txt ./floor-pie256 ./floor-pie "$align" "$align_avx2" "$align_libc"

if [[ "${HYPERFINE:-0}" == 1 ]]; then
  for input in largest many-lines; do
    echo "== whole runs on $input.txt: hyperfine (shell start-up subtracted)"
    hyperfine --warmup 30 --runs "$rounds" "./floor-pie < $input.txt" "$align < $input.txt" \
      "$align_libc < $input.txt" 2>/dev/null | grep -E 'Time|^Bench'
  done
fi

echo "== page faults of a whole run (the median of 11 by count), each by where it lands (bench/fault_map.py)"
if perf stat -e page-faults true >/dev/null 2>&1; then
  for input in "${inputs[@]}"; do
    echo "  $input.txt"
    for prog in ./floor-pie "$align" "$align_avx2"; do
      printf '    %-12s %s\n' "$(basename "$prog")" "$(python3 "$root/bench/fault_map.py" --summary "$prog" "$input.txt")"
    done
    python3 "$root/bench/fault_map.py" "$align" "$input.txt" | sed 's/^/    /'
  done
else
  echo "  (perf cannot count page faults here)"
fi

echo "== instructions of a whole run (callgrind); beside it, all but fillBorder and fillInterior"
collected() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}
for input in "${inputs[@]}"; do
  for prog in "$out/floor-pie" "$align" "$align_avx2" "$align_libc"; do
    total=$(collected "$prog" < "$input.txt")
    passes=$(collected --toggle-collect='align::fillBorder()' --toggle-collect='align::fillInterior()' "$prog" \
             < "$input.txt")
    printf '  %-20s %-14s %12d instructions, %12d outside the table passes\n' \
      "$input.txt" "$(basename "$prog")" "$total" "$((total - passes))"
  done
done

echo "== the library against one process a statement, side by side in each of 9 rounds"
library_bench="$root/build-bench/bench/library_bench"
for input in worked-example typical-200 largest many-lines; do
  "$library_bench" api "$align" "$input.txt" 9
done
python="$(sed -n 's/^ALIGN_PYTHON_EXECUTABLE:[A-Z]*=//p' "$root/build-bench/CMakeCache.txt")"
PYTHONPATH="$root/build-bench/python" "$python" "$root/bench/library_bench.py" "$library_bench" "$align" 9 \
  worked-example.txt largest.txt
if [[ ! -f batch/list.txt ]]; then
  mkdir -p batch
  python3 -c "
import shutil
names = ['$out/batch/s%06d.txt' % k for k in range(100000)]
for name in names:
    shutil.copyfile('worked-example.txt', name)
open('batch/list.txt', 'w').write(''.join(n + '\\n' for n in names))"
fi
"$library_bench" batch "$align" "$root/build-bench/batch/align-batch" batch/list.txt 5

echo "== resident memory of one run on largest.txt (largest, KiB)"
for prog in "$out/floor-pie" "$align" "$align_avx2" "$align_libc"; do
  /usr/bin/time -f "  $(basename "$prog"): %M KiB" "$prog" < largest.txt >/dev/null
done
