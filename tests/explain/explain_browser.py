#!/usr/bin/env python3
"""align-explain's HTML page in a real browser: headless Chromium (through
chromedriver) loads the page of the worked example and of the largest
statement (two 1023-symbol strings, every cost line), and the test reads
back from the page the canvas's size and the path's cells, compares them
with the JSON output, checks that every path cell is drawn in the path's
colour and cells off the path are not, zooms, points at a cell, and keeps
a screenshot of each page in the output folder; the page's words for
the path and the cells are the text's; the page of a statement that
fails names the failure.

usage: explain_browser.py EXPLAINER --make-inputs bench/make_inputs.py --out FOLDER
Chromium and chromedriver are found on PATH, or named by the environment
variables ALIGN_CHROMIUM and ALIGN_CHROMEDRIVER."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from explain_cases import WORKED, Checker  # noqa: E402


def browser(profile):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        sys.exit("explain_browser: python3-selenium is missing (scripts/packages.txt lists it)")
    chromium = os.environ.get("ALIGN_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    driver = os.environ.get("ALIGN_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium or not driver:
        sys.exit("explain_browser: chromium or chromedriver not found (packages chromium, chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for arg in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                "--window-size=1400,1100"]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root in its sandbox
    return webdriver.Chrome(service=Service(executable_path=driver), options=options)


READ_BACK = """
const view = window.alignExplain;
const context = view.canvas.getContext("2d");
function pixel(row, column) {
  return Array.from(context.getImageData(view.origin + column * view.scale, view.origin + row * view.scale, 1, 1)
                    .data.slice(0, 3));
}
// Dark pixels (a symbol's ink) in a header's cell: row 1's, column 1's.
function ink(x, y) {
  const data = context.getImageData(x, y, view.scale, view.scale).data;
  let dark = 0;
  for (let k = 0; k < data.length; k += 4) if (data[k] + data[k + 1] + data[k + 2] < 200) ++dark;
  return dark;
}
const onPath = new Set(view.path.map(function (c) { return c[0] + "," + c[1]; }));
const off = [];
for (let i = 0; i < view.rows && off.length < 200; i += Math.max(1, Math.floor(view.rows / 20))) {
  for (let j = 0; j < view.columns && off.length < 200; j += Math.max(1, Math.floor(view.columns / 20))) {
    if (!onPath.has(i + "," + j)) off.push([i, j, pixel(i, j)]);
  }
}
return {rows: view.rows, columns: view.columns, scale: view.scale, origin: view.origin, width: view.canvas.width,
        height: view.canvas.height, path: view.path, colour: view.pathColour,
        pathPixels: view.path.map(function (c) { return pixel(c[0], c[1]); }), off: off,
        headerInk: view.origin > 0 ? [ink(0, view.origin + view.scale), ink(view.origin + view.scale, 0)] : []};
