#!/usr/bin/env python3
"""Where a whole run's page faults land: each fault of one run by address,
named by the program's own regions (its sections and the symbol at the
address, from its link map) or by the process's (the stack, the vDSO), and
by whether the kernel took it on the program's behalf (the loader zeroing
the data segment's tail, a read copying into a buffer, the start-up's
arguments on the stack). The run shown is the median of RUNS by its count; --summary gives its
count and the count a region (the section and the symbol where there is
one).

usage: fault_map.py [--runs N] [--summary] PROGRAM INPUT
"""
import argparse
import bisect
import os
import re
import subprocess
import sys
import tempfile

MMAP = re.compile(r"PERF_RECORD_MMAP2? \S+: \[0x([0-9a-f]+)\(0x([0-9a-f]+)\) @ (0x[0-9a-f]+|0)\b[^\]]*\]: \S+ (.*)$")
KERNEL = 0xffff800000000000
PAGE = 4096


def sections_of(program):
    """The program's allocated sections: (start, end, name), by link address."""
    listing = subprocess.run(["readelf", "-SW", program], check=True, capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        fields = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\S+\s+(\S*)",
                          line)
        if fields and "A" in fields.group(4) and int(fields.group(3), 16) > 0:
            start = int(fields.group(2), 16)
            found.append((start, start + int(fields.group(3), 16), fields.group(1)))
    return sorted(found)


def symbols_of(program):
    """The program's symbols with their sizes, by link address."""
    listing = subprocess.run(["nm", "-n", "-S", "-C", "--defined-only", program], capture_output=True,
                             text=True).stdout
    found = []
    for line in listing.splitlines():
        fields = line.split(None, 3)
        if len(fields) == 4:
            found.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
    return found


def record(program, input_path):
    """One run's faults: the mappings and, for each fault, its address, the
    faulting instruction and that instruction's symbol."""
    with tempfile.TemporaryDirectory(prefix="align-faults-") as place:
        data = os.path.join(place, "perf.data")
        with open(input_path, "rb") as stdin:
            subprocess.run(["perf", "record", "-q", "-e", "page-faults", "-c", "1", "-d", "-o", data, program],
                           stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown = subprocess.run(["perf", "script", "-i", data, "-F", "addr,ip", "--show-mmap-events"],
                               capture_output=True, text=True).stdout
        named = subprocess.run(["perf", "script", "-i", data, "-F", "ip,sym"], capture_output=True,
                               text=True).stdout
    mappings = []
    faults = []
    for line in shown.splitlines():
        mapped = MMAP.search(line)
        if mapped:
            mappings.append((int(mapped.group(1), 16), int(mapped.group(2), 16), int(mapped.group(3), 16),
                             mapped.group(4).strip()))
            continue
        fields = line.split()
        if len(fields) == 2 and not line.startswith("PERF"):
            faults.append([int(fields[0], 16), int(fields[1], 16), ""])
    routines = [line.split(None, 1) for line in named.splitlines() if line.strip()]
    for fault, routine in zip(faults, routines):
        fault[2] = routine[1].strip() if len(routine) > 1 else ""
    return mappings, faults


def describe(program, mappings, faults, sections, symbols):
    """For each fault: where it lands (a region of the process, or the
    program's section and the symbol there), the page, and who touched it."""
    real = os.path.realpath(program)
    images = [m for m in mappings if os.path.realpath(m[3]) == real]
    base = min((m[0] - m[2] for m in images), default=0)
    image_end = max((m[0] + m[1] for m in images), default=0)
    # The data segment's zeroed tail (.bss) goes on in an anonymous mapping
    # right after the image's last page.
    tail = [m for m in mappings if m[3] == "//anon" and m[0] == image_end]
    if tail:
        image_end = tail[0][0] + tail[0][1]
    starts = [s[0] for s in symbols]
    found = []
    sized = [s for s in symbols if s[1] > 0]
    sized_starts = [s[0] for s in sized]
    for address, ip, routine in faults:
        if ip >= KERNEL:
            who = "the kernel (%s)" % routine
        else:
            # The program's own routine by its sized symbol (a symbol the
            # link defines at a routine's address names none).
            k = bisect.bisect_right(sized_starts, ip - base) - 1
            if base <= ip < image_end and k >= 0 and sized[k][0] <= ip - base < sized[k][0] + sized[k][1]:
                routine = sized[k][2]
            who = routine or "%#x" % ip
        region = None
        page = ""
        for start, size, _, name in mappings:
            if start <= address < start + size and name.startswith("["):
                region = name.strip("[]")
        if region is None and base <= address < image_end:
            link = address - base
            section = next((s[2] for s in sections if s[0] <= link < s[1]), None)
            if section is None:
                # Between sections: the headers before the first, or the
                # rest of a section's last page (the loader zeroes the data
                # segment's tail there).
                before = [s for s in sections if s[1] <= link]
                section = "after " + before[-1][2] if before else "headers"
            k = bisect.bisect_right(starts, link) - 1
            if k >= 0 and symbols[k][0] <= link < symbols[k][0] + max(symbols[k][1], 1):
                region = "%s %s" % (section, symbols[k][2].replace("(anonymous namespace)::", ""))
                page = "+%#x, page %#x" % (link - symbols[k][0], link // PAGE * PAGE)
            else:
                region = section
                page = "page %#x" % (link // PAGE * PAGE)
        found.append((region or "anonymous", page or "%#x" % address, who))
    return found


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--runs", type=int, default=11)
    options.add_argument("--summary", action="store_true", help="the count alone, and the count by region")
    options.add_argument("program")
    options.add_argument("input")
    args = options.parse_args()
    runs = sorted((record(args.program, args.input) for _ in range(args.runs)), key=lambda run: len(run[1]))
    mappings, faults = runs[len(runs) // 2]
    found = describe(args.program, mappings, faults, sections_of(args.program), symbols_of(args.program))
    if args.summary:
        regions = {}
        for region, _, _ in found:
            regions[region] = regions.get(region, 0) + 1
        print("%d: %s" % (len(found), ", ".join("%s %d" % item for item in sorted(regions.items()))))
    else:
        print("%d faults (the median of %d runs)" % (len(found), args.runs))
        for region, page, who in found:
            print("  %-58s by %s" % ("%s (%s)" % (region, page), who))
    return 0


if __name__ == "__main__":
    sys.exit(main())
