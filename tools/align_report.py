"""The failure report of align, as the scripts that read one see it: the
report decoder (align-decode) and the tests. After a failure align writes
on standard output, each line ended by CR LF:

    Runtime error CODE at $ADDRESS    the run-time error code, in decimal,
                                      and the address of the failed check
      $ADDRESS                        the same address
      $ADDRESS                        one line a return address of the call
      ...                             chain, innermost first (at most 257)
                                      an empty line

where each ADDRESS is 8 uppercase hexadecimal digits. align writes it in
runtime/failure_report.cpp; the fuzz target fuzz/fuzz_program.cpp checks
its form in C++.
"""
import collections
import re

ADDRESS_DIGITS = 8
LINE_END = "\r\n"
# An address as a report writes it, for patterns of the scripts' own.
ADDRESS_PATTERN = r"\$[0-9A-F]{%d}" % ADDRESS_DIGITS
FIRST_LINE_START = "Runtime error "

_ADDRESS = r"\$([0-9A-F]{%d})" % ADDRESS_DIGITS
_FIRST_LINE = FIRST_LINE_START + r"(\d+) at " + _ADDRESS
_ADDRESS_LINE = "  " + _ADDRESS
_WHOLE = re.compile((r"\A%s\r\n%s\r\n((?:%s\r\n)*)\r\n\Z" % (_FIRST_LINE, _ADDRESS_LINE, _ADDRESS_LINE)).encode())
_CHAIN_ADDRESS = re.compile(_ADDRESS.encode())
# In a text that holds reports among other lines (a log): the first line
# anywhere in a line, which may carry a prefix, then the address lines that
# follow it up to the empty line; hexadecimal digits of either case.
_FIRST_LINE_IN_TEXT = re.compile(FIRST_LINE_START + r"\d+ at \$([0-9A-Fa-f]{%d})" % ADDRESS_DIGITS)
_ADDRESS_LINE_IN_TEXT = re.compile(r"\s*\$([0-9A-Fa-f]{%d})\s*" % ADDRESS_DIGITS)

# The addresses as numbers: `address` twice, from the first two lines.
Report = collections.namedtuple("Report", "code address repeated_address chain")


def parse(output):
    """The report that is the whole of `output` (bytes), exactly as align
    writes one; None for anything else."""
    whole = _WHOLE.match(output)
    if not whole:
        return None
    chain = [int(address, 16) for address in _CHAIN_ADDRESS.findall(whole.group(4))]
    return Report(int(whole.group(1)), int(whole.group(2), 16), int(whole.group(3), 16), chain)


def address_text(address):
    """An address as a report writes it: "$" and 8 hexadecimal digits."""
    return "$%0*X" % (ADDRESS_DIGITS, address)


def first_line(code, address):
    """The first line of a report of `code` at `address`, without its line
    end."""
    return "%s%d at %s" % (FIRST_LINE_START, code, address_text(address))


def first_line_pattern(code):
    """A pattern of the first line of a report of `code` at any address,
    without its line end."""
    return "%s%d at %s" % (FIRST_LINE_START, code, ADDRESS_PATTERN)


def addresses_in(lines):
    """{line number: address} for the lines of every report in `lines`
    (text, each with its line end or none)."""
    found, in_report = {}, False
    for number, line in enumerate(lines):
        text = line.rstrip("\r\n")
        start = _FIRST_LINE_IN_TEXT.search(text)
        address = _ADDRESS_LINE_IN_TEXT.fullmatch(text) if in_report and not start else None
        if start or address:
            found[number] = int((start or address).group(1), 16)
        in_report = bool(start or address)
    return found
