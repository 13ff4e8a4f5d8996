#!/usr/bin/env python3
"""align-explain's live page in headless Chromium (through chromedriver):
the page align-explain --live writes, opened from a file:// address with
the network off. Typing the worked example into its editor shows 57; a
statement that fails at line 4, column 3 marks that place in the text
with the reason; the largest statement (two 1023-symbol strings, every
cost line), opened as a file, draws its heat map with the path of
align-explain --json; statements of 100 MB opened as files or pasted give
align's answer or failure while the page keeps running (its timer never
waits a second) and says what it does; and random statements of the differential
test, called through alignExplain in one page in batches, agree with align
(output bytes with the report's addresses masked, status and code) and
with align-explain (the failure's place). The editor's picture on the
failing statement is kept in the output folder (the README's,
doc/align-explain-live.png).

usage: live_browser.py EXPLAINER --align PROGRAM --make-inputs bench/make_inputs.py --out FOLDER
                       [--count N] [--seed S]
Chromium and chromedriver as explain_browser.py finds them."""
import argparse
import base64
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "e2e"), os.path.join(HERE, "..", "..", "tools")]
import align_report  # noqa: E402
import differential  # noqa: E402
from explain_browser import READ_BACK, browser  # noqa: E402
from explain_cases import Checker  # noqa: E402

WORKED = "2\nA 3\nB 7\n1\nA C 40\nABCA\nCAB\n"
# Line 4 is the third gap line, whose cost (column 3) is no number.
FAILS_AT_4_3 = "3\nA 3\nB 7\nC x\n1\nA C 40\nABCA\nCAB\n"
ADDRESS = re.compile(rb"\$[0-9A-F]{8}")
MEGABYTES_100 = 100 * 1000 * 1000

READY = """const done = arguments[arguments.length - 1];
window.alignExplainReady.then(function () { done(null); }, function (e) { done(String(e)); });"""

# The live page's view in the static page's name, for READ_BACK.
LIVE_READ_BACK = READ_BACK.replace(
    "const view = window.alignExplain;", "const view = window.alignLivePage.view;")

MARKED = """const mark = document.querySelector("#backdrop mark");
const box = mark ? mark.getBoundingClientRect() : null;
const editor = document.getElementById("text").getBoundingClientRect();
return {where: document.getElementById("where").textContent,
        before: mark ? mark.previousSibling.textContent.length : -1, marked: mark ? mark.textContent : null,
        inside: box !== null && box.width > 0 && box.height > 0 && box.left >= editor.left &&
                box.bottom <= editor.bottom,
        failedLine: Array.from(document.querySelectorAll("#statement .line.failed .where"))
                    .map(function (n) { return n.textContent; }),
        failure: (document.querySelector("#picture .failure") || {}).textContent};"""

BATCH = """const results = [];
for (const text of arguments[0]) {
  const bytes = Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); });
  const r = window.alignExplain(bytes);
  results.push([btoa(r.output), r.status, r.code, r.answer, r.line, r.column, r.offset, JSON.stringify(r.lines)]);
}
return results;"""

# Opens a file in the page and watches it: a timer every 20 ms notes the
# longest wait between its ticks and what the page says, until the run
# gives its result.
OPEN_AND_WATCH = """const done = arguments[arguments.length - 1];
const watch = {longest: 0, said: new Set(), started: performance.now()};
let last = performance.now();
const timer = setInterval(function () {
  const now = performance.now();
  watch.longest = Math.max(watch.longest, now - last);
  last = now;
  watch.said.add(document.getElementById("doing").textContent);
  const page = window.alignLivePage;
  if (!page.busy && page.result !== window.watchedBefore && now - watch.started > 100) {
    clearInterval(timer);
    done({longest: watch.longest, said: Array.from(watch.said), status: page.result.status,
          answer: page.result.answer, code: page.result.code, output: page.result.output,
          line: page.result.line, column: page.result.column, where: document.getElementById("where").textContent,
          placeholder: document.getElementById("text").placeholder, ms: now - watch.started});
  }
}, 20);"""


# A statement of 100 MB pasted into the editor (as a paste event carries
# it), then watched as above.
PASTE_AND_WATCH = """const editor = document.getElementById("text");
editor.value = "";
editor.dispatchEvent(new Event("input"));
window.watchedBefore = window.alignLivePage.result;
setTimeout(function () {
  const pasted = new DataTransfer();
  pasted.setData("text/plain", " ".repeat(100 * 1000 * 1000) + "0\\n0\\nAB\\nBA\\n");
  editor.focus();
  editor.dispatchEvent(new ClipboardEvent("paste", {clipboardData: pasted, bubbles: true, cancelable: true}));
}, 0);
""" + OPEN_AND_WATCH


def open_page(driver, page):
    driver.get("file://" + os.path.abspath(page))
    error = driver.execute_async_script(READY)
    if error is not None:
        raise RuntimeError("the module did not start: " + error)


