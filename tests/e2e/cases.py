"""The end-to-end cases: stdin bytes, and the exact stdout bytes or the
failure report expected, with the exit status. A case may carry, under a
platform's name (aarch64, win32, win64), what differs there (under Wine or
an emulator) and why, or why it cannot be set up there; under a Linux
backend's name (bare, libc), the same for that backend."""
import math

EXAMPLE = b"2\r\nA 3\r\nB 7\r\n1\r\nA C 40\r\nABCA\r\nCAB\r\n"
ANSWER = b"57\r\n"
ALL_GAPS_255 = b"48\n" + b"".join(bytes([s]) + b" 255\n" for s in range(48, 96))
LARGEST = ALL_GAPS_255 + b"0\n" + b"A" * 1023 + b"\n" + b"B" * 1023 + b"\n"


def answer(name, stdin, stdout, **extra):
    return dict(name=name, stdin=stdin, stdout=stdout, status=0, **extra)


def failure(name, stdin, code, lines=1, routines=("readProblem", "alignMain"), **extra):
    return dict(name=name, stdin=stdin, status=code & 0xFF,
                report=dict(code=code, lines=lines, routines=list(routines)), **extra)


PROGRAM_CASES = [
    answer("worked example, CR LF", EXAMPLE, ANSWER),
    answer("worked example, CR only", EXAMPLE.replace(b"\r\n", b"\r"), ANSWER),
    answer("worked example, LF only", EXAMPLE.replace(b"\r\n", b"\n"), ANSWER),
    answer("no final line end", EXAMPLE.replace(b"\r\n", b"\n")[:-1], ANSWER),
    answer("first string ends the input", b"0\n0\nABC", b"0\r\n"),
    answer("arguments are ignored", EXAMPLE, ANSWER, args=["--help", "input.txt"]),
    answer("lines after the second string are not read", EXAMPLE + b"x5\r\nabc\x1a\r\n", ANSWER),
    answer("empty input", b"", b"0\r\n"),
    answer("counts with bases and low 16 bits", b"$10001\r\nA 3\r\n0\r\nAA\r\nB\r\n", b"6\r\n"),
    answer("largest problem", LARGEST, b"102455\r\n"),
    failure("malformed count", b"x5\r\n", 106),
    failure("negative cost", b"1\r\nA -5\r\n0\r\nA\r\nB\r\n", 106),
    failure("cost missing at end of input", b"1\r\nA", 106),
    failure("lower case in a string", b"0\r\n0\r\nAB\r\nab\r\n", 201),
    failure("blank in a string", b"0\r\n0\r\nA B\r\nC\r\n", 201),
    failure("data byte 26 in a string", b"0\r\n0\r\nA\x1a\r\nB\r\n", 201),
    failure("1024 symbols", b"0\n0\n" + b"A" * 1024 + b"\nB\n", 201),
    failure("gap symbol outside the alphabet", b"1\r\na 5\r\n0\r\nA\r\nB\r\n", 201),
    failure("pair symbol outside the alphabet", b"0\r\n1\r\nA b 5\r\nA\r\nB\r\n", 201),
    failure("malformed cost before a bad symbol", b"1\r\na x\r\n0\r\nA\r\nB\r\n", 106),
    failure("closed stdin", b"", 6, setup="closed-stdin",
            win32=dict(status=1, report=dict(code=1, lines=1, routines=["readProblem", "alignMain"]),
                       why="Wine gives a closed descriptor a handle that fails with 1, not 6"),
            win64=dict(status=1, report=dict(code=1, lines=1, routines=["readProblem", "alignMain"]),
                       why="Wine gives a closed descriptor a handle that fails with 1, not 6")),
    dict(name="closed stdout", stdin=EXAMPLE, stdout=b"", status=101, setup="closed-stdout"),
    dict(name="stdout on /dev/full", stdin=EXAMPLE, stdout=b"", status=101, setup="dev-full"),
    dict(name="stdout a pipe without reader", stdin=EXAMPLE, stdout=b"", status=101,
         setup="broken-pipe"),
    dict(name="report on /dev/full", stdin=b"x5\r\n", stdout=b"", status=106, setup="dev-full"),
    dict(name="report on a closed stdout", stdin=b"x5\r\n", stdout=b"", status=106,
         setup="closed-stdout"),
    dict(failure("report addresses the same from run to run", b"x5\r\n", 106), stable=True),
]

