#!/usr/bin/env python3
"""Tests of what a user installs: the installed tree, the Debian packages and
the Windows ZIP, each with the report decoder on a report of the program it
holds.

usage: install_test.py tree BUILD_DIR PROGRAM  cmake --install into a temporary prefix
       install_test.py deb PACKAGES_DIR        the .debs that scripts/package.sh made,
                                               unpacked by dpkg -x
       install_test.py windows BUILD_DIR       a Windows build under Wine, and its ZIP

Each prints a line per failed check and a closing count line; it exits
non-zero when a check failed.
"""
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path[:0] = [os.path.join(SOURCE, "tests", "e2e"), os.path.join(SOURCE, "tools")]
import align_report  # noqa: E402
from launcher import run_program  # noqa: E402

EXAMPLE = os.path.join(SOURCE, "examples", "worked-example.txt")
DECODER = os.path.join(SOURCE, "tools", "align-decode.py")
MALFORMED_COUNT = b"x5\r\n"  # a report of code 106 from readProblem, called by alignMain
REPORT_ROUTINES = ["readProblem", "readProblem", "alignMain"]  # line by line
PROGRAMS = ["align", "align-explain", "align-batch"]  # the installed programs, each with its debug file
MANUAL_PAGES = {  # page: the sections it must have
    "align.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "INPUT FORMAT", "EXIT STATUS",
                "FAILURE REPORTS", "FILES", "EXAMPLES", "REPORTING BUGS", "COPYRIGHT",
                "SEE ALSO"],
    "align-decode.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES",
                       "EXAMPLES", "REPORTING BUGS", "COPYRIGHT", "SEE ALSO"],
    "align-explain.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "OUTPUT", "JSON",
                        "EXIT STATUS", "EXAMPLES", "REPORTING BUGS", "COPYRIGHT", "SEE ALSO"],
    "align-batch.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES",
                      "REPORTING BUGS", "COPYRIGHT", "SEE ALSO"],
}
# The C API's page, installed with the library's development files, and a
# link to it by each function's name.
LIBRARY_PAGE = ("libalign.3", ["NAME", "LIBRARY", "SYNOPSIS", "DESCRIPTION", "RETURN VALUE", "ERRORS",
                               "ATTRIBUTES", "EXAMPLES", "SEE ALSO"])
LIBRARY_PAGE_LINKS = ["align_run.3", "align_answer.3", "align_failure_place.3", "align_code_message.3",
                      "align_context_new.3", "align_context_free.3", "align_context_init.3",
                      "align_context_size.3", "align_context_alignment.3", "align_version.3",
                      "align_version_number.3"]
HEADER = "include/align/align.h"
SONAME = "libalign.so.1"
# A C program on the library: the answer to the statement on stdin.
CONSUMER = r"""
#include <align/align.h>
#include <stdio.h>
int main(void) {
    static char statement[1 << 16];
    size_t size = fread(statement, 1, sizeof statement, stdin);
    align_context* context = align_context_new();
    long long answer = -1;
    int status = align_answer(context, statement, size, &answer);
    align_context_free(context);
    printf("%d %lld\n", status, answer);
    return 0;
}
"""
CONSUMER_PROJECT = """cmake_minimum_required(VERSION 3.20)
project(consumer C)
find_package(align 1 REQUIRED)
add_executable(shared main.c)
target_link_libraries(shared PRIVATE align::align)
add_executable(static main.c)
target_link_libraries(static PRIVATE align::align_static)
"""
DOCS = {"README.md", "NEWS", "examples/worked-example.txt"}  # in share/doc/align
DEBUG_PACKAGE = "align-dbgsym"
LIBRARY_PACKAGES = ("libalign1", "libalign-dev", "python3-align")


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


# The interpreter the Python package is built for (the test runs on it).
PYTHON = sys.executable


def run(cmd, stdin=b"", **kwargs):
    return subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          **kwargs)


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        found = re.search(r"^%s:\w+=(.*)$" % name, f.read(), re.M)
    return found.group(1) if found else None


def files_under(root):
    return {os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs}


def sections(binary):
    out = run(["readelf", "-S", "-W", binary]).stdout.decode()
    return set(re.findall(r"\]\s+(\.\S+)", out))