def typed(driver, text):
    """The editor emptied and the text typed into it, key by key."""
    editor = driver.find_element("id", "text")
    driver.execute_script("arguments[0].value = ''; arguments[0].dispatchEvent(new Event('input'));", editor)
    editor.send_keys(text)


def align_run(program, data):
    p = subprocess.run([program], input=data, stdout=subprocess.PIPE, timeout=60)
    return p.returncode, p.stdout


def check_typing(c, driver):
    typed(driver, WORKED)
    got = driver.execute_script("""return [document.getElementById("where").textContent,
        document.querySelector("#picture .answer").textContent, window.alignLivePage.result.answer,
        document.querySelectorAll("#statement .line").length];""")
    c.check(got == ["Answer 57", "Answer 57, exit status 0", 57, 7], "typing the worked example: %r" % got)


def check_not_one_byte(c, driver):
    """A character above U+00FF is no byte of a statement: said and marked."""
    typed(driver, "2\nA 3\n\u20ac 7\n")
    got = driver.execute_script(MARKED)
    c.check(got["where"] == "character 6 of the statement, U+20AC, is above U+00FF: not one byte; "
                           "the page reads the statement as Latin-1" and (got["before"], got["marked"]) == (6, "\u20ac"),
            "a character above U+00FF: %r" % got)


def check_marked(c, driver, out):
    typed(driver, FAILS_AT_4_3)
    got = driver.execute_script(MARKED)
    at = FAILS_AT_4_3.index("x")
    c.check(got["where"].startswith("line 4, column 3: run-time error 106, a count or a cost is not a valid number"),
            "the failure's reason: %r" % got["where"])
    c.check((got["before"], got["marked"], got["inside"]) == (at, "x", True),
            "the mark: %d characters before it (wanted %d), on %r, in the editor: %s"
            % (got["before"], at, got["marked"], got["inside"]))
    c.check(got["failedLine"] == ["line 4, offset 10, gap line 3"], "the failed line as read: %r" % got["failedLine"])
    c.check("line 4, column 3 (offset 12)" in (got["failure"] or ""), "the failure box: %r" % got["failure"])
    driver.save_screenshot(os.path.join(out, "live-failing.png"))
    # Mended, the mark goes and the answer comes.
    editor = driver.find_element("id", "text")
    driver.execute_script("""arguments[0].value = arguments[0].value.replace("C x", "C 9");
        arguments[0].dispatchEvent(new Event("input"));""", editor)
    got = driver.execute_script(MARKED)
    c.check(got["before"] == -1 and got["where"] == "Answer 29", "mended (C's gap cost 9): %r" % got)


def open_file(driver, path):
    driver.execute_script("window.watchedBefore = window.alignLivePage.result;")
    driver.find_element("id", "open").send_keys(os.path.abspath(path))


def check_largest(c, driver, explainer, folder):
    path = os.path.join(folder, "largest.txt")
    expected = json.loads(subprocess.run([explainer, "--json", path], stdout=subprocess.PIPE, timeout=120).stdout)
    open_file(driver, path)
    watched = driver.execute_async_script(OPEN_AND_WATCH)
    c.check(watched["status"] == 0 and watched["answer"] == expected["answer"],
            "largest: %r, align-explain %r" % ((watched["status"], watched["answer"]), expected["answer"]))
    got = driver.execute_script(LIVE_READ_BACK)
    c.check((got["rows"], got["columns"]) == (1024, 1024), "largest: table %r" % ((got["rows"], got["columns"]),))
    c.check((got["width"], got["height"]) == (1024 * got["scale"], 1024 * got["scale"]),
            "largest: canvas %dx%d" % (got["width"], got["height"]))
    c.check(got["path"] == [[s["row"], s["column"]] for s in expected["path"]], "largest: the path is not the JSON's")
    c.check(all(p == got["colour"] for p in got["pathPixels"]), "largest: a path cell not in the path's colour")
    c.check(got["off"] and all(p != got["colour"] for _, _, p in got["off"]),
            "largest: a cell off the path in the path's colour")


