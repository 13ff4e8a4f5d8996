"""The end-to-end cases: stdin bytes, and the exact stdout bytes or the
failure report expected, with the exit status. A case may carry, under a
platform's name (aarch64, win32, win64), what differs there (under Wine or
an emulator) and why, or why it cannot be set up there."""

EXAMPLE = b"2\r\nA 3\r\nB 7\r\n1\r\nA C 40\r\nABCA\r\nCAB\r\n"
ANSWER = b"57\r\n"
ALL_GAPS_255 = b"48\n" + b"".join(bytes([s]) + b" 255\n" for s in range(48, 96))
LARGEST = ALL_GAPS_255 + b"0\n" + b"A" * 1023 + b"\n" + b"B" * 1023 + b"\n"


def posix_only(case):
    """A setup that Windows has no counterpart of (signals, file-size limits,
    descriptor flags, Unix sockets): not run under Wine."""
    why = "a POSIX setup (%s) that Windows has no counterpart of" % case["setup"].partition(":")[0]
    return dict(case, win32=dict(skip=why), win64=dict(skip=why))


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
    # stdout a file at its size limit ("fsize:BYTES BEFORE,ROOM LEFT"): the
    # write fails like any refused write; what the system accepted stays.
    posix_only(dict(name="answer on a file at a size limit of 0", stdin=EXAMPLE, stdout=b"", status=101,
                    setup="fsize:0,0")),
    posix_only(dict(name="answer appended to a file at its limit", stdin=EXAMPLE, stdout=b"", status=101,
                    setup="fsize:1000,0")),
    posix_only(dict(name="answer cut by the limit", stdin=EXAMPLE, stdout=b"57", status=101,
                    setup="fsize:1000,2")),
    posix_only(dict(name="report on a file at a size limit of 0", stdin=b"x5\r\n", stdout=b"", status=106,
                    setup="fsize:0,0")),
    posix_only(dict(name="report appended to a file at its limit", stdin=b"x5\r\n", stdout=b"",
                    status=106, setup="fsize:1000,0")),
    posix_only(dict(name="report cut by the limit", stdin=b"x5\r\n", stdout=b"Runtime er", status=106,
                    setup="fsize:1000,10")),
    # A reset connection lost data: a failed read, not the end of input.
    posix_only(failure("stdin a socket reset part-way", b"0\n0\nAB", 10054, setup="socket-reset")),
    # Fault signals that another process sends are no faults of the program.
    posix_only(dict(name="SIGSEGV sent while waiting", stdin=b"", stdout=b"", status=-11, setup="kill:SIGSEGV")),
    posix_only(dict(name="SIGFPE sent while waiting", stdin=b"", stdout=b"", status=-8, setup="kill:SIGFPE")),
    posix_only(answer("non-blocking stdin", EXAMPLE, ANSWER, setup="nonblocking-stdin")),
    posix_only(answer("full non-blocking stdout", EXAMPLE, ANSWER, setup="nonblocking-full-stdout")),
    posix_only(failure("report on a full non-blocking stdout", b"x5\r\n", 106,
                       setup="nonblocking-full-stdout")),
]


def probe(name, args, code, lines=None, routines=(), setup=None):
    report = dict(code=code, routines=list(routines))
    if lines is not None:
        report["lines"] = lines
    return dict(name=name, args=args, stdin=b"", status=code & 0xFF, report=report, setup=setup)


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
    # Started with the fault signals blocked: the filter unblocks them.
    posix_only(probe("null write, fault signals blocked", ["null-write"], 216, 1, ["writeNull", "main"],
                     setup="blocked-faults")),
    posix_only(dict(probe("division by zero, fault signals blocked", ["divide-by-zero"], 200, 1,
                          ["divide", "main"], setup="blocked-faults"),
                    aarch64=dict(skip="integer division by zero gives 0 on AArch64, it does not trap"))),
]