def debug_file_name(program):
    """The debug file of a program, by its build ID: .build-id/NN/REST.debug."""
    found = re.search(r"Build ID: ([0-9a-f]+)", run(["readelf", "-n", program]).stdout.decode())
    build_id = found.group(1) if found else "none"
    return os.path.join(".build-id", build_id[:2], build_id[2:] + ".debug")


def check_decoded(checks, what, decoded, report):
    """The decoder's output: the report's lines, in order, each named."""
    lines = decoded.stdout.decode().splitlines()
    report_lines = report.decode().splitlines()
    checks.check(decoded.returncode == 0, "%s: decoder exit status %d, stderr %r"
                 % (what, decoded.returncode, decoded.stderr[:300]))
    checks.check(len(lines) == len(report_lines) and all(
        line.startswith(r) for line, r in zip(lines, report_lines)),
        "%s: decoder output %r does not follow the report %r" % (what, lines, report_lines))
    for i, routine in enumerate(REPORT_ROUTINES):
        named = lines[i] if i < len(lines) else ""
        named_pattern = align_report.ADDRESS_PATTERN + r"  align::%s\(\) \S+:\d+\r?$" % routine
        checks.check(re.search(named_pattern, named),
                     "%s: line %d %r does not name %s and its source line"
                     % (what, i + 1, named, routine))


def check_message(checks, name, got, status, error, stdout):
    """A run of the decoder: its status, a message (never a traceback) and,
    where given, its output exactly."""
    stderr = got.stderr.decode()
    checks.check(got.returncode == status and error in stderr and "Traceback" not in stderr
                 and (stdout is None or got.stdout == stdout),
                 "decoder, %s: status %d, stderr %r, stdout %r" % (name, got.returncode, stderr,
                                                                   got.stdout[:200]))


def check_filter(checks, what, decoder, program, report):
    """The decoder as a filter: lines around a report pass as they are, a
    report comes through unchanged without debug information, an input
    without a report is said so."""
    mixed = b"57\r\n" + report + b"after the report\n"
    got = run([decoder, "-e", program], mixed)
    out = got.stdout.split(b"\n")
    checks.check(got.returncode == 0 and out[0] == b"57\r" and out[-2:] == [b"after the report", b""]
                 and re.match(align_report.first_line_pattern(106).encode()
                              + rb"  align::readProblem\(\) .*\r$", out[1]),
                 "%s: decoder on a report among other lines: status %d, %r"
                 % (what, got.returncode, got.stdout[:300]))
    check_message(checks, what + ": no report", run([decoder, "-e", program], b"garbage\r\n"), 1,
                  "no failure report", b"garbage\r\n")
    check_message(checks, what + ": no report, from -", run([decoder, "-e", program, "-"], b""), 1,
                  "no failure report", b"")

    # The program stripped, without its debug file anywhere.
    bare = tempfile.mkdtemp(prefix="align-stripped-")
    try:
        stripped = os.path.join(bare, "bin", "align")
        os.makedirs(os.path.dirname(stripped))
        run(["objcopy", "--strip-all", program, stripped])
        got = run([decoder, "-e", stripped], mixed)
        # A machine with the debug package of this very build installed (the
        # builds are reproducible) has the debug file where binutils looks:
        # the decoder must find it there.
        if os.path.isfile(os.path.join("/usr/lib/debug", debug_file_name(stripped))):
            checks.check(got.returncode == 0 and b"align::readProblem()" in got.stdout,
                         "%s: the system's debug file of the same build not used: status %d, %r"
                         % (what, got.returncode, got.stderr))
            return
        check_message(checks, what + ": no debug information", got, 0, DEBUG_PACKAGE, mixed)
        checks.check(got.stderr.decode().count("\n") == 1 and debug_file_name(stripped)
                     in got.stderr.decode(), "%s: no debug information: not one message naming "
                     "the debug file: %r" % (what, got.stderr))
    finally:
        shutil.rmtree(bare, ignore_errors=True)