def check_large(c, driver, program, folder):
    """Statements of 100 MB opened as files: one align answers after 100 MB
    of blanks, one whose first string runs on past its 1023 symbols."""
    cases = {"blanks-100mb.txt": b" " * MEGABYTES_100 + b"0\n0\nAB\nBA\n",
             "string-100mb.txt": b"0\n0\n" + b"A" * MEGABYTES_100 + b"\nB\n"}
    for name, data in cases.items():
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        status, output = align_run(program, data)
        open_file(driver, path)
        got = driver.execute_async_script(OPEN_AND_WATCH)
        os.unlink(path)
        c.check(got["status"] == status and ADDRESS.sub(b"$", got["output"].encode("latin-1")) ==
                ADDRESS.sub(b"$", output), "%s: status %d %r, align's %d %r"
                % (name, got["status"], got["output"][:40], status, output[:40]))
        c.check(got["longest"] < 1000, "%s: the page stopped for %d ms" % (name, got["longest"]))
        c.check(any(said.startswith("reading 100,0") and "background" in said for said in got["said"]) and
                any(said.startswith("100,0") and "bytes read in" in said for said in got["said"]),
                "%s: what the page said: %r" % (name, got["said"]))
        c.check(got["placeholder"].startswith(name + ": 100,0"), "%s: the editor says %r" % (name, got["placeholder"]))
        print("%s: %s in %d ms, the page's longest wait %d ms" % (name, got["where"], got["ms"], got["longest"]))
    # Pasted: the same bytes as the blanks' file, held out of the editor.
    got = driver.execute_async_script(PASTE_AND_WATCH)
    status, output = align_run(program, cases["blanks-100mb.txt"])
    c.check((got["status"], got["output"].encode("latin-1")) == (status, output),
            "pasted: status %d %r, align's %d %r" % (got["status"], got["output"][:40], status, output[:40]))
    c.check(got["longest"] < 1000, "pasted: the page stopped for %d ms" % got["longest"])
    c.check(got["placeholder"].startswith("the pasted statement: 100,000,010 bytes"),
            "pasted: the editor says %r" % got["placeholder"])
    print("pasted: %s in %d ms, the page's longest wait %d ms" % (got["where"], got["ms"], got["longest"]))


def check_differential(c, driver, program, explainer, count, seed):
    rng = random.Random(seed)
    statements = [differential.statement(rng) for _ in range(count)]
    results = []
    for start in range(0, count, 250):
        batch = [base64.b64encode(s).decode() for s in statements[start:start + 250]]
        results += driver.execute_script(BATCH, batch)
    wrong = 0
    failures = 0
    for k, (data, (output, status, code, answer, line, column, offset, lines)) in \
            enumerate(zip(statements, results, strict=True)):
        output = base64.b64decode(output)
        align_status, align_output = align_run(program, data)
        report = align_report.parse(align_output)
        align_code = report.code if report is not None else 0
        why = []
        if (status, code) != (align_status, align_code) or ADDRESS.sub(b"$", output) != ADDRESS.sub(b"$", align_output):
            why.append("status %d code %d %r, align's %d %d %r" % (status, code, output[:60], align_status,
                                                                  align_code, align_output[:60]))
        if answer != (None if align_status else int(align_output)):
            why.append("answer %r" % answer)
        # align-explain's place on every failure, and its lines as read on
        # every tenth statement.
        if align_status != 0 or k % 10 == 0:
            failures += align_status != 0
            e = json.loads(subprocess.run([explainer, "--json"], input=data, stdout=subprocess.PIPE,
                                          timeout=60).stdout)
            f = e["failure"]
            place = (f["line"], f["column"], f["offset"]) if f is not None else (None, None, None)
            if (line, column, offset) != place:
                why.append("place %r, align-explain's %r" % ((line, column, offset), place))
            if json.loads(lines) != e["lines"]:
                why.append("the lines as read are not align-explain's")
        if why:
            wrong += 1
            if wrong <= 10:
                print("FAIL %r: %s" % (data[:200], "; ".join(why)))
    c.check(wrong == 0, "differential: %d of %d statements disagree" % (wrong, count))
    print("differential: %d statements (%d failing), %d disagree" % (count, failures, wrong))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("explainer")
    ap.add_argument("--align", required=True)
    ap.add_argument("--make-inputs", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--count", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=34)
    args = ap.parse_args()
    explainer = os.path.abspath(args.explainer)
    os.makedirs(args.out, exist_ok=True)
    subprocess.run([sys.executable, args.make_inputs, args.out], check=True, stdout=subprocess.DEVNULL)
    c = Checker()
    # The page with the worked example preloaded, as --live writes it.
    page = os.path.join(args.out, "live.html")
    with open(page, "wb") as f:
        made = subprocess.run([explainer, "--live"], input=WORKED.encode(), stdout=f, stderr=subprocess.PIPE,
                              timeout=60)
    if b"built without its live page" in made.stderr:
        print("skipped: " + made.stderr.decode().strip())
        return 77
    c.check(made.returncode == 0, "--live: status %d %r" % (made.returncode, made.stderr))
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            driver.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
            open_page(driver, page)
            got = driver.execute_script("""return [document.getElementById("text").value,
                document.getElementById("where").textContent, document.getElementById("subtitle").textContent,
                performance.getEntriesByType("resource").map(function (r) { return r.name; })];""")
            c.check(got[:3] == [WORKED, "Answer 57", "standard input, 28 bytes read"] and got[3] == [],
                    "offline, preloaded: %r" % got)
            check_typing(c, driver)
            check_marked(c, driver, args.out)
            check_not_one_byte(c, driver)
            check_largest(c, driver, explainer, args.out)
            check_large(c, driver, args.align, args.out)
            started = time.monotonic()
            check_differential(c, driver, args.align, explainer, args.count, args.seed)
            print("differential in %.1f s" % (time.monotonic() - started))
            logs = [entry for entry in driver.get_log("browser") if entry.get("level") == "SEVERE"]
            c.check(not logs, "the browser's errors: %r" % logs[:3])
        finally:
            driver.quit()
    print("%d failed" % c.failures)
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
