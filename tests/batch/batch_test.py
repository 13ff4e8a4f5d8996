#!/usr/bin/env python3
"""align-batch against align and align-explain: random statements, the
worked example, files larger than a first read, empty files, pipes fed in
parts (small and past a first read), standard input (-), a missing file
and a folder; names from the arguments and from standard input (a file
read from its offset); text and JSON lines, in order; with io_uring and
with plain reads, one job and all; the exit status; the progress line on
a terminal; names that are not UTF-8 in its JSON and align-explain's alike.

usage: batch_test.py BATCH PROGRAM EXPLAINER"""
import json
import os
import pty
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import differential  # noqa: E402

BATCH = PROGRAM = EXPLAINER = None
with open(os.path.join(HERE, "..", "..", "examples", "worked-example.txt"), "rb") as f:
    WORKED_EXAMPLE = f.read()


def expected_line(name, data):
    """The line align-batch prints for a statement, from align and align-explain."""
    p = subprocess.run([PROGRAM], input=data, stdout=subprocess.PIPE, timeout=60)
    if p.returncode == 0:
        return "%s\t0\t%d" % (name, int(p.stdout))
    code = int(p.stdout.split()[2])
    failure = json.loads(subprocess.run([EXPLAINER, "--json"], input=data, stdout=subprocess.PIPE,
                                        timeout=60).stdout)["failure"]
    if code in (106, 201):
        return "%s\t%d\terror %d (%s) at line %d, column %d (offset %d)" % (
            name, p.returncode, code, failure["meaning"], failure["line"], failure["column"], failure["offset"])
    return "%s\t%d\terror %d (%s)" % (name, p.returncode, code, failure["meaning"])


def run(args, **kwargs):
    return subprocess.run([BATCH] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, **kwargs)


