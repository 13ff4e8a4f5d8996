#!/usr/bin/env python3
"""align-explain's command line as GNU tools take one (getopt_long): a table
of argument vectors, each with its standard input and output, and the exit
status, standard output and standard error it must give. Run in a
temporary folder that holds the worked example, a file whose name begins
with '-', and a folder. The rejected options are named in glibc's
getopt_long's words; the system's reasons (and /dev/full) are Linux's.

usage: explain_options.py EXPLAINER"""
import base64
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from explain_cases import WORKED, Checker  # noqa: E402

TRY = "Try 'align-explain --help' for more information.\n"
FILE = "worked-example.txt"
DASHED = "-dashed.txt"


def usage(words):
    return "align-explain: %s\n%s" % (words, TRY)


# What standard output must be: empty, the usage text, the version, the text
# or the JSON of the worked example read from a FILE or standard input.
NOTHING = ("nothing",)
USAGE = ("usage",)
VERSION = ("version",)


def text(name):
    return ("text", name)


def as_json(name):
    return ("json", name)


# (what, arguments, standard input (bytes, None for none, or a path),
#  standard output (None: a pipe, or a path, or "closed"),
#  status, standard output's content, standard error (exact, or a regex))
TABLE = [
    ("--help", ["--help"], None, None, 0, USAGE, ""),
    ("-h", ["-h"], None, None, 0, USAGE, ""),
    ("a long option by a prefix", ["--he"], None, None, 0, USAGE, ""),
    ("--version", ["--version"], None, None, 0, VERSION, ""),
    ("a FILE", [FILE], None, None, 0, text(FILE), ""),
    ("--json", ["--json", FILE], None, None, 0, as_json(FILE), ""),
    ("options after the FILE", [FILE, "--json"], None, None, 0, as_json(FILE), ""),
    ("--html PAGE", ["--html", "page.html", FILE], None, None, 0, text(FILE), ""),
    ("--html=PAGE", ["--html=page.html", FILE], None, None, 0, text(FILE), ""),
    ("-", ["-"], WORKED, None, 0, text("standard input"), ""),
    ("no FILE", ["--json"], WORKED, None, 0, as_json("standard input"), ""),
    ("-- ends the options", ["--", DASHED], None, None, 0, text(DASHED), ""),
    ("-- and then -", ["--json", "--", "-"], WORKED, None, 0, as_json("standard input"), ""),
    # Rejected: named as getopt_long names it, then where to look.
    ("an unknown long option", ["--bogus", FILE], None, None, 2, NOTHING, usage("unrecognized option '--bogus'")),
    ("an unknown option with an argument", ["--bogus=1"], None, None, 2, NOTHING,
     usage("unrecognized option '--bogus=1'")),
    ("an unknown short option", ["-x", FILE], None, None, 2, NOTHING, usage("invalid option -- 'x'")),
    ("a FILE that begins with - before --", [DASHED], None, None, 2, NOTHING, usage("invalid option -- 'd'")),
    ("--html without its PAGE", [FILE, "--html"], None, None, 2, NOTHING,
     usage("option '--html' requires an argument")),
    ("--json with an argument", ["--json=yes", FILE], None, None, 2, NOTHING,
     usage("option '--json' doesn't allow an argument")),
    ("an ambiguous prefix", ["--h"], None, None, 2, NOTHING,
     re.compile(r"align-explain: option '--h' is ambiguous; possibilities: ('--help' '--html'|'--html' '--help')\n" +
                re.escape(TRY))),
    ("two FILEs", [FILE, FILE], None, None, 2, NOTHING, usage("extra operand '%s'" % FILE)),
    # A FILE that names no statement: named, with the system's reason.
    ("a FILE that does not exist", ["missing.txt"], None, None, 2, NOTHING,
     "align-explain: missing.txt: No such file or directory\n"),
    ("a FILE that is a directory", ["folder"], None, None, 2, NOTHING, "align-explain: folder: Is a directory\n"),
    ("a FILE under a file", [FILE + "/x"], None, None, 2, NOTHING,
     "align-explain: %s/x: Not a directory\n" % FILE),
    # Standard input that is a directory is align's failed read (5).
    ("standard input that is a directory", [], "folder", None, 5, ("contains", "Failure: run-time error 5 at"), ""),
    # Output that cannot be written: the reason, status 2.
    ("standard output full", [FILE], None, "/dev/full", 2, NOTHING,
     "align-explain: writing the explanation failed: No space left on device\n"),
    ("standard output full, --json", ["--json", FILE], None, "/dev/full", 2, NOTHING,
     "align-explain: writing the explanation failed: No space left on device\n"),
    ("standard output closed", [FILE], None, "closed", 2, NOTHING,
     "align-explain: writing the explanation failed: Bad file descriptor\n"),
    ("standard output closed, with a page", ["--html", "closed.html", FILE], None, "closed", 2, NOTHING,
     "align-explain: writing the explanation failed: Bad file descriptor\n"),
    ("a page on a full device", ["--html", "/dev/full", FILE], None, None, 2, text(FILE),
     "align-explain: writing /dev/full failed: No space left on device\n"),
    ("a page in no folder", ["--html=no-such-folder/page.html", FILE], None, None, 2, text(FILE),
     "align-explain: cannot write no-such-folder/page.html: No such file or directory\n"),
    ("--help to a full device", ["--help"], None, "/dev/full", 2, NOTHING,
     "align-explain: writing the usage failed: No space left on device\n"),
]

