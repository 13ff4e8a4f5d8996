"""A plain model of the whole program, written apart from the C++ code: the
reader's token, number and line-end rules, the problem statement with its
string-line rules, and the alignment table cell by cell. Gives the exit
status and, after a normal run, the answer."""

CR, LF, MARK = 13, 10, 26
BLOCK = 256
# The program's cost model: its symbols, and one default for the gap costs,
# the pair costs of two different symbols and the border rule's constant.
SYMBOLS = range(48, 96)  # '0' to '_'
DEFAULT_COST = 100


class Failure(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


class Reader:
    def __init__(self, data):
        self.data = data
        self.taken = 0
        self.buf = b""
        self.pos = 0
        self.code = 0

    def refill(self):
        self.buf = self.data[self.taken:self.taken + BLOCK]
        self.taken += len(self.buf)
        self.pos = 0

    def empty(self):
        return self.pos >= len(self.buf)

    def cur(self):
        return self.buf[self.pos]

    def consume(self):
        self.pos += 1
        if self.empty():
            self.refill()

    def read_char(self):
        if self.empty():
            self.refill()
            if self.empty():
                return MARK
        c = self.cur()
        self.pos += 1
        return c

    def at_end(self):
        if self.empty():
            self.refill()
        return self.empty()

    def skip_blanks(self):
        if self.empty() or self.cur() == MARK:
            return False
        while True:
            if self.cur() > 32:
                return True
            self.consume()
            if self.empty() or self.cur() == MARK:
                return True

    def collect(self):
        token = bytearray()
        if self.empty() or self.cur() == MARK:
            return bytes(token)
        while True:
            token.append(self.cur())
            self.consume()
            if len(token) == 255 or self.empty() or self.cur() <= 32:
                return bytes(token)

    def read_signed(self):
        if self.empty():
            self.refill()
        token = b""
        if self.skip_blanks():
            if self.empty() or self.cur() == MARK:
                return 0
            token = self.collect()
        if not token:
            return 0
        value = number(token, signed=True)
        if value is None:
            raise Failure(106)
        return value

    def read_unsigned(self):
        if self.empty():
            self.refill()
        token = b""
        if self.skip_blanks():
            if self.empty():
                return 0
            token = self.collect()
        value = number(token, signed=False)
        if value is None:
            raise Failure(106)
        return value

    def finish_line(self):
        if self.empty():
            self.refill()
            if self.empty():
                return
        if self.cur() == MARK:
            return
        while True:
            c = self.cur()
            self.pos += 1
            if c == LF:
                return
            if self.empty():
                self.refill()
                if self.empty():
                    return
            if self.cur() == MARK:
                return
            if c == CR:
                break
        if self.cur() == LF:
            self.pos += 1


def number(token, signed):
    """The token's value, or None when it is not a valid number."""
    text = token.decode("latin-1")
    negative = False
    if text[:1] in ("+", "-"):
        negative = text[0] == "-"
        text = text[1:]
    base = 10
    if text[:1] == "$":
        base, text = 16, text[1:]
    elif text[:1] == "%":
        base, text = 2, text[1:]
    elif text[:1] == "&":
        base, text = 8, text[1:]
    elif text[:2] in ("0x", "0X"):
        base, text = 16, text[2:]
    if not text:
        return None
    for c in text:
        if c not in "0123456789abcdefABCDEF" or int(c, 16) >= base:
            return None
    value = int(text, base)
    if signed:
        if base == 10:
            limit = 2 ** 31 if negative else 2 ** 31 - 1
            if value > limit:
                return None
            return -value if negative else value
        if value > 2 ** 32 - 1:
            return None
        bits = (-value if negative else value) % 2 ** 32
        return bits - 2 ** 32 if bits >= 2 ** 31 else bits
    if negative or value > 2 ** 32 - 1:
        return None
    return value


def is_symbol(c):
    return c in SYMBOLS


def read_problem(r):
    gap = {s: DEFAULT_COST for s in SYMBOLS}
    pair = {(a, b): 0 if a == b else DEFAULT_COST for a in SYMBOLS for b in SYMBOLS}

    def low16(v):
        v &= 0xFFFF
        return v - 0x10000 if v >= 0x8000 else v

    n = low16(r.read_signed())
    r.finish_line()
    for _ in range(max(n, 0)):
        s = r.read_char()
        v = r.read_unsigned()
        r.finish_line()
        if not is_symbol(s):
            raise Failure(201)
        gap[s] = v & 0xFF
    m = low16(r.read_signed())
    r.finish_line()
    for _ in range(max(m, 0)):
        a = r.read_char()
        r.read_char()
        b = r.read_char()
        v = r.read_unsigned()
        r.finish_line()
        if not (is_symbol(a) and is_symbol(b)):
            raise Failure(201)
        pair[a, b] = pair[b, a] = v & 0xFF
    strings = []
    ended_at_cr = False
    for which in range(2):
        skip_lf = which == 1 and ended_at_cr
        ended_at_cr = False
        text = []
        while not r.at_end():
            c = r.read_char()
            if skip_lf:
                skip_lf = False
                if c == LF:
                    continue
            if c == CR:
                ended_at_cr = True
                break
            if c == LF:
                break
            if not is_symbol(c) or len(text) == 1023:
                raise Failure(201)
            text.append(c)
        strings.append(text)
    return gap, pair, strings[0], strings[1]


def solve(gap, pair, s1, s2):
    n1, n2 = len(s1), len(s2)
    d = [[0] * (n2 + 1) for _ in range(n1 + 1)]
    if n1 >= 1:
        best = DEFAULT_COST
        for j in range(1, n2 + 1):
            p = pair[s1[0], s2[j - 1]]
            if p < best:
                d[1][j] = d[1][j - 1] + DEFAULT_COST - best
                best = p
            else:
                d[1][j] = d[1][j - 1] + gap[s2[j - 1]]
    if n2 >= 1:
        best = DEFAULT_COST
        for i in range(1, n1 + 1):
            p = pair[s2[0], s1[i - 1]]
            if p < best:
                d[i][1] = d[i - 1][1] + DEFAULT_COST - best
                best = p
            else:
                d[i][1] = d[i - 1][1] + gap[s1[i - 1]]
    for i in range(2, n1 + 1):
        for j in range(2, n2 + 1):
            d[i][j] = min(d[i - 1][j - 1] + pair[s1[i - 1], s2[j - 1]],
                          d[i][j - 1] + gap[s2[j - 1]], d[i - 1][j] + gap[s1[i - 1]])
    return d[n1][n2]


def run(data):
    """(exit status, answer or None, run-time error code or None)."""
    try:
        gap, pair, s1, s2 = read_problem(Reader(data))
    except Failure as f:
        return f.code & 0xFF, None, f.code
    return 0, solve(gap, pair, s1, s2), None