class Batch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="align-batch-")
        rng = random.Random(3)
        statements = [WORKED_EXAMPLE, b""] + [differential.statement(rng) for _ in range(300)]
        # Past the first read (64 KiB): many cost lines, and blanks before a statement.
        statements.append(b"16000\r\n" + b"A 5\r\n" * 16000 + b"0\r\nAAA\r\nAB\r\n")
        statements.append(b" " * 200000 + WORKED_EXAMPLE)
        cls.names = []
        cls.lines = []
        for k, data in enumerate(statements):
            name = os.path.join(cls.folder, "s%03d.txt" % k)
            with open(name, "wb") as f:
                f.write(data)
            cls.names.append(name)
            cls.lines.append(expected_line(name, data))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def check_lines(self, p, lines):
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout.decode().splitlines(), lines)
        self.assertEqual(p.stderr, b"")

    def test_arguments_every_reader_and_job_count(self):
        for options in ([], ["--plain-reads"], ["--jobs", "1"], ["--jobs", "3", "--plain-reads"]):
            with self.subTest(options=options):
                self.check_lines(run(options + self.names), self.lines)

    def test_names_from_standard_input(self):
        listed = "\r\n".join(self.names[:100]) + "\n\n" + "\n".join(self.names[100:])
        self.check_lines(run([], input=listed.encode()), self.lines)
        with tempfile.TemporaryFile() as f:  # a list in a file is mapped, from its offset
            f.write(b"/not/read\n" * 1000 + listed.encode())
            f.seek(len(b"/not/read\n") * 1000)
            self.check_lines(run(["--plain-reads"], stdin=f), self.lines)

    def test_json_lines(self):
        p = run(["--json"] + self.names)
        self.assertEqual(p.returncode, 0, p.stderr)
        for line, text in zip(p.stdout.decode().splitlines(), self.lines, strict=True):
            record = json.loads(line)
            name, status, rest = text.split("\t")
            self.assertEqual((record["name"], record["status"]), (name, int(status)))
            if record["status"] == 0:
                self.assertEqual(record["answer"], int(rest))
            else:
                self.assertTrue(rest.startswith("error %d (%s)" % (record["code"], record["message"])), (rest, record))
                if "line" in record:
                    self.assertIn("at line %d, column %d (offset %d)" % (record["line"], record["column"],
                                                                        record["offset"]), rest)

    def test_names_in_json_as_both_tools_write_them(self):
        # One rule for a name's bytes in both tools' JSON (align-batch's
        # lines, align-explain's JSON and its page's): valid UTF-8 as it is,
        # each byte of what is not as \udcXX, which Python's surrogateescape
        # turns back into the name's bytes; the output is UTF-8 throughout.
        names = [b"plain.txt", "\u00e9".encode(), "\u20ac".encode(), "\U0001f600".encode(),
                 b"lone\x80", b"overlong\xc0\xaf", b"surrogate\xed\xa0\x80", b"past\xf4\x90\x80\x80",
                 b"cut\xe2\x82", b"control\t\x01\x1b\x7f", b'quote"back\\', b"page<&>"]
        folder = os.path.join(self.folder.encode(), b"names")
        os.mkdir(folder)
        literal = rb'("(?:[^"\\]|\\.)*")'
        try:
            for name in names:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(WORKED_EXAMPLE)
            p = subprocess.run([BATCH, "--json"] + names, cwd=folder, stdout=subprocess.PIPE, timeout=60)
            self.assertEqual(p.returncode, 0)
            p.stdout.decode("utf-8")
            lines = p.stdout.splitlines()
            self.assertEqual(len(lines), len(names))
            for name, line in zip(names, lines):
                with self.subTest(name=name):
                    written = re.match(rb'\{"name": ' + literal + rb', "status": 0, "answer": 57\}$', line).group(1)
                    self.assertEqual(json.loads(written).encode("utf-8", "surrogateescape"), name)
                    explained = subprocess.run([EXPLAINER, "--json", "--html", b"page.html", name], cwd=folder,
                                               stdout=subprocess.PIPE, timeout=60).stdout
                    explained.decode("utf-8")
                    self.assertEqual(re.match(rb'\{"input":' + literal, explained).group(1), written)
                    with open(os.path.join(folder, b"page.html"), "rb") as f:
                        page = f.read()
                    page.decode("utf-8")
                    carried = re.search(rb'<script type="application/json" id="explanation">(.*?)</script>', page, re.S)
                    self.assertEqual(json.loads(carried.group(1))["input"].encode("utf-8", "surrogateescape"), name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_files_that_cannot_be_read(self):
        missing = os.path.join(self.folder, "missing.txt")
        for options in ([], ["--plain-reads"]):
            with self.subTest(options=options):
                p = run(options + [self.names[0], missing, self.folder, self.names[0]])
                self.assertEqual(p.returncode, 2)  # for the folder
                self.assertEqual(p.stdout.decode().splitlines(), [
                    self.lines[0], missing + "\t-\tcannot read: No such file or directory",
                    self.folder + "\t-\tcannot read: Is a directory", self.lines[0]])
                self.assertEqual(p.stderr.decode(), "align-batch: %s: Is a directory\n"
                                 "align-batch: 2 of 4 files not read\n" % self.folder)
        p = run(["--json", missing])
        self.assertEqual(json.loads(p.stdout), {"name": missing, "status": None,
                                                "error": "cannot read: No such file or directory"})

    def test_pipes_fed_in_parts(self):
        # Small, and past a first read (read on to its end).
        large = b" " * 150000 + WORKED_EXAMPLE
        for options in ([], ["--plain-reads"]):
            for data in (WORKED_EXAMPLE, large):
                with self.subTest(options=options, size=len(data)):
                    fifo = os.path.join(self.folder, "fifo")
                    os.mkfifo(fifo)
                    try:
                        def feed():
                            with open(fifo, "wb", buffering=0) as f:
                                for start in range(0, len(data), 40000):
                                    f.write(data[start:start + 40000])
                                    time.sleep(0.05)
                        writer = threading.Thread(target=feed)
                        writer.start()
                        p = run(options + [fifo, self.names[0]])
                        writer.join()
                    finally:
                        os.unlink(fifo)
                    self.check_lines(p, [fifo + "\t0\t57", self.lines[0]])

    def test_a_proc_file(self):
        # A regular file that says it is empty: read to its end all the same.
        proc = "/proc/sys/kernel/random/boot_id"
        if not os.path.exists(proc):
            self.skipTest("no " + proc)
        with open(proc, "rb") as f:
            data = f.read()
        for options in ([], ["--plain-reads"]):
            with self.subTest(options=options):
                self.check_lines(run(options + [self.names[0], proc]), [self.lines[0], expected_line(proc, data)])

    def test_standard_input(self):
        # From a pipe, and from a file larger than a first read, from its offset.
        for options in ([], ["--plain-reads"]):
            with self.subTest(options=options, stdin="pipe"):
                self.check_lines(run(options + [self.names[0], "-"], input=b"x5\n"),
                                 [self.lines[0], expected_line("-", b"x5\n")])
            with self.subTest(options=options, stdin="file"), tempfile.TemporaryFile() as f:
                f.write(b"skipped\n" + b" " * 200000 + b"1\nA")
                f.seek(len(b"skipped\n"))
                p = run(options + ["-"], stdin=f)
                self.check_lines(p, [expected_line("-", b" " * 200000 + b"1\nA")])
                self.assertEqual(f.tell(), len(b"skipped\n") + 200000 + 3)

    def test_documented_examples(self):
        # The README's run and the manual page's lines, in a folder of the
        # files they name (bad.txt fails where they show it).
        source = os.path.join(HERE, "..", "..")
        with open(os.path.join(source, "README.md")) as f:
            readme = f.read()
        with open(os.path.join(source, "doc", "align-batch.1.in")) as f:
            page = f.read().replace("\\-", "-")
        run_shown = re.search(r"^\$ (find statements .*\| align-batch)\n((?:statements/.*\n)+)```", readme, re.M)
        blocks = re.findall(r"^\.nf\n(.*?)^\.fi$", page, re.M | re.S)
        text_lines = [b for b in blocks if b.startswith("worked-example.txt\t")]
        json_lines = [b for b in blocks if b.startswith('{"name": "worked-example.txt"')]
        self.assertTrue(run_shown and len(text_lines) == len(json_lines) == 1, "the examples are not where they were")
        place = tempfile.mkdtemp(prefix="align-batch-examples-")
        try:
            os.mkdir(os.path.join(place, "statements"))
            for folder in (place, os.path.join(place, "statements")):
                with open(os.path.join(folder, "worked-example.txt"), "wb") as f:
                    f.write(WORKED_EXAMPLE)
                with open(os.path.join(folder, "bad.txt"), "wb") as f:
                    f.write(b"00\r\nx\r\n")
            env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(BATCH)) + os.pathsep + os.environ["PATH"])
            shown = subprocess.run(["bash", "-c", run_shown.group(1)], cwd=place, env=env, stdout=subprocess.PIPE,
                                   timeout=60)
            self.assertEqual(sorted(shown.stdout.decode().splitlines()), sorted(run_shown.group(2).splitlines()))
            for options, lines in (([], text_lines[0]), (["--json"], json_lines[0])):
                with self.subTest(options=options):
                    p = run(options + ["worked-example.txt", "bad.txt", "missing.txt"], cwd=place)
                    self.assertEqual(p.stdout.decode(), lines)
        finally:
            shutil.rmtree(place, ignore_errors=True)

    def test_progress_on_a_terminal(self):
        # A pipe that stays empty keeps the batch running past the first
        # progress line; on a terminal it is drawn, then cleared at the end.
        fifo = os.path.join(self.folder, "slow")
        os.mkfifo(fifo)
        leader, follower = pty.openpty()
        try:
            batch = subprocess.Popen([BATCH, self.names[0], fifo], stdout=subprocess.PIPE, stderr=follower)
            os.close(follower)
            time.sleep(0.5)
            with open(fifo, "wb") as f:
                f.write(WORKED_EXAMPLE)
            out, _ = batch.communicate(timeout=60)
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            os.close(leader)
            os.unlink(fifo)
        self.assertEqual(out.decode().splitlines(), [self.lines[0], fifo + "\t0\t57"])
        self.assertRegex(shown, rb"^\ralign-batch: [01] of 2 statements\x1b\[K")
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown)


if __name__ == "__main__":
    BATCH, PROGRAM, EXPLAINER = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main()
