#!/usr/bin/env python3
"""Tests of what a user installs: the installed tree, the Debian packages and
the Windows ZIP, each with the report decoder on a report of the program it
holds.

usage: install_test.py tree BUILD_DIR PROGRAM  cmake --install into a temporary prefix
       install_test.py deb BUILD_DIR          cpack's Debian packages, unpacked by dpkg -x
       install_test.py windows BUILD_DIR      a Windows build under Wine, and its ZIP

Each prints a line per failed check and a closing count line; it exits
non-zero when a check failed.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from launcher import run_program  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(SOURCE, "examples", "worked-example.txt")
DECODER = os.path.join(SOURCE, "tools", "align-decode.py")
MALFORMED_COUNT = b"x5\r\n"  # a report of code 106 from readProblem, called by alignMain
REPORT_ROUTINES = ["readProblem", "readProblem", "alignMain"]  # line by line
MAN_SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "INPUT FORMAT", "EXIT STATUS",
                "FAILURE REPORTS", "FILES", "EXAMPLES"]
EXPLAINER = {"bin/align-explain", "share/man/man1/align-explain.1"}
INSTALLED = {"bin/align", "bin/align-decode", "bin/.debug/align.debug",
             "share/man/man1/align.1", "share/doc/align/README.md"} | EXPLAINER
PACKAGES = {  # package: its files under /usr
    "align": {"bin/align", "bin/align-decode", "share/man/man1/align.1",
              "share/doc/align/README.md"} | EXPLAINER,
    "align-dbg": {"bin/.debug/align.debug"},
}


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL %s" % what)
        return ok

    def close(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0


def run(cmd, stdin=b"", **kwargs):
    return subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          **kwargs)


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.*)$", f.read(), re.M).group(1)


def files_under(root):
    return {os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs}


def sections(binary):
    out = run(["readelf", "-S", "-W", binary]).stdout.decode()
    return set(re.findall(r"\]\s+(\.\S+)", out))


def check_decoded(checks, what, decoded, report):
    """The decoder's output: the report's lines, in order, each named."""
    lines = decoded.stdout.decode().splitlines()
    report_lines = report.decode().replace("\r\n", "\n").splitlines()
    checks.check(decoded.returncode == 0, "%s: decoder exit status %d, stderr %r"
                 % (what, decoded.returncode, decoded.stderr[:300]))
    checks.check(len(lines) == len(report_lines) and all(
        line.startswith(r) for line, r in zip(lines, report_lines)),
        "%s: decoder output %r does not follow the report %r" % (what, lines, report_lines))
    for i, routine in enumerate(REPORT_ROUTINES):
        named = lines[i] if i < len(lines) else ""
        checks.check(re.search(r"\$[0-9A-F]{8}  align::%s\(\) \S+:\d+" % routine, named),
                     "%s: line %d %r does not name %s and its source line"
                     % (what, i + 1, named, routine))


def check_answers(checks, what, cmd):
    with open(EXAMPLE, "rb") as f:
        answer = run(cmd, f.read())
    checks.check((answer.returncode, answer.stdout) == (0, b"57\r\n"),
                 "%s: worked example gave %d %r" % (what, answer.returncode, answer.stdout))


def check_explainer(checks, what, explainer):
    """The explainer beside the program: the worked example's answer."""
    with open(EXAMPLE, "rb") as f:
        explained = run([explainer, "--json"], f.read())
    answer = json.loads(explained.stdout).get("answer") if explained.returncode == 0 else None
    checks.check(answer == 57, "%s: worked example gave %d, answer %r" % (what, explained.returncode, answer))


