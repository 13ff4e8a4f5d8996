#!/usr/bin/env python3
"""align-decode: names the routine and source line of each address in a
failure report of align.

usage: align-decode [-e PROGRAM] [--addr2line TOOL] [REPORT]

Reads the report from REPORT or standard input and prints each line, with
the routine and source line of its address after it. PROGRAM is the binary
that wrote the report: by default the align installed beside this script.
Its debug information is the binary's own or its separate debug file
(GNU debuglink: PROGRAM's folder, its .debug/ folder, /usr/lib/debug plus
that folder; or /usr/lib/debug/.build-id/). binutils' addr2line does the
lookup: the mingw-w64 one for a Windows .exe, a cross one for another
machine's ELF binary.

Exit status: 0 when every address was named, 1 when an address is not in
the program's code or has no debug information, 2 when the program, its
debug information or the addr2line tool is missing.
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

ADDRESS = re.compile(r"\$([0-9A-Fa-f]{8})\b")
GLOBAL_DEBUG_DIR = "/usr/lib/debug"

# addr2line and the Debian package that has it, by the binary's machine.
PE_TOOLS = {0x14C: ("i686-w64-mingw32-addr2line", "binutils-mingw-w64-i686"),
            0x8664: ("x86_64-w64-mingw32-addr2line", "binutils-mingw-w64-x86-64")}
ELF_MACHINES = {3: ("i686", "i686-linux-gnu"), 62: ("x86_64", "x86_64-linux-gnu"),
                183: ("aarch64", "aarch64-linux-gnu"), 40: ("armv7l", "arm-linux-gnueabihf")}
ELF_EXECUTABLE = 0x4       # SHF_EXECINSTR
ELF_NOBITS = 8             # SHT_NOBITS: a section without contents in the file
PE_CODE = 0x20 | 0x20000000  # IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE


class DecodeError(Exception):
    """A problem that ends the run with a message and exit status 2."""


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
    """Checks that addr2line will find debug information for the program:
    its own, or a separate file that belongs to it."""
    if image.has_debug:
        return
    folder = os.path.dirname(os.path.abspath(path))
    places = []
    if image.debuglink:
        name, crc = image.debuglink
        places = [os.path.join(folder, name), os.path.join(folder, ".debug", name),
                  GLOBAL_DEBUG_DIR + os.path.join(folder, name)]
        foreign = []
        for place in places:
            if os.path.isfile(place):
                with open(place, "rb") as f:
                    if zlib.crc32(f.read()) == crc:
                        return
                foreign.append(place)
        if foreign:
            raise DecodeError("the debug file %s does not belong to %s (its checksum differs): "
                              "install the two from the same build" % (foreign[0], path))
    if image.build_id:
        place = os.path.join(GLOBAL_DEBUG_DIR, ".build-id", image.build_id[:2],
                             image.build_id[2:] + ".debug")
        if os.path.isfile(place):
            return
        places.append(place)
    if not places:
        raise DecodeError("%s has no debug information and names no debug file" % path)
    raise DecodeError("%s has no debug information of its own, and its debug file is in "
                      "none of: %s (with the Debian package, install align-dbg)"
                      % (path, ", ".join(places)))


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


def decode(report_lines, image, tool, path, out):
    """Prints the report with names; gives the count of addresses unnamed."""
    wanted = sorted({int(m.group(1), 16) for line in report_lines for m in ADDRESS.finditer(line)})
    names = resolve(tool, path, [a for a in wanted if image.in_code(a)])
    unnamed = set()
    for line in report_lines:
        found = ADDRESS.search(line)
        if not found:
            out.write(line + "\n")
            continue
        address = int(found.group(1), 16)
        if not image.in_code(address):
            note = "(not in the code of %s)" % path
            unnamed.add(address)
        elif names.get(address) is None:
            note = "(no debug information for this address in %s)" % path
            unnamed.add(address)
        else:
            note = describe(names[address])
        out.write("%s  %s\n" % (line, note))
    return len(unnamed)


def main(argv):
    ap = argparse.ArgumentParser(prog="align-decode", description=(
        "Names the routine and source line of each address in a failure report of align."))
    here = os.path.dirname(os.path.realpath(__file__))
    ap.add_argument("-e", "--program", default=os.path.join(here, "align"),
                    help="the binary that wrote the report (default: the align beside this script)")
    ap.add_argument("--addr2line", help="the addr2line to use (default: chosen by the binary)")
    ap.add_argument("report", nargs="?", help="the report (default: standard input)")
    args = ap.parse_args(argv)
    try:
        image = read_image(args.program)
        debug_file(args.program, image)
        tool = addr2line_tool(image, args.addr2line)
        if args.report:
            try:
                with open(args.report, "rb") as f:
                    text = f.read()
            except OSError as e:
                raise DecodeError("cannot read the report %s: %s" % (args.report, e.strerror))
        else:
            text = sys.stdin.buffer.read()
        report_lines = text.decode("latin-1").replace("\r\n", "\n").split("\n")
        if report_lines and report_lines[-1] == "":
            report_lines.pop()
        unnamed = decode(report_lines, image, tool, args.program, sys.stdout)
    except DecodeError as e:
        sys.stderr.write("align-decode: %s\n" % e)
        return 2
    except BrokenPipeError:  # the reader of the output is gone (| head)
        sys.stderr.close()
        return 1
    except KeyboardInterrupt:
        return 130
    if unnamed:
        sys.stderr.write("align-decode: %d address%s not named: is %s the binary that wrote "
                         "the report?\n" % (unnamed, "" if unnamed == 1 else "es", args.program))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
