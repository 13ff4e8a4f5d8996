#!/usr/bin/env bash
# Benchmarks: the solver alone (Google Benchmark, cell updates per second,
# the full-table recurrence beside the fast passes) and whole runs of the
# program against floor programs that only read stdin and write one line,
# on the largest problem and on a problem of 32767 gap and 32767 pair lines.
#   floor      a plain C program, 64 KiB reads, dynamically linked
#   floor256   the same with 256-byte reads, as the program must read
#   floor-static  64 KiB reads, linked static-pie like the program
# Whole runs are timed by hyperfine and, side by side in one loop, by
# spawn_timer; instructions of a whole run are counted by callgrind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
"$root/scripts/ensure-packages.sh" "$root/scripts/bench-packages.txt"
runs="${RUNS:-300}"
out="$root/build-bench/work"
mkdir -p "$out"

(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench)
align="$root/build-bench/align"
python3 "$root/bench/make_inputs.py" "$out"
cc -O2 -o "$out/floor" "$root/bench/floor.c"
cc -O2 -DFLOOR_BLOCK=256 -o "$out/floor256" "$root/bench/floor.c"
cc -O2 -static-pie -o "$out/floor-static" "$root/bench/floor.c"
cc -O2 -o "$out/spawn_timer" "$root/bench/spawn_timer.c"

echo "== solver alone, largest problem (1023 x 1023 cells)"
"$root/build-bench/bench/solver_bench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  2>/dev/null | grep -E 'median'

for input in largest many-lines; do
  echo "== whole runs on $input.txt: hyperfine medians (shell start-up subtracted)"
  (cd "$out" && hyperfine --warmup 30 --runs "$runs" --export-json "$out/$input.json" \
     "./floor < $input.txt" "./floor256 < $input.txt" "./floor-static < $input.txt" \
     "$align < $input.txt" >/dev/null 2>&1)
  python3 - "$out/$input.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
floor = results[0]["median"]
for r in results:
    print("  %-50s %7.0f us  %.2f x floor" % (r["command"], r["median"] * 1e6, r["median"] / floor))
PY
  echo "== whole runs on $input.txt: side by side, medians of $runs rounds"
  (cd "$out" && ./spawn_timer "$runs" "$input.txt" ./floor ./floor256 ./floor-static "$align")
done

echo "== instructions of a whole run (callgrind)"
for input in largest many-lines; do
  for prog in "$out/floor" "$align"; do
    n=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" < "$out/$input.txt" 2>&1 >/dev/null \
        | sed -n 's/.*Collected : //p')
    echo "  $input.txt  $(basename "$prog"): $n"
  done
done