def check_tree(checks, build, prefix, built_program):
    version = project_version(build)
    installed = run(["cmake", "--install", build, "--prefix", prefix])
    if not checks.check(installed.returncode == 0, "cmake --install: %r" % installed.stderr):
        return
    checks.check(files_under(prefix) == INSTALLED, "installed files %s, expected %s"
                 % (sorted(files_under(prefix)), sorted(INSTALLED)))
    program = os.path.join(prefix, "bin", "align")
    decoder = os.path.join(prefix, "bin", "align-decode")
    check_answers(checks, "installed program", [program])
    check_explainer(checks, "installed explainer", os.path.join(prefix, "bin", "align-explain"))

    # Stripped, linked to its debug file, and with the build's code addresses.
    program_sections = sections(program)
    checks.check(".debug_info" not in program_sections and ".symtab" not in program_sections,
                 "installed program not stripped: %s" % sorted(program_sections))
    checks.check(".gnu_debuglink" in program_sections, "installed program has no debuglink")
    checks.check(".debug_info" in sections(os.path.join(prefix, "bin", ".debug", "align.debug")),
                 "debug file without debug information")
    report = run([program], MALFORMED_COUNT)
    built = run([built_program], MALFORMED_COUNT)
    checks.check(report.returncode == 106 and report.stdout == built.stdout,
                 "installed program's report %r differs from the build's %r"
                 % (report.stdout, built.stdout))

    # The manual page renders without warnings (groff's w: every kind, macros
    # too) and carries the version.
    env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8")
    page = run(["man", "--warnings=w", "-l", os.path.join(prefix, "share/man/man1/align.1")],
               env=env)
    text = page.stdout.decode()
    checks.check(page.returncode == 0 and page.stderr == b"",
                 "man -l: status %d, warnings %r" % (page.returncode, page.stderr.decode()))
    for heading in MAN_SECTIONS:
        checks.check(re.search(r"^%s$" % heading, text, re.M), "manual page lacks " + heading)
    checks.check("align %s" % version in text, "manual page lacks the version " + version)
    checks.check(re.search(r"^\s+CAB$", text, re.M) and "the answer is 57" in text,
                 "manual page lacks the worked example")
    page = run(["man", "--warnings=w", "-l", os.path.join(prefix, "share/man/man1/align-explain.1")],
               env=env)
    checks.check(page.returncode == 0 and page.stderr == b"" and b"align-explain" in page.stdout,
                 "man -l align-explain.1: status %d, warnings %r" % (page.returncode, page.stderr.decode()))

    # The decoder: from stdin and from a file, on the installed program by default.
    check_decoded(checks, "installed decoder, stdin", run([decoder], report.stdout), report.stdout)
    saved = os.path.join(prefix, "report.txt")
    with open(saved, "wb") as f:
        f.write(report.stdout)
    check_decoded(checks, "installed decoder, file", run([decoder, saved]), report.stdout)
    check_decoded(checks, "installed decoder on the build's program",
                  run([decoder, "-e", built_program], built.stdout), built.stdout)
    check_decoder_failures(checks, decoder, program, report.stdout)


def check_decoder_failures(checks, decoder, program, report):
    """What the user sees when the decoder cannot name an address: a message
    on stderr and a non-zero status, never a traceback."""
    debug = os.path.join(os.path.dirname(program), ".debug", "align.debug")
    alien = re.sub(rb"\$[0-9A-F]{8}", b"$00000010", report)  # below any code
    cases = [
        # name, arguments, stdin, status, expected in stderr, expected in stdout
        ("no such program", ["-e", program + ".missing"], report, 2, "cannot read the program", ""),
        ("not a program", ["-e", decoder], report, 2, "not an ELF or Windows program", ""),
        ("no such report", [program + ".report"], b"", 2, "cannot read the report", ""),
        ("address outside the code", [], alien, 1, "1 address not named",
         "$00000010  (not in the code of"),
        ("unknown addr2line", ["--addr2line", "no-such-addr2line"], report, 2,
         "no-such-addr2line is not installed", ""),
    ]
    moved = debug + ".away"
    for name, args, stdin, status, error, output in cases:
        got = run([decoder] + args, stdin)
        check_message(checks, name, got, status, error, output)

    os.rename(debug, moved)
    try:
        got = run([decoder], report)
        check_message(checks, "debug file missing", got, 2, ".debug/align.debug", "")
        with open(moved, "rb") as f, open(debug, "wb") as other:
            data = f.read()  # a debug file of some other build: one byte differs
            other.write(data[:-1] + bytes([data[-1] ^ 0xFF]))
        got = run([decoder], report)
        check_message(checks, "debug file of another build", got, 2, "checksum differs", "")
    finally:
        os.replace(moved, debug)