# Standard input a regular file, opened at some offset, with more data after
# the statement: afterwards the shared offset is where reads of 256 bytes
# leave it, however the program read the file.
BLOCK = 256
TAIL = b"the rest of the file, for whoever reads on\n" * 40
LONG_STATEMENT = (b"20000\r\n" + b"A 3\r\nB 7\r\n" * 10000 + b"1\r\nA C 40\r\nABCA\r\nCAB\r\n")
POSIX_ONLY = dict(win32=dict(skip="a POSIX setup that Windows has no counterpart of"),
                  win64=dict(skip="a POSIX setup that Windows has no counterpart of"))


def offset_after(start, stdin, taken):
    """Where reads of 256 bytes leave a file read from `start` until the
    reader has taken `taken` bytes of `stdin`."""
    return start + min(len(stdin) + len(TAIL), BLOCK * math.ceil(taken / BLOCK))


# (what, stdin, bytes the reader takes, the expected result, setup)
OFFSET_RUNS = [
    ("an answer", EXAMPLE, len(EXAMPLE), dict(stdout=ANSWER, status=0), None),
    ("an answer after ten refills", LARGEST, len(LARGEST), dict(stdout=b"102455\r\n", status=0), None),
    ("an answer past a 64 KiB block", LONG_STATEMENT, len(LONG_STATEMENT), dict(stdout=ANSWER, status=0),
     None),
    ("a 106", b"x5\r\n", 2, failure("", b"", 106), None),
    ("a 201", b"0\r\n0\r\nAB\r\nab\r\n", 11, failure("", b"", 201), None),
    # A gap or pair line whose symbol is not one, with many lines after it:
    # nothing past that line's block is read.
    ("a 201 on the first of 60 gap lines", b"60\r\na 5\r\n" + b"A 5\r\n" * 59 + b"0\r\nAB\r\nAB\r\n", 9,
     failure("", b"", 201), None),
    ("a 201 on the first of 300 pair lines", b"0\r\n300\r\na B 123\r\n" + b"A B 123\r\n" * 299 + b"AB\r\nAB\r\n",
     17, failure("", b"", 201), None),
    ("a failed write", EXAMPLE, len(EXAMPLE), dict(stdout=b"", status=101), "dev-full"),
]

PROGRAM_CASES += [
    dict(expected, name="stdin file at offset %d: %s" % (start, what), stdin=stdin, setup=setup,
         stdin_file=dict(offset=start, tail=TAIL), offset_after=offset_after(start, stdin, taken), **POSIX_ONLY)
    for start in (0, 1, 300)
    for what, stdin, taken, expected, setup in OFFSET_RUNS
]

# Hostile environments: what whoever started the program may have set up.
HOSTILE = POSIX_ONLY
PROGRAM_CASES += [
    dict(name="answer to a file at its size limit", stdin=EXAMPLE, stdout=b"", status=101,
         setup="file-size-limit", **HOSTILE),
    dict(name="report to a file at its size limit", stdin=b"x5\r\n", stdout=b"", status=106,
         setup="file-size-limit", **HOSTILE),
    # An appended file at its limit ("appended-at-limit:BYTES BEFORE,ROOM
    # LEFT"): what the system accepted of a refused write stays, nothing more.
    dict(name="answer appended to a file at its limit", stdin=EXAMPLE, stdout=b"", status=101,
         setup="appended-at-limit:1000,0", **HOSTILE),
    dict(name="answer cut by the limit", stdin=EXAMPLE, stdout=b"57", status=101,
         setup="appended-at-limit:1000,2", **HOSTILE),
    dict(name="report appended to a file at its limit", stdin=b"x5\r\n", stdout=b"", status=106,
         setup="appended-at-limit:1000,0", **HOSTILE),
    dict(name="report cut by the limit", stdin=b"x5\r\n", stdout=b"Runtime er", status=106,
         setup="appended-at-limit:1000,10", **HOSTILE),
    # A reset connection lost data: a failed read, not the end of input.
    dict(failure("stdin a reset connection", b"", 10054), setup="reset-connection", **HOSTILE),
    dict(failure("stdin a socket pair reset part-way", b"0\n0\nAB", 10054), setup="socket-pair-reset",
         **HOSTILE),
    dict(answer("stdin a non-blocking pipe", EXAMPLE, ANSWER), setup="nonblocking-stdin", **POSIX_ONLY),
    dict(answer("stdout a full non-blocking pipe", EXAMPLE, ANSWER), setup="nonblocking-stdout", **POSIX_ONLY),
] + [
    dict(name="SIG%s sent by another process" % sig, stdin=b"", stdout=b"", status=-signum,
         setup="kill-" + sig, **HOSTILE)
    for sig, signum in (("SEGV", 11), ("BUS", 7), ("ILL", 4), ("FPE", 8))
]


