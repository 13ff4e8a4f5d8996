#!/usr/bin/env python3
"""Runs the built program on random problem statements and compares exit
status and output with the model in reference.py: the answer line byte for
byte, or the failure report's code. Standard input is a pipe for one
statement, a regular file for the next (read in blocks where the program
does). With --explain, align-explain runs on every statement too, or on
every K-th with --explain-every K (from standard input, or from the file
named), and must give the same answer or failure code and exit status, and
a path whose steps sum to the answer.

usage: differential.py PROGRAM [--count N] [--seed S] [--launcher CMD] [--explain EXPLAINER]
                       [--explain-every K]"""
import argparse
import json
import os
import random
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "..", "tools")]
import align_report  # noqa: E402
import reference  # noqa: E402
from launcher import run_program, run_to_files  # noqa: E402

SYMBOLS = bytes(reference.SYMBOLS)
BELOW_DEFAULT = reference.DEFAULT_COST - 1  # a pair cost the border rule counts as lower
ENDS = [b"\r\n", b"\r", b"\n"]


def number_text(rng, value):
    form = rng.randrange(60)
    if form == 7:  # leading zeros around the token length limit
        return b"0" * rng.randint(250, 260) + b"%d" % abs(value)
    if form == 0:
        return b"$%X" % value if value >= 0 else b"-$%X" % -value
    if form == 1:
        return b"0x%x" % value if value >= 0 else b"-0x%x" % -value
    if form == 2 and value >= 0:
        return b"%" + bin(value)[2:].encode()
    if form == 3 and value >= 0:
        return b"&" + oct(value)[2:].encode()
    if form == 4:
        return rng.choice([b"x5", b"1e3", b"-", b"+", b"$", b"0x", b"1.5", b"--5", b"12abc", b"00x5",
                           b"4294967296", b"2147483648", b"-2147483649", b"\x7f", b"9" * 300])
    if form == 5:
        return b"+%d" % value if value >= 0 else b"%d" % value
    if form == 6:
        return b"000%d" % value if value >= 0 else b"%d" % value
    return b"%d" % value


def blanks(rng):
    if rng.random() < 0.05:  # runs across the 256-byte blocks
        return b" " * rng.randint(1, 300)
    return rng.choice([b" ", b" ", b"\t", b"  ", b"\x00", b" \r\n ", b"\n\n", b""])


def line_end(rng):
    if rng.random() < 0.03:
        return rng.choice([b"\x1a\n", b"\n\r", b"\r\r\n", b" trailing words\r\n"])
    return rng.choice(ENDS)


def symbol(rng, alphabet, bad=0.02):
    if rng.random() < bad:
        return bytes([rng.choice(b" a\x1a\r\n~z")])
    return bytes([rng.choice(alphabet)])


def count_value(rng, lines):
    if rng.random() < 0.08:
        return rng.choice([-5, 0, 65536, 65536 + lines, -(65536 - lines)])
    return lines


def any_line(rng, opening, cost):
    return opening + blanks(rng) + number_text(rng, cost) + line_end(rng)


def usual_line(rng, opening, cost):
    """Mostly the common form ("X 12\r\n"), now and then not."""
    if rng.random() < 0.9:
        return opening + b" %d\r\n" % cost
    return any_line(rng, opening, cost)