def check_message(checks, name, got, status, error, output):
    stderr, stdout = got.stderr.decode(), got.stdout.decode()
    checks.check(got.returncode == status and error in stderr and output in stdout
                 and "Traceback" not in stderr,
                 "decoder, %s: status %d, stderr %r, stdout %r" % (name, got.returncode, stderr,
                                                                   stdout[:200]))


def check_deb(checks, build, out, *_):
    version = project_version(build)
    made = run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                "-B", out])
    if not checks.check(made.returncode == 0, "cpack: %r" % made.stdout[-500:]):
        return
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    root = os.path.join(out, "root")
    for package, files in PACKAGES.items():
        deb = os.path.join(out, "%s_%s_%s.deb" % (package, version, arch))
        if not checks.check(os.path.isfile(deb), "no package %s in %s" % (deb, os.listdir(out))):
            return
        listed = run(["dpkg-deb", "-c", deb]).stdout.decode()
        names = {line.split()[-1][len("./usr/"):] for line in listed.splitlines()
                 if not line.startswith("d")}
        checks.check(names == files, "%s holds %s, expected %s" % (package, sorted(names),
                                                                    sorted(files)))
        fields = dict(line.split(": ", 1) for line in run(
            ["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"]
        ).stdout.decode().splitlines())
        checks.check(fields.get("Package") == package and fields.get("Version") == version
                     and fields.get("Architecture") == arch,
                     "%s control fields %r" % (package, fields))
        depends = {d.strip().split(" ")[0] for d in fields.get("Depends", "").split(",")}
        wanted = {"python3", "binutils"} if package == "align" else {"align"}
        checks.check(wanted <= depends, "%s depends on %r, needs %s" % (package, fields.get(
            "Depends"), sorted(wanted)))
        unpacked = run(["dpkg", "-x", deb, root])
        checks.check(unpacked.returncode == 0, "dpkg -x %s: %r" % (deb, unpacked.stderr))
    program = os.path.join(root, "usr", "bin", "align")
    check_answers(checks, "packaged program", [program])
    check_explainer(checks, "packaged explainer", os.path.join(root, "usr", "bin", "align-explain"))
    report = run([program], MALFORMED_COUNT)
    check_decoded(checks, "packaged decoder", run([os.path.join(root, "usr", "bin", "align-decode")],
                                                  report.stdout), report.stdout)


def check_windows(checks, build, out, *_):
    """The decoder on a report of a Windows build under Wine, and its ZIP."""
    program = os.path.join(build, "align.exe")
    report = run_program(["wine", program], input=MALFORMED_COUNT, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    checks.check(report.returncode == 106, "align.exe exit status %d" % report.returncode)
    check_decoded(checks, "decoder on " + program, run([sys.executable, DECODER, "-e", program],
                                                       report.stdout), report.stdout)
    made = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out])
    zips = [f for f in os.listdir(out) if f.endswith(".zip")] if made.returncode == 0 else []
    if not checks.check(len(zips) == 1, "cpack made %s: %r" % (zips, made.stdout[-500:])):
        return
    top = zips[0][:-len(".zip")]
    checks.check(top == "align-%s-%s" % (project_version(build), os.path.basename(build)[6:]),
                 "ZIP named %s" % zips[0])
    with zipfile.ZipFile(os.path.join(out, zips[0])) as z:
        names = {n for n in z.namelist() if not n.endswith("/")}
        expected = {top + "/align.exe", top + "/align-explain.exe", top + "/README.md"}
        checks.check(names == expected, "ZIP holds %s, expected %s" % (sorted(names),
                                                                      sorted(expected)))
        with open(program, "rb") as f:
            checks.check(z.read(top + "/align.exe") == f.read(), "ZIP's align.exe is not the build's")


def main():
    kind, build = sys.argv[1], os.path.abspath(sys.argv[2])
    checks = Checks()
    work = tempfile.mkdtemp(prefix="align-%s-" % kind)
    try:
        {"tree": check_tree, "deb": check_deb, "windows": check_windows}[kind](checks, build, work, *sys.argv[3:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.close()


if __name__ == "__main__":
    sys.exit(main())