def check_decoder_failures(checks, decoder, program, report):
    """What the user sees when the decoder cannot name an address: a message
    on stderr, a non-zero status and the input passed through."""
    alien = re.sub(align_report.ADDRESS_PATTERN.encode(), align_report.address_text(0x10).encode(),
                   report)  # below any code
    cases = [
        # name, arguments, stdin, status, expected in stderr, stdout
        ("no such program", ["-e", program + ".missing"], report, 2, "cannot read the program",
         report),
        ("not a program", ["-e", decoder], report, 2, "not an ELF or Windows program", report),
        ("no such report", [program + ".report"], b"", 2, "cannot read the report", b""),
        ("unknown addr2line", ["--addr2line", "no-such-addr2line"], report, 2,
         "no-such-addr2line is not installed", report),
    ]
    for name, args, stdin, status, error, stdout in cases:
        check_message(checks, name, run([decoder] + args, stdin), status, error, stdout)
    got = run([decoder], alien)
    check_message(checks, "address outside the code", got, 1, "1 address not named", None)
    checks.check(b"$00000010  (not in the code of" in got.stdout,
                 "decoder, address outside the code: %r" % got.stdout)


def check_debug_file_of_another_build(checks, decoder, program, report, debug_dir):
    """A debug file beside the program that the debuglink names but whose
    checksum is another build's."""
    by_id = os.path.join(debug_dir, debug_file_name(program))
    linked = os.path.join(os.path.dirname(program), ".debug", os.path.basename(by_id))
    moved = by_id + ".away"
    os.rename(by_id, moved)
    try:
        os.makedirs(os.path.dirname(linked))
        with open(moved, "rb") as f, open(linked, "wb") as other:
            data = f.read()  # one byte differs
            other.write(data[:-1] + bytes([data[-1] ^ 0xFF]))
        check_message(checks, "debug file of another build", run([decoder], report), 2,
                      "checksum differs", report)
    finally:
        os.replace(moved, by_id)
        shutil.rmtree(os.path.dirname(linked), ignore_errors=True)


def check_answers(checks, what, cmd, example=EXAMPLE):
    with open(example, "rb") as f:
        answer = run(cmd, f.read())
    checks.check((answer.returncode, answer.stdout) == (0, b"57\r\n"),
                 "%s: worked example gave %d %r" % (what, answer.returncode, answer.stdout))


def rendered(page):
    """The text of a manual page, after checking that man and mandoc find
    nothing to warn about (groff's w: every kind, macros too)."""
    env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8")
    shown = run(["man", "--warnings=w", "-l", page], env=env)
    lint = run(["mandoc", "-Tlint", "-W", "warning", page])
    problems = shown.stderr.decode() + lint.stdout.decode() + lint.stderr.decode()
    return shown.returncode == 0 and lint.returncode == 0 and not problems, shown.stdout.decode(), problems


def check_library_page(checks, man_dir, version, suffix=""):
    """libalign(3), clean and whole, and every function's link to it."""
    page, headings = LIBRARY_PAGE
    clean, text, problems = rendered(os.path.join(man_dir, page + suffix))
    checks.check(clean, "%s: man or mandoc warn: %s" % (page, problems))
    for heading in headings:
        checks.check(re.search(r"^%s$" % heading, text, re.M), "%s lacks %s" % (page, heading))
    checks.check("align %s" % version in text, "%s lacks the version %s" % (page, version))
    for link in LIBRARY_PAGE_LINKS:
        path = os.path.join(man_dir, link + suffix)
        checks.check(os.path.islink(path) and os.readlink(path) == page + suffix,
                     "%s is not a link to %s" % (path, page + suffix))
        checks.check(link[:-2] + "(" in text, "%s does not name %s" % (page, link[:-2]))


def check_manual_pages(checks, man_dir, version, suffix=""):
    texts = {}
    for page, headings in MANUAL_PAGES.items():
        clean, text, problems = rendered(os.path.join(man_dir, page + suffix))
        texts[page] = text
        checks.check(clean, "%s: man or mandoc warn: %s" % (page, problems))
        for heading in headings:
            checks.check(re.search(r"^%s$" % heading, text, re.M), "%s lacks %s" % (page, heading))
        checks.check("align %s" % version in text, "%s lacks the version %s" % (page, version))
    checks.check(re.search(r"^\s+CAB$", texts["align.1"], re.M)
                 and re.search(r"the\s+answer\s+is\s+57", texts["align.1"]),
                 "align.1 lacks the worked example")
    return texts


