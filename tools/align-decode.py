#!/usr/bin/env python3
"""align-decode: names the routine and source line of each address in a
failure report of align.

usage: align-decode [-h] [-e PROGRAM] [--addr2line TOOL] [REPORT]

A filter: it copies its input (REPORT, or standard input) to standard
output byte for byte, and after each address of a failure report (the
"Runtime error N at $XXXXXXXX" line and the address lines under it) it
adds the routine and source line of that address, before the line's end.
Where the names cannot be found (no debug information, no addr2line) the
input still comes through unchanged, and one message on standard error
says what is missing.

PROGRAM is the binary that wrote the report: by default the align installed
beside this script. Its debug information is the binary's own, or its debug
file: by build ID in lib/debug/.build-id/ under the program's prefix or in
/usr/lib/debug/.build-id/, or by GNU debuglink beside it, in its .debug/
folder or under /usr/lib/debug. binutils' addr2line does the lookup: the
mingw-w64 one for a Windows .exe, a cross one for another machine's ELF
binary.

Exit status: 0 when every address was named, or the report was passed
through because the debug information is not installed; 1 when the input
holds no failure report, or an address is not in the program's code or has
no debug information; 2 when the report or the program cannot be read, the
debug file is another build's or the addr2line tool is missing (the input
is passed through all the same).
"""
import argparse
import os
import platform
import re
import shutil
import struct
import subprocess
import sys
import zlib

# The report's form (align_report.py): beside this script in the source
# tree, in share/align of the prefix where it is installed. Read, not
# compiled into a cache beside it, which the installation does not own.
HERE = os.path.dirname(os.path.realpath(__file__))
sys.path[:0] = [os.path.join(os.path.dirname(HERE), "share", "align"), HERE]
sys.dont_write_bytecode = True
import align_report  # noqa: E402

GLOBAL_DEBUG_DIR = "/usr/lib/debug"
DEBUG_PACKAGE = "align-dbgsym"

# addr2line and the Debian package that has it, by the binary's machine.
PE_TOOLS = {0x14C: ("i686-w64-mingw32-addr2line", "binutils-mingw-w64-i686"),
            0x8664: ("x86_64-w64-mingw32-addr2line", "binutils-mingw-w64-x86-64")}
ELF_MACHINES = {3: ("i686", "i686-linux-gnu"), 62: ("x86_64", "x86_64-linux-gnu"),
                183: ("aarch64", "aarch64-linux-gnu"), 40: ("armv7l", "arm-linux-gnueabihf")}
ELF_EXECUTABLE = 0x4       # SHF_EXECINSTR
ELF_NOBITS = 8             # SHT_NOBITS: a section without contents in the file
PE_CODE = 0x20 | 0x20000000  # IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE


class DecodeError(Exception):
    """A problem that leaves the addresses unnamed, with exit status 2."""


class NoDebugInformation(Exception):
    """The program's debug information is not installed: the report passes
    through unnamed, with exit status 0."""


class Image:
    """What the decoder needs of a binary: its format and machine, its code's
    address ranges, whether it has debug information itself, and where its
    separate debug information would be."""

    def __init__(self, fmt, machine, code, has_debug, debuglink=None, build_id=None):
        self.fmt, self.machine, self.code, self.has_debug = fmt, machine, code, has_debug
        self.debuglink, self.build_id = debuglink, build_id

    def in_code(self, address):
        return any(start <= address < end for start, end in self.code)


def read_elf(data):
    wide = data[4] == 2
    order = "<" if data[5] == 1 else ">"
    machine, = struct.unpack_from(order + "H", data, 18)
    if wide:
        shoff, = struct.unpack_from(order + "Q", data, 0x28)
        shentsize, shnum, shstrndx = struct.unpack_from(order + "HHH", data, 0x3A)
        layout = order + "IIQQQQ"
    else:
        shoff, = struct.unpack_from(order + "I", data, 0x20)
        shentsize, shnum, shstrndx = struct.unpack_from(order + "HHH", data, 0x2E)
        layout = order + "IIIIII"
    headers = [struct.unpack_from(layout, data, shoff + i * shentsize) for i in range(shnum)]
    names_offset = headers[shstrndx][4] if shstrndx < shnum else 0

    def name_of(offset):
        return data[names_offset + offset:data.index(b"\0", names_offset + offset)].decode()

    code, has_debug, debuglink, build_id = [], False, None, None
    for name_index, kind, flags, address, offset, size in headers:
        name = name_of(name_index) if names_offset else ""
        contents = data[offset:offset + size] if kind != ELF_NOBITS else b""
        if flags & ELF_EXECUTABLE and size:
            code.append((address, address + size))
        if name in (".debug_info", ".zdebug_info") and contents:
            has_debug = True
        elif name == ".gnu_debuglink" and contents:
            file_name = contents[:contents.index(b"\0")].decode()
            crc, = struct.unpack_from(order + "I", contents, len(contents) - 4)
            debuglink = (file_name, crc)
        elif name == ".note.gnu.build-id" and contents:
            name_size, desc_size = struct.unpack_from(order + "II", contents, 0)
            start = 12 + (name_size + 3) // 4 * 4
            build_id = contents[start:start + desc_size].hex()
    return Image("elf", machine, code, has_debug, debuglink, build_id)


