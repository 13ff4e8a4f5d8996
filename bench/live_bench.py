#!/usr/bin/env python3
"""The live page in headless Chromium: the time a keystroke takes to be
redrawn (the edit's input event, the module's reading and solving, the
page drawn again and laid out, all in the page's own clock) on the worked
example, on two strings of 200 (bench/make_inputs.py's typical-200) and on
the largest statement (two strings of 1023, every cost line), medians of
many; and the interior kernels' cell rates in Chromium (each WebAssembly
kernel forced by name on the largest problem, align-kernel-rates.wasm),
beside the native kernel's (solver_bench's forced kernel, where given).

usage: live_bench.py EXPLAINER --kernel-rates WASM [--solver-bench PROGRAM] [--native-kernel NAME]...
(EXPLAINER an align-explain with its live page; WASM from the wasm preset
with -DALIGN_BENCH=ON: cmake --preset wasm -B build-wasm-bench -DALIGN_BENCH=ON &&
cmake --build build-wasm-bench --target align-kernel-rates)"""
import argparse
import base64
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "explain"))
from explain_browser import browser  # noqa: E402

WORKED = "2\nA 3\nB 7\n1\nA C 40\nABCA\nCAB\n"

# One keystroke: a space typed at the statement's end, or taken away, and
# the time from the input event to the page laid out again.
KEYSTROKES = """const count = arguments[0];
const editor = document.getElementById("text");
const base = editor.value;
const times = [];
for (let k = 0; k < count; ++k) {
  editor.value = k % 2 === 0 ? base + " " : base;
  const started = performance.now();
  editor.dispatchEvent(new InputEvent("input", {inputType: "insertText", data: " "}));
  void document.body.offsetHeight;
  times.push(performance.now() - started);
}
editor.value = base;
editor.dispatchEvent(new Event("input"));
return {times: times, answer: window.alignLivePage.result.answer, rows: window.alignLivePage.view.rows};"""

RATES_PAGE = """<!DOCTYPE html><html><body><script>
const bytes = Uint8Array.from(atob("%s"), function (c) { return c.charCodeAt(0); });
window.rates = WebAssembly.instantiate(bytes, {align: {callSites: function () { return 0; }}}).then(function (made) {
  const e = made.instance.exports;
  e._initialize();
  const wanted = e.alignBenchSetUp();
  const cells = e.alignBenchCells();
  const memory = function () { return new Uint8Array(e.memory.buffer); };
  const results = [];
  for (let k = 0; k < e.alignBenchKernels(); ++k) {
    let name = "";
    for (let at = e.alignBenchKernelName(k); memory()[at] !== 0; ++at) name += String.fromCharCode(memory()[at]);
    if (e.alignBenchFill(k, 2) !== wanted) { results.push({name: name, wrong: true}); continue; }
    const rates = [];
    for (let sample = 0; sample < 7; ++sample) {
      let repeats = 8;
      let took = 0;
      for (;;) {
        const started = performance.now();
        e.alignBenchFill(k, repeats);
        took = performance.now() - started;
        if (took > 300) break;
        repeats *= 2;
      }
      rates.push(repeats * cells / (took / 1000));
    }
    results.push({name: name, rates: rates});
  }
  return results;
});
</script></body></html>"""


def median_ms(values):
    return statistics.median(values)


def keystrokes(driver, explainer, folder):
    subprocess.run([sys.executable, os.path.join(HERE, "make_inputs.py"), folder], check=True)
    cases = [("the worked example", WORKED.encode(), 200), ("two strings of 200", None, 100),
             ("the largest (1023 x 1023)", None, 30)]
    files = {"two strings of 200": "typical-200.txt", "the largest (1023 x 1023)": "largest.txt"}
    for name, data, count in cases:
        if data is None:
            with open(os.path.join(folder, files[name]), "rb") as f:
                data = f.read()
        page = os.path.join(folder, "live.html")
        with open(page, "wb") as f:
            subprocess.run([explainer, "--live"], input=data, stdout=f, check=True)
        driver.get("file://" + page)
        driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                    "window.alignExplainReady.then(function () { done(null); });")
        driver.execute_script(KEYSTROKES, 10)  # warm
        got = driver.execute_script(KEYSTROKES, count)
        times = got["times"]
        print("keystroke, %s (answer %s, %d rows): median %.2f ms, min %.2f, max %.2f, of %d"
              % (name, got["answer"], got["rows"], median_ms(times), min(times), max(times), len(times)))


def kernel_rates(driver, wasm, folder):
    with open(wasm, "rb") as f:
        page = RATES_PAGE % base64.b64encode(f.read()).decode()
    path = os.path.join(folder, "rates.html")
    with open(path, "w") as f:
        f.write(page)
    driver.get("file://" + path)
    driver.set_script_timeout(300)
    results = driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                          "window.rates.then(done, function (e) { done(String(e)); });")
    if isinstance(results, str):
        sys.exit("live_bench: the kernels' module failed: " + results)
    for result in results:
        if result.get("wrong"):
            print("Chromium, kernel %s: WRONG ANSWER" % result["name"])
            continue
        rates = result["rates"]
        print("Chromium, kernel %s: median %.0f M cells/s (min %.0f, max %.0f, of %d)"
              % (result["name"], statistics.median(rates) / 1e6, min(rates) / 1e6, max(rates) / 1e6, len(rates)))


def native_rate(solver_bench, kernel):
    p = subprocess.run([solver_bench, "--benchmark_filter=fastPasses/%s/.*chosen" % kernel,
                        "--benchmark_repetitions=7", "--benchmark_format=json"], stdout=subprocess.PIPE, check=True)
    runs = [b for b in json.loads(p.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs:
        print("native, kernel %s: not run (%s)" % (kernel, "not on this processor"))
        return
    rates = [b["items_per_second"] for b in runs if "error_occurred" not in b]
    name = re.sub(r"/repeats:\d+$", "", runs[0]["name"])
    print("native, %s: median %.0f M cells/s (min %.0f, max %.0f, of %d)"
          % (name, statistics.median(rates) / 1e6, min(rates) / 1e6, max(rates) / 1e6, len(rates)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("explainer")
    ap.add_argument("--kernel-rates", required=True)
    ap.add_argument("--solver-bench")
    ap.add_argument("--native-kernel", action="append", help="a native kernel to time (avx2 unless given)")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            print("Chromium %s, headless" % driver.capabilities.get("browserVersion", "?"))
            keystrokes(driver, os.path.abspath(args.explainer), folder)
            kernel_rates(driver, args.kernel_rates, folder)
        finally:
            driver.quit()
    if args.solver_bench:
        for kernel in args.native_kernel or ["avx2"]:
            native_rate(args.solver_bench, kernel)
    return 0


if __name__ == "__main__":
    sys.exit(main())
