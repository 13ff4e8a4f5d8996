#!/usr/bin/env python3
"""End-to-end tests: run the built program on stdin bytes and compare the
exact stdout bytes and the exit status.

usage: run_e2e.py PROGRAM [--probe FAULT_PROBE] [--platform linux|aarch64|win32|win64]
                  [--backend bare|libc] [--launcher CMD] [--addr2line CMD] [--no-addr2line]

Failure reports are checked for their structure (addresses masked), for the
two equal addresses of the first lines, for the number of call-chain lines
and, with addr2line, for the routines the addresses name. A build for
another platform runs under a launcher (wine, qemu); where a case differs
there, it says so under the platform's name, with the reason, and where it
differs on one Linux backend (bare: no C library; libc), under its name.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from cases import PROGRAM_CASES, PROBE_CASES  # noqa: E402

REPORT = re.compile(
    rb"\ARuntime error (\d+) at \$([0-9A-F]{8})\r\n  \$([0-9A-F]{8})\r\n"
    rb"((?:  \$[0-9A-F]{8}\r\n)*)\r\n\Z")


def run(cmd, stdin, setup, timeout=30):
    """Runs cmd with `stdin` bytes; gives (status, stdout bytes)."""
    if setup == "pty":
        import pty
        master, slave = pty.openpty()
        try:
            p = subprocess.run(cmd, input=stdin, stdout=slave, timeout=timeout)
        finally:
            os.close(slave)
        out = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        os.close(master)
        out = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", out)  # a console's cursor controls
        return p.returncode, out.replace(b"\r\r\n", b"\r\n")  # the tty's own CR for LF
    if setup in ("closed-stdin", "closed-stdout"):
        fd = 0 if setup == "closed-stdin" else 1
        shell = "exec %s %s&-" % (" ".join(shlex.quote(c) for c in cmd), "<" if fd == 0 else ">")
        p = subprocess.run(["sh", "-c", shell], input=stdin if fd == 1 else None,
                           stdout=subprocess.PIPE, timeout=timeout)
        return p.returncode, p.stdout
    if setup == "broken-pipe":
        # A pipe whose reader is gone before the program writes.
        r, w = os.pipe()
        os.close(r)
        try:
            p = subprocess.run(cmd, input=stdin, stdout=w, timeout=timeout)
        finally:
            os.close(w)
        return p.returncode, b""
    if setup == "dev-full":
        with open("/dev/full", "wb") as full:
            p = subprocess.run(cmd, input=stdin, stdout=full, timeout=timeout)
        return p.returncode, b""
    p = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, timeout=timeout)
    return p.returncode, p.stdout


def routine(addr2line, binary, address):
    out = subprocess.run([addr2line, "-f", "-C", "-e", binary, "0x" + address.decode()],
                         stdout=subprocess.PIPE, text=True).stdout
    return out.splitlines()[0] if out else "?"


def check(case, binary, cmd, addr2line):
    """Gives a list of problems; empty when the case passes."""
    status, out = run(cmd + case.get("args", []), case.get("stdin", b""), case.get("setup"))
    problems = []
    if status != case["status"]:
        problems.append("exit status %d, expected %d" % (status, case["status"]))
    if "stdout" in case:
        if out != case["stdout"]:
            problems.append("stdout %r, expected %r" % (out[:200], case["stdout"][:200]))
        return problems
    report = case["report"]
    m = REPORT.match(out)
    if not m:
        return problems + ["not a failure report: %r" % out[:300]]
    if int(m.group(1)) != report["code"]:
        problems.append("code %s, expected %d" % (m.group(1).decode(), report["code"]))
    if m.group(2) != m.group(3):
        problems.append("first two addresses differ")
    chain = re.findall(rb"\$([0-9A-F]{8})", m.group(4))
    if "lines" in report and len(chain) != report["lines"]:
        problems.append("%d call-chain lines, expected %d" % (len(chain), report["lines"]))
    if addr2line:
        names = [routine(addr2line, binary, a) for a in [m.group(2)] + chain]
        for i, want in enumerate(report.get("routines", [])):
            if i >= len(names) or want not in names[i]:
                problems.append("address %d names %r, expected %r" % (i, names[i:i + 1], want))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--probe")
    ap.add_argument("--platform", default="linux", choices=["linux", "aarch64", "win32", "win64"])
    ap.add_argument("--backend", default="libc", choices=["bare", "libc"])
    ap.add_argument("--launcher", default="")
    ap.add_argument("--addr2line", default="addr2line")
    ap.add_argument("--no-addr2line", action="store_true")
    args = ap.parse_args()
    addr2line = None if args.no_addr2line or not shutil.which(args.addr2line) else args.addr2line
    launcher = shlex.split(args.launcher)
    suites = [(args.program, PROGRAM_CASES)]
    if args.probe:
        suites.append((args.probe, PROBE_CASES))
    passed = failed = skipped = 0
    for binary, cases in suites:
        for case in cases:
            difference = dict(case.get(args.platform, {}), **case.get(args.backend, {}))
            if "skip" in difference:
                skipped += 1
                print("SKIP %s: %s" % (case["name"], difference["skip"]))
                continue
            case = dict(case, **{k: v for k, v in difference.items() if k != "why"})
            problems = check(case, binary, launcher + [binary], addr2line)
            if problems:
                failed += 1
                print("FAIL %s: %s" % (case["name"], "; ".join(problems)))
            else:
                passed += 1
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
