#!/usr/bin/env python3
"""What the compiler must refuse: a writer passed to a reader's operation
(and the other way round), an include from a layer upward, a kernel that
reads the solver's problem other than through its argument, and an
instruction set's target that names more or less than whole features.
Each case is compiled as a file of the library would be, with that
library's include directories, beside a control that differs only in the
line under test and must compile, so that a refusal is the line's and not
the flags'.

usage: compile_checks.py CXX SOURCE_DIR LIBRARY:LAYER=QUOTE_DIR|INCLUDE_DIR|... ...

one argument a library: its name, its LAYER (os, runtime, solver, or
lib and explain beside the program, on the faces, or json, the tools'
JSON writer, under none of them) and the library's include directories; QUOTE_DIR is the folder of its sources,
where a quoted include looks first. The solver's are also a user's of the
runtime's public headers, for the streams' cases.
"""
import os
import re
import subprocess
import sys
import tempfile

# The layers' headers, by what a library may include: a layer sees its own
# headers and the public ones of the layers below, nothing above; the
# explainer and the library's C API, beside the program, the runtime's and
# the solver's faces alone.
LAYER_INCLUDES = {
    "os": {"allowed": ["os.h"],
           "refused": ["runtime/stream.h", "stream_internal.h", "solver/driver.h"]},
    "runtime": {"allowed": ["os.h", "stream_internal.h", "runtime/stream.h"],
                "refused": ["solver/driver.h"]},
    "solver": {"allowed": ["runtime/stream.h", "driver.h", "solver/problem.h", "table/table_passes.h",
                           "isa/dispatch.h"],
               "refused": ["os.h", "stream_internal.h", "runtime/stream_internal.h"]},
    "json": {"allowed": ["json/json_writer.h"],
             "refused": ["runtime/stream.h", "solver/problem.h", "os.h", "align/align.h"]},
    "lib": {"allowed": ["align/align.h", "solver/hosted_run.h", "solver/run_codes.h", "runtime/hosted_runtime.h"],
            "refused": ["problem_state.h", "solver/problem_state.h", "driver.h", "solver/driver.h", "run_state.h",
                        "runtime/run_state.h", "memory_run.h", "os.h", "stream_internal.h", "read/read_steps.h"]},
    "explain": {"allowed": ["runtime/reader_view.h", "solver/read_problem.h", "solver/solve.h", "statement.h",
                            "json/json_writer.h"],
                "refused": ["solver/table/table_passes.h", "solver/problem_state.h", "table/table_passes.h",
                            "isa/registry.h", "problem_state.h", "os.h", "stream_internal.h", "read/read_steps.h",
                            "solver/read/read_steps.h"]},
}

STREAMS_PROLOGUE = """#include <cstdint>
#include "runtime/reader.h"
#include "runtime/writer.h"
void use() {
    uint8_t c = 0;
"""
# (what, the line that compiles, the line that must not)
STREAM_ROLES = [
    ("a writer passed to readChar", "align::readChar(align::standardInput(), c);",
     "align::readChar(align::standardOutput(), c);"),
    ("a reader passed to writeLineEnd", "align::writeLineEnd(align::standardOutput());",
     "align::writeLineEnd(align::standardInput());"),
    ("a writer bound as a reader", "align::TextReader& in = align::standardInput(); (void)in;",
     "align::TextReader& in = align::standardOutput(); (void)in;"),
]