# The live page (where the build has it): the statement, whole, in the page.
LIVE_TABLE = [
    ("--live", ["--live", FILE], None, None, 0, ("live", FILE), ""),
    ("--live by a prefix", ["--li", FILE], None, None, 0, ("live", FILE), ""),
    ("--live from standard input", ["--live"], WORKED, None, 0, ("live", "standard input"), ""),
    ("--live with --json", ["--live", "--json", FILE], None, None, 2, NOTHING,
     usage("--live writes the live page alone, not with --json or --html")),
    ("--live with --html", ["--html=p.html", "--live", FILE], None, None, 2, NOTHING,
     usage("--live writes the live page alone, not with --json or --html")),
    ("--live with an argument", ["--live=" + FILE], None, None, 2, NOTHING,
     usage("option '--live' doesn't allow an argument")),
    ("--live, a FILE that does not exist", ["--live", "missing.txt"], None, None, 2, NOTHING,
     "align-explain: missing.txt: No such file or directory\n"),
    ("--live, standard input a directory", ["--live"], "folder", None, 2, NOTHING,
     "align-explain: standard input: reading failed: Is a directory\n"),
    ("--live to a full device", ["--live", FILE], None, "/dev/full", 2, NOTHING,
     "align-explain: writing the live page failed: No space left on device\n"),
]


def run(explainer, args, stdin, stdout, folder):
    """Status, standard output and standard error of one row."""
    stdin_file = None
    if isinstance(stdin, str):
        stdin_file = os.open(os.path.join(folder, stdin), os.O_RDONLY)
    kwargs = {"cwd": folder, "stderr": subprocess.PIPE, "timeout": 60}
    if stdin_file is not None:
        kwargs["stdin"] = stdin_file
    elif stdin is None:
        kwargs["stdin"] = subprocess.DEVNULL
    else:
        kwargs["input"] = stdin
    if stdout == "closed":
        kwargs["preexec_fn"] = lambda: os.close(1)
        kwargs["stdout"] = subprocess.DEVNULL
    elif stdout is not None:
        kwargs["stdout"] = open(stdout, "wb")
    else:
        kwargs["stdout"] = subprocess.PIPE
    try:
        p = subprocess.run([explainer] + args, **kwargs)
    finally:
        if stdin_file is not None:
            os.close(stdin_file)
        if stdout not in (None, "closed"):
            kwargs["stdout"].close()
    return p.returncode, p.stdout or b"", p.stderr.decode()


def stdout_ok(wanted, out):
    kind = wanted[0]
    if kind == "nothing":
        return out == b""
    if kind == "usage":
        return out.startswith(b"usage: align-explain [--json] [--html PAGE] [FILE]\n")
    if kind == "version":
        return re.fullmatch(rb"align-explain \d+\.\d+\.\d+\n", out) is not None
    if kind == "contains":
        return wanted[1].encode() in out
    if kind == "text":
        return out.startswith(b"align-explain: %s, 35 bytes read\n" % wanted[1].encode()) and \
            b"\nAnswer: 57 (exit status 0)\n" in out
    if kind == "live":
        preloaded = b'<script type="text/plain" id="preloaded">%s %s</script>' % (
            base64.b64encode(wanted[1].encode()), base64.b64encode(WORKED))
        return out.startswith(b"<!DOCTYPE html>") and preloaded in out and out.rstrip().endswith(b"</html>")
    explained = json.loads(out)
    return explained["input"] == wanted[1] and explained["answer"] == 57


def main():
    explainer = os.path.abspath(sys.argv[1])
    c = Checker()
    with tempfile.TemporaryDirectory() as folder:
        for name in [FILE, DASHED]:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(WORKED)
        os.mkdir(os.path.join(folder, "folder"))
        table = TABLE
        unbuilt = run(explainer, ["--live"], b"", None, folder)
        if "built without its live page" in unbuilt[2]:
            print("SKIP --live: " + unbuilt[2].strip())
        else:
            table = TABLE + LIVE_TABLE
        for what, args, stdin, stdout, status, wanted_out, wanted_err in table:
            got_status, out, err = run(explainer, args, stdin, stdout, folder)
            c.check(got_status == status, "%s %r: status %d, wanted %d" % (what, args, got_status, status))
            c.check(stdout_ok(wanted_out, out), "%s %r: standard output %r" % (what, args, out[:200]))
            err_ok = wanted_err.fullmatch(err) is not None if isinstance(wanted_err, re.Pattern) else err == wanted_err
            c.check(err_ok, "%s %r: standard error %r, wanted %r" % (what, args, err, wanted_err))
        # The pages the table asked for are whole pages of the worked example.
        for page in ["page.html"]:
            with open(os.path.join(folder, page), "rb") as f:
                c.check(f.read().rstrip().endswith(b"</html>"), "%s is not a whole page" % page)
        # A file that cannot be read: not for root, who reads every file.
        if os.geteuid() == 0:
            print("SKIP an unreadable FILE: root reads every file")
        else:
            locked = os.path.join(folder, "locked.txt")
            with open(locked, "wb") as f:
                f.write(WORKED)
            os.chmod(locked, 0)
            got_status, out, err = run(explainer, ["locked.txt"], None, None, folder)
            c.check((got_status, out, err) == (2, b"", "align-explain: locked.txt: Permission denied\n"),
                    "an unreadable FILE: %r" % ((got_status, out, err),))
    print("%d failed of %d rows" % (c.failures, len(table)))
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