def check_options(checks, decoder, page_text):
    """Every option that -h lists is in the manual page's OPTIONS."""
    helped = run([decoder, "-h"])
    options = set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", helped.stdout.decode()))
    section = re.search(r"^OPTIONS$(.*?)^[A-Z]", page_text, re.M | re.S)
    documented = set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", section.group(1) if section else ""))
    checks.check(helped.returncode == 0 and {"-h", "--help", "-e", "--program", "--addr2line"}
                 <= options, "align-decode -h: status %d, options %s" % (helped.returncode,
                                                                        sorted(options)))
    checks.check(options <= documented, "align-decode(1) lacks the options %s"
                 % sorted(options - documented))


def check_explainer(checks, what, explainer):
    """The explainer beside the program: the worked example's answer."""
    with open(EXAMPLE, "rb") as f:
        explained = run([explainer, "--json"], f.read())
    answer = json.loads(explained.stdout).get("answer") if explained.returncode == 0 else None
    checks.check(answer == 57, "%s: worked example gave %d, answer %r" % (what, explained.returncode, answer))


def library_files(libdir, python_dir, extension, version, build_type):
    """The library's files under an installed prefix."""
    return {HEADER, libdir + "/libalign.so", libdir + "/" + SONAME, libdir + "/libalign.so." + version,
            libdir + "/libalign.a", libdir + "/pkgconfig/align.pc"} \
        | {"share/man/man3/" + page for page in [LIBRARY_PAGE[0]] + LIBRARY_PAGE_LINKS} \
        | {libdir + "/cmake/align/" + n for n in ("alignConfig.cmake", "alignConfigVersion.cmake",
                                                  "alignTargets.cmake",
                                                  "alignTargets-%s.cmake" % (build_type or "noconfig").lower())} \
        | ({python_dir + "/align/" + n for n in ("__init__.py", "_align.pyi", "py.typed", extension)}
           if python_dir else set())


def check_exports(checks, what, library):
    """The shared library: its soname, and the API alone exported."""
    dynamic = run(["readelf", "-d", library]).stdout.decode()
    checks.check("Library soname: [%s]" % SONAME in dynamic, "%s: soname not %s" % (what, SONAME))
    names = run(["nm", "-D", "--defined-only", library]).stdout.decode().split()[2::3]
    checks.check(names and all(n.startswith("align_") for n in names), "%s exports %r" % (what, names))


def check_consumers(checks, what, prefix, libdir, python_dir, work, sanitized=False):
    """The library as its users take it: a C program through pkg-config and
    linked to the static library, a CMake project through find_package, and
    Python's import; each answers 57 on the worked example. A sanitizer
    build's library needs its programs built with the sanitizers too."""
    extra = ["-fsanitize=address,undefined"] if sanitized else []
    lib = os.path.join(prefix, libdir)
    env = dict(os.environ, LD_LIBRARY_PATH=lib, PKG_CONFIG_PATH=os.path.join(lib, "pkgconfig"),
               PYTHONPATH=os.path.join(prefix, python_dir or ""))
    source = os.path.join(work, "main.c")
    with open(source, "w") as f:
        f.write(CONSUMER)
    flags = run(["pkg-config", "--define-variable=prefix=" + prefix, "--cflags", "--libs", "align"],
                env=env).stdout.decode().split()
    programs = {"pkg-config": (["cc", "-std=c11", source, "-o", os.path.join(work, "pc")] + flags + extra, "pc"),
                "static library": (["cc", "-std=c11", "-I" + os.path.join(prefix, "include"), source,
                                    os.path.join(lib, "libalign.a"), "-o", os.path.join(work, "static")]
                                   + extra + (["-lstdc++"] if sanitized else []), "static")}
    for kind, (command, name) in programs.items():
        built = run(command, env=env)
        if checks.check(built.returncode == 0, "%s, %s: %r" % (what, kind, built.stderr[-500:])):
            check_library_answer(checks, "%s, %s" % (what, kind), [os.path.join(work, name)], env)
    with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
        f.write(CONSUMER_PROJECT)
    cmake_build = os.path.join(work, "build")
    configured = run(["cmake", "-S", work, "-B", cmake_build, "-DCMAKE_PREFIX_PATH=" + prefix]
                     + (["-DCMAKE_C_FLAGS=" + " ".join(extra), "-DCMAKE_EXE_LINKER_FLAGS=" + " ".join(extra)
                         + " -lstdc++"] if sanitized else []), env=env)
    built = run(["cmake", "--build", cmake_build], env=env) if configured.returncode == 0 else configured
    if checks.check(built.returncode == 0, "%s, find_package: %r" % (what, (configured.stderr + built.stderr)[-800:])):
        for name in ("shared", "static"):
            check_library_answer(checks, "%s, find_package, %s" % (what, name), [os.path.join(cmake_build, name)],
                                 env)
    if python_dir is None:
        return
    python = run([PYTHON, "-c", "import align, sys; print(0, align.answer(sys.stdin.buffer.read()))"],
                 open(EXAMPLE, "rb").read(), env=env)
    checks.check(python.stdout == b"0 57\n", "%s, import align: %r %r" % (what, python.stdout, python.stderr[-300:]))


