#!/usr/bin/env python3
"""Writes the benchmark problems into a folder:
typical-50.txt   two strings of 50 symbols and a few cost lines
typical-200.txt  two strings of 200 symbols and a few cost lines
largest.txt   two 1023-symbol strings and a full cost model (every gap
              cost and every pair of symbols, diagonal included)
many-lines.txt  32767 gap lines and 32767 pair lines, short strings
"""
import os
import random
import sys

SYMBOLS = [chr(c) for c in range(48, 96)]


def main():
    if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith("-")):
        asked = sys.argv[1:] in (["-h"], ["--help"])
        (sys.stdout if asked else sys.stderr).write("usage: make_inputs.py [FOLDER]\n" + __doc__)
        sys.exit(0 if asked else 2)
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    rng = random.Random(2026)
    gaps = ["%s %d" % (s, rng.randint(0, 255)) for s in SYMBOLS]
    pairs = ["%s %s %d" % (a, b, rng.randint(0, 255))
             for i, a in enumerate(SYMBOLS) for b in SYMBOLS[i:]]
    first = "".join(rng.choice(SYMBOLS) for _ in range(1023))
    second = "".join(rng.choice(SYMBOLS) for _ in range(1023))
    lines = [str(len(gaps))] + gaps + [str(len(pairs))] + pairs + [first, second]
    with open(os.path.join(out, "largest.txt"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    gaps = ["%s %d" % (rng.choice(SYMBOLS), rng.randint(0, 255)) for _ in range(32767)]
    pairs = ["%s %s %d" % (rng.choice(SYMBOLS), rng.choice(SYMBOLS), rng.randint(0, 255))
             for _ in range(32767)]
    lines = ["32767"] + gaps + ["32767"] + pairs + ["ABCABC", "CBACBA"]
    with open(os.path.join(out, "many-lines.txt"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    for length in (50, 200):
        rng = random.Random(length)  # apart, so that the inputs above stay as they were
        gaps = ["%s %d" % (rng.choice(SYMBOLS), rng.randint(0, 255)) for _ in range(4)]
        pairs = ["%s %s %d" % (rng.choice(SYMBOLS), rng.choice(SYMBOLS), rng.randint(0, 255)) for _ in range(6)]
        first = "".join(rng.choice(SYMBOLS) for _ in range(length))
        second = "".join(rng.choice(SYMBOLS) for _ in range(length))
        lines = [str(len(gaps))] + gaps + [str(len(pairs))] + pairs + [first, second]
        with open(os.path.join(out, "typical-%d.txt" % length), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