def statement(rng):
    alphabet = SYMBOLS[:rng.randint(1, len(SYMBOLS))]
    out = bytearray()
    # Now and then many lines in the common form, running across several
    # 256-byte blocks.
    many = rng.random() < 0.2
    line = usual_line if many else any_line
    gaps = rng.randint(20, 80) if many else rng.randint(0, 6)
    out += blanks(rng) + number_text(rng, count_value(rng, gaps)) + line_end(rng)
    for _ in range(gaps):
        cost = rng.choice([0, 255, 256, 300, rng.randint(0, 99), rng.randint(0, 4294967295)])
        out += line(rng, symbol(rng, alphabet), cost)
    pairs = rng.randint(20, 80) if many else rng.randint(0, 8)
    out += number_text(rng, count_value(rng, pairs)) + line_end(rng)
    for _ in range(pairs):
        cost = rng.choice([0, 255, rng.randint(0, BELOW_DEFAULT), rng.randint(0, BELOW_DEFAULT), rng.randint(0, 300)])
        sep = bytes([rng.choice(b" ,-\x1a:A")])
        out += line(rng, symbol(rng, alphabet) + sep + symbol(rng, alphabet), cost)
    for _ in range(2):
        n = rng.choice([0, 1, 2, 3, rng.randint(0, 40), rng.randint(0, 40), rng.randint(0, 120)])
        if rng.random() < 0.01:
            n = rng.choice([1023, 1024])
        out += b"".join(symbol(rng, alphabet, 0.002) for _ in range(n)) + line_end(rng)
    if rng.random() < 0.05:
        out = out[:rng.randint(0, len(out))]
    if rng.random() < 0.2:
        out += b"rest of the input\r\n"
    return bytes(out)


def explained(command, data, from_file, status, answer, code):
    """align-explain's verdict on a statement: None when it agrees with
    align, else what differs."""
    if from_file:
        with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
            f.write(data)
        try:
            p = run_to_files(command + ["--json", f.name], timeout=60)
        finally:
            os.unlink(f.name)
    else:
        p = run_to_files(command + ["--json"], input=data, timeout=60)
    try:
        e = json.loads(p.stdout)
    except ValueError:
        return "status %d, no JSON; stderr %r" % (p.returncode, p.stderr[:200])
    if p.returncode != status or p.stderr:
        return "status %d (align %d), stderr %r" % (p.returncode, status, p.stderr[:200])
    if answer is not None:
        path = e["path"]
        sums = all(b["value"] == a["value"] + b["cost"] for a, b in zip(path, path[1:]))
        if e["answer"] != answer or e["failure"] is not None or not sums or path[-1]["value"] != answer:
            return "answer %r (align %d), path summed %s" % (e["answer"], answer, sums)
    elif e["failure"] is None or e["failure"]["code"] != code or e["answer"] is not None:
        return "failure %r (align %d)" % (e["failure"], code)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--count", type=int, default=1500)
    ap.add_argument("--seed", type=int, default=2026)
    ap.add_argument("--launcher", default="")
    ap.add_argument("--explain", default="")
    ap.add_argument("--explain-every", type=int, default=1,
                    help="run align-explain on every K-th statement only (it starts slowly under Wine)")
    args = ap.parse_args()
    command = shlex.split(args.launcher) + [args.program]
    explainer = shlex.split(args.launcher) + [args.explain] if args.explain else None
    explained_ok = 0
    rng = random.Random(args.seed)
    passed = failed = 0
    for k in range(args.count):
        data = statement(rng)
        status, answer, code = reference.run(data)
        if k % 2 == 0:
            p = run_program(command, input=data, stdout=subprocess.PIPE, timeout=60)
        else:
            with tempfile.TemporaryFile() as stdin:
                stdin.write(data)
                stdin.flush()
                stdin.seek(0)
                p = run_program(command, stdin=stdin, stdout=subprocess.PIPE, timeout=60)
        if answer is not None:
            ok = p.returncode == 0 and p.stdout == b"%d\r\n" % answer
        else:
            report = align_report.parse(p.stdout)
            ok = p.returncode == status and report is not None and report.code == code
        if ok and explainer and k % args.explain_every == 0:
            wrong = explained(explainer, data, k % 2 == 1, status, answer, code)
            if wrong is not None:
                ok = False
                if failed < 10:
                    print("FAIL input %r: align-explain %s" % (data[:300], wrong))
            else:
                explained_ok += 1
        if ok:
            passed += 1
        else:
            failed += 1
            if failed <= 10:
                print("FAIL input %r: program %d %r, model %d %r %r"
                      % (data[:300], p.returncode, p.stdout[:80], status, answer, code))
    print("%d passed, %d failed" % (passed, failed) +
          (", align-explain agreed on %d" % explained_ok if explainer else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