def check_library_answer(checks, what, command, env):
    with open(EXAMPLE, "rb") as f:
        answered = run(command, f.read(), env=env)
    checks.check(answered.stdout == b"0 57\n", "%s: %r %r" % (what, answered.stdout, answered.stderr[-300:]))


def check_batch(checks, what, batch, example):
    ran = run([batch, example])
    checks.check(ran.returncode == 0 and ran.stdout == ("%s\t0\t57\n" % example).encode(),
                 "%s: %d %r" % (what, ran.returncode, ran.stdout))


def check_tree(checks, build, prefix, built_program):
    version = cache_value(build, "CMAKE_PROJECT_VERSION")
    split = cache_value(build, "ALIGN_SPLIT_DEBUG") != "OFF"
    installed = run(["cmake", "--install", build, "--prefix", prefix])
    if not checks.check(installed.returncode == 0, "cmake --install: %r" % installed.stderr):
        return
    bin_dir = os.path.join(prefix, "bin")
    libdir = cache_value(build, "CMAKE_INSTALL_LIBDIR")
    # The Python package, where the build has it (not in a sanitizer build).
    package = os.path.join(build, "python", "align")
    python_dir = cache_value(build, "ALIGN_PYTHON_INSTALL_DIR") if os.path.isdir(package) else None
    extension = [n for n in os.listdir(package) if n.endswith(".so")][0] if python_dir else None
    # align-explain's live page, where the build found the WebAssembly toolchain.
    live = {"share/align/align-explain-live.html"} if cache_value(build, "ALIGN_LIVE_PAGE") == "ON" else set()
    expected = live | {"bin/align-decode", "share/align/align_report.py"} | {"bin/" + p for p in PROGRAMS} \
        | {"share/man/man1/" + page for page in MANUAL_PAGES} \
        | {"share/doc/align/" + doc for doc in DOCS | {"LICENSE"}} \
        | library_files(libdir, python_dir, extension, version, cache_value(build, "CMAKE_BUILD_TYPE"))
    if split:
        expected |= {os.path.join("lib/debug", debug_file_name(os.path.join(bin_dir, p)))
                     for p in PROGRAMS}
    checks.check(files_under(prefix) == expected, "installed files %s, expected %s"
                 % (sorted(files_under(prefix)), sorted(expected)))
    program = os.path.join(bin_dir, "align")
    decoder = os.path.join(bin_dir, "align-decode")
    check_answers(checks, "installed program", [program])
    check_answers(checks, "installed program, installed example", [program],
                  os.path.join(prefix, "share/doc/align/examples/worked-example.txt"))
    check_explainer(checks, "installed explainer", os.path.join(prefix, "bin", "align-explain"))
    check_batch(checks, "installed align-batch", os.path.join(bin_dir, "align-batch"), EXAMPLE)
    check_exports(checks, "installed library", os.path.join(prefix, libdir, SONAME))
    check_consumers(checks, "installed library", prefix, libdir, python_dir, tempfile.mkdtemp(dir=prefix),
                    cache_value(build, "ALIGN_SANITIZE") == "ON")

    # Stripped, linked to its debug file, and with the build's code addresses.
    if split:
        program_sections = sections(program)
        checks.check(".debug_info" not in program_sections and ".symtab" not in program_sections
                     and ".comment" not in program_sections,
                     "installed program not stripped: %s" % sorted(program_sections))
        checks.check(".gnu_debuglink" in program_sections, "installed program has no debuglink")
        debug = os.path.join(prefix, "lib/debug", debug_file_name(program))
        checks.check(os.path.isfile(debug) and ".debug_info" in sections(debug),
                     "no debug information in %s" % debug)
    report = run([program], MALFORMED_COUNT)
    built = run([built_program], MALFORMED_COUNT)
    checks.check(report.returncode == 106 and report.stdout == built.stdout,
                 "installed program's report %r differs from the build's %r"
                 % (report.stdout, built.stdout))

    texts = check_manual_pages(checks, os.path.join(prefix, "share/man/man1"), version)
    check_library_page(checks, os.path.join(prefix, "share/man/man3"), version)
    check_options(checks, decoder, texts["align-decode.1"])

    # The decoder: from stdin and from a file, on the installed program by default.
    check_decoded(checks, "installed decoder, stdin", run([decoder], report.stdout), report.stdout)
    saved = os.path.join(prefix, "report.txt")
    with open(saved, "wb") as f:
        f.write(report.stdout)
    check_decoded(checks, "installed decoder, file", run([decoder, saved]), report.stdout)
    check_decoded(checks, "installed decoder on the build's program",
                  run([decoder, "-e", built_program], built.stdout), built.stdout)
    check_filter(checks, "installed decoder", decoder, program, report.stdout)
    check_decoder_failures(checks, decoder, program, report.stdout)
    if split:
        check_debug_file_of_another_build(checks, decoder, program, report.stdout,
                                          os.path.join(prefix, "lib/debug"))