def read_pe(data):
    pe, = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    machine, sections, symbols_at, symbols, optional_size = struct.unpack_from("<HHxxxxIIH", data, pe + 4)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    image_base, = struct.unpack_from("<Q", data, optional + 24) if magic == 0x20B \
        else struct.unpack_from("<I", data, optional + 28)
    strings = symbols_at + symbols * 18  # the COFF string table follows the symbols
    code, has_debug = [], False
    for i in range(sections):
        at = optional + optional_size + i * 40
        raw_name = data[at:at + 8].rstrip(b"\0").decode()
        if raw_name.startswith("/"):  # a long name, in the string table
            start = strings + int(raw_name[1:])
            raw_name = data[start:data.index(b"\0", start)].decode()
        virtual_size, virtual_address = struct.unpack_from("<II", data, at + 8)
        characteristics, = struct.unpack_from("<I", data, at + 36)
        if characteristics & PE_CODE:
            start = image_base + virtual_address
            code.append((start, start + virtual_size))
        if raw_name == ".debug_info":
            has_debug = True
    return Image("pe", machine, code, has_debug)


def read_image(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise DecodeError("cannot read the program %s: %s (name the binary that wrote the "
                          "report with -e PROGRAM)" % (path, e.strerror))
    try:
        if data[:4] == b"\x7fELF":
            return read_elf(data)
        if data[:2] == b"MZ":
            return read_pe(data)
    except (struct.error, ValueError, IndexError, UnicodeDecodeError):
        pass
    raise DecodeError("%s is not an ELF or Windows program" % path)


def debug_file(path, image):
    """The file whose debug information names the program's addresses: the
    program itself, or its separate debug file."""
    if image.has_debug:
        return path
    folder = os.path.dirname(os.path.abspath(path))
    by_id = []
    if image.build_id:
        # The prefix's own folder first (bin/.. of any prefix), then the
        # system's, where binutils looks.
        name = os.path.join(".build-id", image.build_id[:2], image.build_id[2:] + ".debug")
        prefix_debug_dir = os.path.join(os.path.dirname(folder), "lib", "debug")
        by_id = [os.path.join(d, name) for d in dict.fromkeys([prefix_debug_dir, GLOBAL_DEBUG_DIR])]
        for place in by_id:
            if os.path.isfile(place):
                return place
    linked = []
    if image.debuglink:
        name, crc = image.debuglink
        linked = [os.path.join(folder, name), os.path.join(folder, ".debug", name),
                  GLOBAL_DEBUG_DIR + os.path.join(folder, name)]
        present = [place for place in linked if os.path.isfile(place)]
        for place in present:
            with open(place, "rb") as f:
                if zlib.crc32(f.read()) == crc:
                    return place
        if present:
            raise DecodeError("the debug file %s does not belong to %s (its checksum differs): "
                              "install the two from the same build" % (present[0], path))
    if not by_id and not linked:
        raise NoDebugInformation("%s has no debug information and names no debug file" % path)
    raise NoDebugInformation("%s has no debug information of its own, and its debug file %s is "
                             "not installed (the Debian package %s holds it)"
                             % (path, " or ".join(by_id or linked), DEBUG_PACKAGE))


def addr2line_tool(image, chosen):
    """The addr2line that reads this binary: the one named, else the
    mingw-w64 one for a Windows program, else the host's or a cross one."""
    if chosen:
        tool, package = chosen, None
    elif image.fmt == "pe":
        if image.machine not in PE_TOOLS:
            raise DecodeError("a Windows program for machine 0x%X, which no mingw-w64 addr2line "
                              "reads" % image.machine)
        tool, package = PE_TOOLS[image.machine]
    else:
        host, triplet = ELF_MACHINES.get(image.machine, (None, None))
        cross = triplet + "-addr2line" if triplet else None
        tool = cross if host != platform.machine() and cross and shutil.which(cross) else "addr2line"
        package = "binutils"
    if not shutil.which(tool):
        raise DecodeError("%s is not installed%s" % (
            tool, " (Debian package %s)" % package if package else ""))
    return tool


def resolve(tool, path, addresses):
    """Gives, for each address, the list of (routine, source line) from the
    innermost inlined routine out; None where addr2line knows nothing."""
    if not addresses:
        return {}
    # Names come mangled and go through c++filt: the 32-bit mingw-w64
    # addr2line's -C takes the leading underscore of a C++ name for the
    # target's symbol prefix and then cannot demangle the rest.
    run = subprocess.run([tool, "-a", "-f", "-i", "-e", path]
                         + ["0x%x" % a for a in addresses],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        raise DecodeError("%s failed on %s: %s" % (tool, path, run.stderr.strip()))
    frames, current = {}, None
    lines = run.stdout.splitlines()
    i = 0
    while i < len(lines):
        if re.fullmatch(r"0x[0-9a-f]+", lines[i]):
            current = int(lines[i], 16)
            frames[current] = []
            i += 1
            continue
        routine, where = lines[i], lines[i + 1] if i + 1 < len(lines) else "??:0"
        known_line = not where.startswith("??")
        if routine != "??" or known_line:
            frames[current].append((routine, where if known_line else None))
        i += 2
    routines = demangle(sorted({routine for found in frames.values() for routine, _ in found}))
    return {a: [(routines[r], where) for r, where in frames[a]] if frames.get(a) else None
            for a in addresses}


def demangle(names):
    """Gives each C++ symbol name its source form; the names as they are
    where binutils' c++filt is not installed."""
    if not shutil.which("c++filt"):
        return {name: name for name in names}
    run = subprocess.run(["c++filt"], input="\n".join(names) + "\n",
                         stdout=subprocess.PIPE, text=True)
    plain = run.stdout.splitlines()
    if run.returncode != 0 or len(plain) != len(names):
        return {name: name for name in names}
    return dict(zip(names, plain))


def describe(frames):
    parts = []
    for routine, where in frames:
        parts.append(routine + (" " + where if where else ""))
    return parts[0] + "".join(", inlined in " + p for p in parts[1:])


def notes_for(addresses, program, chosen_tool):
    """Gives each address its note, and the count of addresses unnamed."""
    image = read_image(program)
    names_from = debug_file(program, image)
    tool = addr2line_tool(image, chosen_tool)
    wanted = sorted(set(addresses))
    names = resolve(tool, names_from, [a for a in wanted if image.in_code(a)])
    notes, unnamed = {}, 0
    for address in wanted:
        if not image.in_code(address):
            notes[address] = "(not in the code of %s)" % program
            unnamed += 1
        elif names.get(address) is None:
            notes[address] = "(no debug information for this address in %s)" % program
            unnamed += 1
        else:
            notes[address] = describe(names[address])
    return notes, unnamed


def annotated(lines, found, notes):
    """The input with each report address's note before its line's end (the
    input's bytes are Latin-1 characters here, the notes' their UTF-8)."""
    out = []
    for number, line in enumerate(lines):
        if number in found:
            text = line.rstrip("\r\n")
            note = notes[found[number]].encode("utf-8").decode("latin-1")
            line = "%s  %s%s" % (text, note, line[len(text):])
        out.append(line)
    return "".join(out)


def read_input(report):
    if report in (None, "-"):
        return sys.stdin.buffer.read()
    try:
        with open(report, "rb") as f:
            return f.read()
    except OSError as e:
        raise DecodeError("cannot read the report %s: %s" % (report, e.strerror))


def warn(message):
    sys.stderr.write("align-decode: %s\n" % message)


def main(argv):
    # Latin-1 both ways and no newline translation: every byte of the input
    # comes out as it came in.
    sys.stdout.reconfigure(encoding="latin-1", newline="")
    ap = argparse.ArgumentParser(prog="align-decode", description=(
        "Copies a failure report of align to standard output and names the routine and "
        "source line of each of its addresses."))
    ap.add_argument("-e", "--program", default=os.path.join(HERE, "align"),
                    help="the binary that wrote the report (default: the align beside this script)")
    ap.add_argument("--addr2line", metavar="TOOL",
                    help="the addr2line to use (default: chosen by the binary's machine)")
    ap.add_argument("report", nargs="?", metavar="REPORT",
                    help="the file that holds the report (default, or -: standard input)")
    args = ap.parse_args(argv)
    try:
        try:
            text = read_input(args.report).decode("latin-1")
        except DecodeError as e:
            warn(e)
            return 2
        lines = re.findall(r"[^\n]*\n|[^\n]+\Z", text)
        found = align_report.addresses_in(lines)
        if not found:
            sys.stdout.write(text)
            warn("no failure report of align in the input")
            return 1
        try:
            notes, unnamed = notes_for(found.values(), args.program, args.addr2line)
        except (NoDebugInformation, DecodeError) as e:
            sys.stdout.write(text)
            warn("%s: the report is passed through unnamed" % e)
            return 0 if isinstance(e, NoDebugInformation) else 2
        sys.stdout.write(annotated(lines, found, notes))
        sys.stdout.flush()
    except BrokenPipeError:  # the reader of the output is gone (| head)
        sys.stderr.close()
        return 1
    except KeyboardInterrupt:
        return 130
    if unnamed:
        warn("%d address%s not named: is %s the binary that wrote the report?"
             % (unnamed, "" if unnamed == 1 else "es", args.program))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