# SIGSEGV sent from outside while a call on a stdin file is on its way back
# (strace holds it there): the kernel has moved the shared offset, and the
# program has not yet seen the result. The offset is still put back where
# reads of 256 bytes would have left it, before that read or after it.
HELD = dict(POSIX_ONLY, aarch64=dict(skip="strace would hold the emulator's calls, not the program's"))
HELD_AT = 5000  # more than the read-ahead: a second give-back would succeed
GIVEN_BACK = offset_after(HELD_AT, EXAMPLE, len(EXAMPLE))
PROGRAM_CASES += [
    dict(name="SIGSEGV sent while the first read of a stdin file returns", stdin=EXAMPLE, stdout=b"",
         status=-11, stdin_file=dict(offset=HELD_AT, tail=TAIL), held=dict(call="read"),
         offset_after=(HELD_AT, HELD_AT + BLOCK), **HELD),
    dict(name="SIGSEGV sent while the read-ahead goes back to a stdin file", stdin=EXAMPLE, stdout=b"",
         status=-11, stdin_file=dict(offset=HELD_AT, tail=TAIL), held=dict(call="lseek", at=GIVEN_BACK),
         offset_after=GIVEN_BACK, libc=dict(skip="256-byte reads leave nothing to give back"), **HELD),
]


def probe(name, args, code, lines=None, routines=(), setup=None, **extra):
    report = dict(code=code, routines=list(routines))
    if lines is not None:
        report["lines"] = lines
    return dict(name=name, args=args, stdin=b"", status=code & 0xFF, report=report, setup=setup, **extra)


PROBE_CASES = [
    probe("fail in the driver", ["fail", "0"], 106, 0, ["main"]),
    probe("fail at depth 1", ["fail", "1"], 106, 1, ["descend", "main"]),
    probe("fail at depth 2", ["fail", "2"], 106, 2, ["descend", "descend", "main"]),
    probe("fail at depth 20", ["fail", "20"], 106, 20),
    probe("fail at depth 300 on a pipe", ["fail", "300"], 106, 257),
    probe("fail at depth 5 on a terminal", ["fail", "5"], 106, 5, setup="pty"),
    probe("fail at depth 20 on a terminal", ["fail", "20"], 106, 9, setup="pty"),
    probe("system code above 255", ["fail", "1", "262"], 262, 1),
    probe("null write", ["null-write"], 216, 1, ["writeNull", "main"]),
    dict(probe("integer division by zero", ["divide-by-zero"], 200, 1, ["divide", "main"]),
         aarch64=dict(skip="integer division by zero gives 0 on AArch64, it does not trap")),
    probe("illegal instruction", ["illegal-instruction"], 216, 1, ["trap", "main"]),
    dict(probe("unbounded recursion", ["recurse"], 202, 257, ["recurse", "recurse"]),
         win64=dict(skip="Wine 8 ends a 64-bit process whose stack overflows before any filter runs")),
    probe("broken frame chain", ["broken-chain"], 106, 2, ["failHere", "breakChain", "main"]),
    probe("misaligned frame chain", ["misaligned-chain"], 106, 2, ["failHere", "breakChain", "main"]),
    probe("fault addresses the same from run to run", ["null-write"], 216, 1, stable=True),
] + [
    probe("a fault after a read from a stdin file at offset %d" % start, ["read-then-null-write"], 216,
          stdin_file=dict(offset=start, tail=TAIL), offset_after=offset_after(start, b"", 1), **POSIX_ONLY)
    for start in (0, 1, 300)
] + [
    dict(probe("%s with the fault signals blocked at start" % what, [action], code, 1, [routine, "main"],
               setup="faults-blocked"), **HOSTILE, **extra)
    for what, action, code, routine, extra in (
        ("null write", "null-write", 216, "writeNull", {}),
        ("illegal instruction", "illegal-instruction", 216, "trap", {}),
        ("division by zero", "divide-by-zero", 200, "divide",
         dict(aarch64=dict(skip="integer division by zero gives 0 on AArch64, it does not trap"))))
]