def deb_fields(deb, *names):
    # All the fields, then those asked for: asked for one field alone,
    # dpkg-deb prints its value without its name.
    out = run(["dpkg-deb", "-f", deb]).stdout.decode()
    fields = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line and not line.startswith(" "))
    return {name: value for name, value in fields.items() if name in names}


def check_deb(checks, packages, out, *_):
    """The packages as apt would install them: the program package alone
    (its decoder passes a report through), then with the debug package (the
    decoder names the report's routines); the library's packages with the
    consumers a user builds, and the Python module's import."""
    with open(os.path.join(SOURCE, "debian", "changelog")) as f:
        version = re.match(r"align \(([^)]+)\)", f.read()).group(1)
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    multiarch = run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).stdout.decode().strip()
    debs = {name: os.path.join(packages, "%s_%s_%s.deb" % (name, version, arch))
            for name in ("align", DEBUG_PACKAGE) + LIBRARY_PACKAGES}
    for deb in debs.values():
        if not checks.check(os.path.isfile(deb), "no package %s in %s" % (deb, os.listdir(packages))):
            return
    root = os.path.join(out, "root")
    run(["dpkg", "-x", debs["align"], root])
    program = os.path.join(root, "usr", "bin", "align")
    expected = {"usr/bin/align-decode", "usr/share/align/align_report.py", "usr/share/align/align-explain-live.html",
                "usr/share/doc/align/copyright",
                "usr/share/doc/align/changelog.gz", "usr/share/lintian/overrides/align"} \
        | {"usr/bin/" + p for p in PROGRAMS} \
        | {"usr/share/man/man1/%s.gz" % page for page in MANUAL_PAGES} \
        | {"usr/share/doc/align/" + d + (".gz" if d in ("README.md", "NEWS") else "") for d in DOCS}
    checks.check(files_under(root) == expected, "align holds %s, expected %s"
                 % (sorted(files_under(root)), sorted(expected)))
    debug_files = {os.path.join("usr/lib/debug", debug_file_name(os.path.join(root, "usr/bin", p)))
                   for p in PROGRAMS} | {"usr/share/doc/" + DEBUG_PACKAGE}  # the link to align's
    checks.check(held_files(debs[DEBUG_PACKAGE]) == debug_files, "%s holds %s, expected %s" % (
        DEBUG_PACKAGE, sorted(held_files(debs[DEBUG_PACKAGE])), sorted(debug_files)))

    fields = deb_fields(debs["align"], "Package", "Version", "Architecture", "Depends")
    checks.check((fields.get("Package"), fields.get("Version"), fields.get("Architecture"))
                 == ("align", version, arch), "align control fields %r" % fields)
    depends = {d.strip().split(" ")[0] for d in fields.get("Depends", "").split(",")}
    checks.check({"python3", "binutils"} <= depends, "align depends on %r" % fields.get("Depends"))
    fields = deb_fields(debs[DEBUG_PACKAGE], "Package", "Depends")
    checks.check(fields.get("Depends") == "align (= %s)" % version,
                 "%s depends on %r" % (DEBUG_PACKAGE, fields.get("Depends")))
    with open(os.path.join(root, "usr/share/doc/align/copyright")) as copyright_file, \
            gzip.open(os.path.join(root, "usr/share/doc/align/changelog.gz"), "rt") as changelog:
        checks.check("License: Expat" in copyright_file.read()
                     and changelog.read().startswith("align (%s)" % version),
                     "align's copyright file or changelog is not the project's")

    check_answers(checks, "packaged program", [program])
    check_answers(checks, "packaged program, packaged example", [program],
                  os.path.join(root, "usr/share/doc/align/examples/worked-example.txt"))
    checks.check(".debug_info" not in sections(program), "packaged program not stripped")
    check_explainer(checks, "packaged explainer", os.path.join(root, "usr", "bin", "align-explain"))
    check_batch(checks, "packaged align-batch", os.path.join(root, "usr", "bin", "align-batch"), EXAMPLE)
    texts = check_manual_pages(checks, os.path.join(root, "usr/share/man/man1"), version, ".gz")
    decoder = os.path.join(root, "usr", "bin", "align-decode")
    check_options(checks, decoder, texts["align-decode.1"])

    report = run([program], MALFORMED_COUNT).stdout
    alone = run([decoder], report)
    check_message(checks, "packaged decoder without " + DEBUG_PACKAGE, alone, 0, DEBUG_PACKAGE,
                  report)
    run(["dpkg", "-x", debs[DEBUG_PACKAGE], root])
    check_decoded(checks, "packaged decoder with " + DEBUG_PACKAGE, run([decoder], report), report)

    check_library_debs(checks, debs, version, multiarch, out)


