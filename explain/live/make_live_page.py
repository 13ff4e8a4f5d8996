#!/usr/bin/env python3
"""Makes the live page from its parts at build time: live.html with the
styles at @LIVE_STYLE@, the scripts at @LIVE_SCRIPT@ and the module's bytes
in base64 at @LIVE_MODULE@. Writes the page with no statement (--html) and
the C++ source of align-explain's copy (--cpp, explain/live_page.h): the
page cut at @LIVE_STATEMENT@, where align-explain --live writes the
statement it preloads, into LIVE_START and LIVE_END, each a list of string literals.

usage: make_live_page.py --template live.html --style CSS... --script JS... --module WASM
                         --html PAGE --cpp SOURCE"""
import argparse
import base64
import sys


# The bytes of one string literal: a compiler need take no longer one
# than 65536 characters.
PIECE = 32768


def cpp_pieces(text):
    """C++ string literals of the text's bytes, PIECE bytes each and 96 a
    line, each ended by a comma, then nullptr: printable ASCII as itself,
    the rest (and the quote, the backslash and ?) as three octal digits,
    which end the escape whatever follows."""
    pieces = []
    for piece_start in range(0, len(text), PIECE):
        lines = []
        piece = text[piece_start:piece_start + PIECE]
        for start in range(0, len(piece), 96):
            lines.append('    "%s"' % "".join(chr(b) if 0x20 <= b < 0x7F and b not in b'"\\?' else "\\%03o" % b
                                             for b in piece[start:start + 96]))
        pieces.append("\n".join(lines) + ",\n")
    return "".join(pieces) + "    nullptr,\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--template", required=True)
    ap.add_argument("--style", nargs="+", required=True)
    ap.add_argument("--script", nargs="+", required=True)
    ap.add_argument("--module", required=True)
    ap.add_argument("--html", required=True)
    ap.add_argument("--cpp", required=True)
    args = ap.parse_args()

    def read(name):
        with open(name, "rb") as f:
            return f.read()
    style = b"".join(read(name) for name in args.style)
    script = b"".join(read(name) for name in args.script)
    # Nothing in the style or the scripts may end its element early.
    if b"</style" in style.lower():
        sys.exit("make_live_page: a style holds </style, which would end the page's style")
    if b"</script" in script.lower() or b"<!--" in script:
        sys.exit("make_live_page: a script holds </script or <!--, which would end the page's script")
    module = base64.encodebytes(read(args.module))
    page = read(args.template)
    for marker in [b"@LIVE_STYLE@", b"@LIVE_SCRIPT@", b"@LIVE_MODULE@", b"@LIVE_STATEMENT@"]:
        if page.count(marker) != 1:
            sys.exit("make_live_page: %s does not hold %s once" % (args.template, marker.decode()))
    page = page.replace(b"@LIVE_STYLE@", style).replace(b"@LIVE_SCRIPT@", script).replace(b"@LIVE_MODULE@", module)
    start, end = page.split(b"@LIVE_STATEMENT@")
    with open(args.html, "wb") as f:
        f.write(start + end)
    with open(args.cpp, "w") as f:
        f.write("// Made by explain/live/make_live_page.py from explain/live/ and explain/page/: edit those files.\n"
                "#include \"live_page.h\"\n\nnamespace align::explain {\n\n"
                "const char* const LIVE_START[] = {\n%s};\n"
                "const char* const LIVE_END[] = {\n%s};\n\n"
                "}  // namespace align::explain\n" % (cpp_pieces(start), cpp_pieces(end)))


if __name__ == "__main__":
    main()