# The solver's own rules, compiled as its files are: (what, the text before
# the line, the line that compiles, the line that must not, a word the
# refusal names). A kernel sees the lane rows and its set, not the run's
# state; a target's instruction sets must be whole features.
SOLVER_CASES = [
    ("a kernel that reads the global problem", '#include "isa/avx2/set.h"\n#include "table/kernel_lane_rows.h"\n',
     "int rowsOf(const align::Problem& problem) { return problem.n1; }",
     "int rowsOf(const align::Problem&) { return align::problem().n1; }", "problem"),
    ("a target with part of a feature", '#include "isa/target.h"\n',
     'static_assert(align::featuresOfTarget("avx2,bmi,bmi2") == (align::FEATURE_AVX2 | align::FEATURE_BMI));',
     'static_assert(align::featuresOfTarget("avx2,bmi") == align::FEATURE_AVX2);', "namesOnlyPartOfAFeature"),
    ("a target with an instruction set no feature stands for", '#include "isa/target.h"\n',
     'static_assert(align::featuresOfTarget("avx2") == align::FEATURE_AVX2);',
     'static_assert(align::featuresOfTarget("avx2,fma") == align::FEATURE_AVX2);',
     "namesAnInstructionSetNoFeatureStandsFor"),
]

# A relative path out of a folder reaches past the include directories.
RELATIVE_INCLUDE = re.compile(r'^\s*#\s*include\s*"\.\./', re.M)
LAYER_FOLDERS = ["runtime", "solver", "explain", "lib", "json"]


def compiles(cxx, folder, quote_dir, includes, text):
    """(compiled, the compiler's messages) for `text` as a file of the library."""
    path = os.path.join(folder, "check.cpp")
    with open(path, "w") as f:
        f.write(text)
    flags = ["-std=c++20", "-fsyntax-only", "-iquote", quote_dir] + ["-I" + d for d in includes]
    run = subprocess.run([cxx] + flags + [path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return run.returncode == 0, run.stdout


def main(argv):
    cxx, source = argv[0], argv[1]
    libraries = []
    for argument in argv[2:]:
        library, dirs = argument.split("=", 1)
        quote_dir, *includes = dirs.split("|")
        libraries.append((*library.split(":"), quote_dir, [d for d in includes if d]))
    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAIL %s" % what)

    with tempfile.TemporaryDirectory() as folder:
        for name, layer, quote_dir, includes in libraries:
            for header in LAYER_INCLUDES[layer]["allowed"]:
                ok, messages = compiles(cxx, folder, quote_dir, includes, '#include "%s"\n' % header)
                check(ok, "%s: #include \"%s\" does not compile:\n%s" % (name, header, messages))
            for header in LAYER_INCLUDES[layer]["refused"]:
                ok, messages = compiles(cxx, folder, quote_dir, includes, '#include "%s"\n' % header)
                check(not ok and header in messages,
                      "%s: #include \"%s\" is not refused for want of the header:\n%s" % (name, header, messages))
        _, _, quote_dir, includes = next(library for library in libraries if library[1] == "solver")
        for what, allowed, refused in STREAM_ROLES:
            ok, messages = compiles(cxx, folder, quote_dir, includes, STREAMS_PROLOGUE + allowed + "\n}\n")
            check(ok, "%s: the control does not compile:\n%s" % (what, messages))
            ok, messages = compiles(cxx, folder, quote_dir, includes, STREAMS_PROLOGUE + refused + "\n}\n")
            check(not ok and "TextWriter" in messages and "TextReader" in messages,
                  "%s compiles, or fails otherwise:\n%s" % (what, messages))
        for what, prologue, allowed, refused, named in SOLVER_CASES:
            ok, messages = compiles(cxx, folder, quote_dir, includes, prologue + allowed + "\n")
            check(ok, "%s: the control does not compile:\n%s" % (what, messages))
            ok, messages = compiles(cxx, folder, quote_dir, includes, prologue + refused + "\n")
            check(not ok and named in messages, "%s compiles, or fails otherwise:\n%s" % (what, messages))
    relative = []
    for top in LAYER_FOLDERS:
        for folder, _, files in os.walk(os.path.join(source, top)):
            for name in files:
                with open(os.path.join(folder, name), errors="replace") as f:
                    if RELATIVE_INCLUDE.search(f.read()):
                        relative.append(os.path.relpath(os.path.join(folder, name), source))
    check(not relative, "includes by a relative path out of their folder: %s" % ", ".join(relative))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