def held_files(deb):
    listed = run(["dpkg-deb", "-c", deb]).stdout.decode()
    return {line.split()[5][2:] for line in listed.splitlines() if line[0] in "-l"}


def check_library_debs(checks, debs, version, multiarch, out):
    """libalign1, libalign-dev and python3-align: their files and
    dependencies, and, unpacked together, what a user builds on them."""
    lib = "usr/lib/" + multiarch
    docs = lambda name: {"usr/share/doc/%s/copyright" % name, "usr/share/doc/%s/changelog.gz" % name}  # noqa: E731
    held = {
        "libalign1": {lib + "/" + SONAME, lib + "/libalign.so." + version} | docs("libalign1"),
        "libalign-dev": {"usr/" + HEADER, lib + "/libalign.so", lib + "/libalign.a", lib + "/pkgconfig/align.pc"}
        | {lib + "/cmake/align/" + n for n in ("alignConfig.cmake", "alignConfigVersion.cmake",
                                               "alignTargets.cmake", "alignTargets-none.cmake")}
        | {"usr/share/man/man3/%s.gz" % page for page in [LIBRARY_PAGE[0]] + LIBRARY_PAGE_LINKS}
        | docs("libalign-dev"),
        "python3-align": {"usr/lib/python3/dist-packages/align/" + n
                          for n in ("__init__.py", "_align.pyi", "py.typed", "_align.abi3.so")} | docs("python3-align"),
    }
    for name, files in held.items():
        found = held_files(debs[name])
        if name == "python3-align":  # the extension's name carries the interpreter's tag
            found = {re.sub(r"_align\..*\.so$", "_align.abi3.so", f) for f in found}
        checks.check(found == files, "%s holds %s, expected %s" % (name, sorted(found), sorted(files)))
    depends = lambda name: {d.strip().split(" ")[0] for d in deb_fields(debs[name], "Depends")  # noqa: E731
                            .get("Depends", "").split(",")}
    checks.check("libalign1" in depends("python3-align") and "python3" in depends("python3-align"),
                 "python3-align depends on %r" % depends("python3-align"))
    checks.check(deb_fields(debs["libalign-dev"], "Depends").get("Depends", "").startswith(
        "libalign1 (= %s)" % version), "libalign-dev depends on %r" % depends("libalign-dev"))
    checks.check(deb_fields(debs["libalign1"], "Multi-Arch").get("Multi-Arch") == "same",
                 "libalign1 is not Multi-Arch: same")
    root = os.path.join(out, "library-root")
    for name in LIBRARY_PACKAGES:
        run(["dpkg", "-x", debs[name], root])
    check_exports(checks, "packaged library", os.path.join(root, lib, SONAME))
    check_library_page(checks, os.path.join(root, "usr/share/man/man3"), version, ".gz")
    work = os.path.join(out, "consumers")
    os.makedirs(work)
    check_consumers(checks, "packaged library", os.path.join(root, "usr"), "lib/" + multiarch,
                    "lib/python3/dist-packages", work)