"""


PATH_LIST = """return Array.from(document.querySelectorAll("#picture ul li")).map(function (li) {
  return li.textContent; });"""


def text_path(explainer, folder, name):
    """The text's path: its first cell's words and each later step's (the
    whole table) or run's, from align-explain's text output."""
    text = subprocess.run([explainer, name + ".txt"], cwd=folder, stdout=subprocess.PIPE, timeout=120).stdout.decode()
    first = re.search(r"^  D\[\d+\]\[\d+\] += \d+:? +(.*)$", text, re.M).group(1)
    steps = {(int(i), int(j)): words for i, j, words in
             re.findall(r"^  D\[(\d+)\]\[(\d+)\] += \d+ +\d+ \+ \d+: (.*)$", text, re.M)}
    runs = re.findall(r"^  (.* to D\[\d+\]\[\d+\]): \d+ \+ \d+ = \d+$", text, re.M)
    return first, steps, runs


def check_path_words(c, driver, expected, text, name):
    """The page's path list in the text's words: its first cell's, and its
    runs' where the text shows the path in runs (the page's own part is
    the sum)."""
    first, _, runs = text
    items = driver.execute_script(PATH_LIST)
    head = expected["path"][0]
    c.check(items[:1] == ["D[%d][%d] = %d: %s" % (head["row"], head["column"], head["value"], first)],
            "%s: the path's first cell %r, the text's %r" % (name, items[:1], first))
    c.check(len(items) == len(expected["runs"]) + 1, "%s: %d runs listed" % (name, len(items) - 1))
    if runs:
        c.check([item.split(": +")[0] for item in items[1:]] == runs,
                "%s: the path's runs %r, the text's %r" % (name, items[1:4], runs[:3]))


def check_page(c, driver, page, expected, name):
    driver.get("file://" + os.path.abspath(page))
    got = driver.execute_script(READ_BACK)
    rows = len(expected["first"]) + 1
    columns = len(expected["second"]) + 1
    c.check((got["rows"], got["columns"]) == (rows, columns), "%s: table %r" % (name, (got["rows"], got["columns"])))
    # From 12 px a cell the canvas has a header band of one cell, the
    # strings' symbols in it.
    headed = got["scale"] >= 12
    c.check(got["origin"] == (got["scale"] if headed else 0), "%s: headers at %d px a cell" % (name, got["scale"]))
    c.check(got["scale"] >= 1 and (got["width"], got["height"]) ==
            (columns * got["scale"] + got["origin"], rows * got["scale"] + got["origin"]),
            "%s: canvas %dx%d at %d px a cell" % (name, got["width"], got["height"], got["scale"]))
    c.check(not headed or all(ink > 0 for ink in got["headerInk"]),
            "%s: no symbol in the headers of row 1 and column 1: %r" % (name, got["headerInk"]))
    path = [[s["row"], s["column"]] for s in expected["path"]]
    c.check(got["path"] == path, "%s: the page's path is not the JSON's" % name)
    c.check(all(p == got["colour"] for p in got["pathPixels"]), "%s: a path cell not in the path's colour" % name)
    c.check(got["off"] and all(p != got["colour"] for _, _, p in got["off"]),
            "%s: a cell off the path in the path's colour" % name)
    return got


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("explainer")
    ap.add_argument("--make-inputs", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    explainer = os.path.abspath(args.explainer)
    os.makedirs(args.out, exist_ok=True)
    subprocess.run([sys.executable, args.make_inputs, args.out], check=True)
    worked = os.path.join(args.out, "worked-example.txt")
    with open(worked, "wb") as f:
        f.write(WORKED)
    c = Checker()
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            for name in ["worked-example", "largest"]:
                # Named from the output folder, so that the page (and its
                # screenshot, the README's) names no folder of this machine.
                page = os.path.join(args.out, name + ".html")
                made = subprocess.run([explainer, "--json", "--html", name + ".html", name + ".txt"],
                                      cwd=args.out, stdout=subprocess.PIPE, timeout=120)
                c.check(made.returncode == 0, "%s: status %d" % (name, made.returncode))
                expected = json.loads(made.stdout)
                c.check(expected["input"] == name + ".txt", "%s: the input named %r" % (name, expected["input"]))
                got = check_page(c, driver, page, expected, name)
                text = text_path(explainer, args.out, name)
                check_path_words(c, driver, expected, text, name)
                driver.save_screenshot(os.path.join(args.out, name + ".png"))
                if name == "worked-example":
                    # Zoomed in and out, the canvas follows; the cell under the
                    # pointer shows its value and its move, in the text's words
                    # for a path step, filled in alike for a cell off the path.
                    for scale in [1, 8, got["scale"]]:
                        driver.execute_script("window.alignExplain.zoomTo(arguments[0]);", scale)
                        again = check_page(c, driver, page, expected, "%s at %d px" % (name, scale)) \
                            if scale == got["scale"] else driver.execute_script(READ_BACK)
                        c.check((again["width"], again["height"]) ==
                                (4 * scale + again["origin"], 5 * scale + again["origin"]),
                                "%s: canvas at %d px a cell: %r" % (name, scale, (again["width"], again["height"])))
                    info = driver.execute_script("""
                        const view = window.alignExplain;
                        const box = view.canvas.getBoundingClientRect();
                        const at = function (i, j) {
                          view.canvas.dispatchEvent(new MouseEvent("mousemove", {bubbles: true,
                            clientX: box.left + view.origin + (j + 0.5) * view.scale,
                            clientY: box.top + view.origin + (i + 0.5) * view.scale}));
                          return document.getElementById("cell").textContent;
                        };
                        return [at(4, 2), at(3, 2), at(2, 2), at(1, 3), at(0, 1)];""")
                    steps = text[1]
                    pointed = [
                        "D[4][2] = 50, on the path\n%s, added to D[3][2] = 47\n"
                        "row 4: A of the first string; column 2: A of the second" % steps[(4, 2)],
                        "D[3][2] = 47, on the path\n%s, added to D[2][1] = 7\n"
                        "row 3: C of the first string; column 2: A of the second" % steps[(3, 2)],
                        "D[2][2] = 10\nfrom the left: A (second string, 2) left unmatched, gap cost 3, added to "
                        "D[2][1] = 7\nrow 2: B of the first string; column 2: A of the second",
                        "D[1][3] = 67\nthe border rule\nrow 1: A of the first string; column 3: B of the second",
                        "D[0][1] = 0\nrow 0 or column 0: an empty string\nrow 0; column 1: C of the second"]
                    for got_info, wanted in zip(info, pointed, strict=True):
                        c.check(got_info == wanted, "pointing at a cell: %r, wanted %r" % (got_info, wanted))
            # A statement that fails: the page names the failure and draws no table.
            page = os.path.join(args.out, "x5.html")
            made = subprocess.run([explainer, "--html", page], input=b"x5\n", stdout=subprocess.DEVNULL,
                                  timeout=60)
            c.check(made.returncode == 106, "x5: status %d" % made.returncode)
            driver.get("file://" + os.path.abspath(page))
            failure = driver.execute_script("""
                const box = document.querySelector(".failure");
                return [box ? box.textContent : "", window.alignExplain.canvas === null];""")
            c.check("run-time error 106, exit status 106" in failure[0] and
                    "line 1, column 1 (offset 0)" in failure[0] and failure[1], "x5's page: %r" % failure)
        finally:
            driver.quit()
    print("%d failed; screenshots in %s" % (c.failures, args.out))
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