def check_windows(checks, build, out, *_):
    """The decoder on a report of a Windows build under Wine, and its ZIP,
    whose README's way of naming the addresses must name them."""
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
    platform = os.path.basename(build)[6:]
    checks.check(top == "align-%s-%s" % (cache_value(build, "CMAKE_PROJECT_VERSION"), platform),
                 "ZIP named %s" % zips[0])
    with zipfile.ZipFile(os.path.join(out, zips[0])) as z:
        names = {n for n in z.namelist() if not n.endswith("/")}
        expected = {top + "/" + n for n in ("align.exe", "align-explain.exe", "README.txt", "LICENSE.txt",
                                            "examples/worked-example.txt", "libalign.dll", "lib/libalign.dll.a",
                                            HEADER)}
        if cache_value(build, "ALIGN_LIVE_PAGE") == "ON":
            expected.add(top + "/align-explain-live.html")
        checks.check(names == expected, "ZIP holds %s, expected %s" % (sorted(names),
                                                                      sorted(expected)))
        with open(program, "rb") as f:
            checks.check(z.read(top + "/align.exe") == f.read(), "ZIP's align.exe is not the build's")
        readme = z.read(top + "/README.txt").decode()
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            checks.check(z.read(top + "/LICENSE.txt").decode() == f.read().replace("\n", "\r\n"),
                         "ZIP's LICENSE.txt is not the licence with CR LF")
    checks.check("\n" not in readme.replace("\r\n", ""), "README.txt has lines not ended by CR LF")
    check_windows_library(checks, os.path.join(out, zips[0]), top, platform, out)

    # The README's addr2line command line, as it stands, on the report.
    command = re.search(r"^ +(sed .*\\\r\n.*addr2line.*)\r\n", readme, re.M)
    if not checks.check(command, "README.txt has no addr2line command line"):
        return
    shell = command.group(1).replace("\\\r\n", "\\\n")
    if platform == "win64":
        shell = shell.replace("i686-w64-mingw32", "x86_64-w64-mingw32")
    saved = os.path.join(out, "report.txt")
    with open(saved, "wb") as f:
        f.write(report.stdout)
    shutil.copy(program, out)
    named = run(["bash", "-c", shell], cwd=out)
    found = re.findall(r"^align::(\w+)\(\)$", named.stdout.decode(), re.M)
    checks.check(named.returncode == 0 and found == REPORT_ROUTINES[1:],  # the address lines
                 "README.txt's addr2line line named %r: %r" % (found, named.stderr[-300:]))


def check_windows_library(checks, zip_file, top, platform, out):
    """A C program built with mingw-w64 on the ZIP's header and import
    library answers the worked example under Wine, with the DLL beside it."""
    unpacked = os.path.join(out, "unpacked")
    with zipfile.ZipFile(zip_file) as z:
        z.extractall(unpacked)
    folder = os.path.join(unpacked, top)
    source = os.path.join(out, "consumer.c")
    with open(source, "w") as f:
        f.write(CONSUMER)
    compiler = ("i686" if platform == "win32" else "x86_64") + "-w64-mingw32-gcc"
    consumer = os.path.join(folder, "consumer.exe")
    built = run([compiler, "-std=c11", "-I" + os.path.join(folder, "include"), source,
                 os.path.join(folder, "lib", "libalign.dll.a"), "-o", consumer])
    if not checks.check(built.returncode == 0, "%s on the ZIP's library: %r" % (compiler, built.stderr[-500:])):
        return
    with open(EXAMPLE, "rb") as f:
        answered = run_program(["wine", consumer], input=f.read(), stdout=subprocess.PIPE)
    checks.check(answered.stdout.replace(b"\r\n", b"\n") == b"0 57\n",
                 "the ZIP's DLL under Wine: %r" % answered.stdout)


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
