#include "read_statement.h"

#include "capture.h"
#include "runtime/program.h"
#include "runtime/reader.h"
#include "runtime/reader_view.h"
#include "solver/problem.h"
#include "solver/read_problem.h"

namespace align::explain {

namespace {

struct Reading {
    TextReader& in;
    Statement& statement;
    // The line that set each gap cost and each pair cost last; -1: the default.
    int32_t gapSetter[SYMBOL_COUNT];
    int32_t pairSetter[SYMBOL_COUNT][SYMBOL_COUNT];

    int64_t offset() const { return readerOffset(in); }

    int32_t startLine(LineKind kind, int32_t ordinal) {
        ReadLine line;
        line.kind = kind;
        line.ordinal = ordinal;
        line.start = offset();
        statement.lines.push_back(line);
        return static_cast<int32_t>(statement.lines.size()) - 1;
    }

    ReadLine& line(int32_t index) { return statement.lines[static_cast<size_t>(index)]; }

    void fail(uint16_t code, FailureKind kind, int32_t lineIndex, int64_t at) {
        statement.failed = true;
        Failure& failure = statement.failure;
        failure.code = code;
        failure.kind = kind;
        failure.line = lineIndex;
        failure.offset = at;
        line(lineIndex).end = offset();
    }

    // After an operation that only a failed read can fail: takes the
    // pending code, as align's stopOnIoError would, and records it.
    bool readFailed(int32_t lineIndex) {
        const uint16_t code = takeIoError();
        if (code == 0) return false;
        fail(code, FailureKind::readFailed, lineIndex, offset());
        return true;
    }
};

// A number read. Its token is what it took after its blanks: a number read
// never takes a byte 26, and a token holds no blank.
bool readNumber(Reading& r, int32_t lineIndex, bool isSigned) {
    const int64_t before = r.offset();
    int64_t value = 0;
    if (isSigned) {
        int32_t number = 0;
        readSigned(r.in, number);
        value = number;
    } else {
        uint32_t number = 0;
        readUnsigned(r.in, number);
        value = number;
    }
    const int64_t after = r.offset();
    int64_t start = after;
    while (start > before && !isNumberBlank(static_cast<uint8_t>(byteAt(start - 1)))) --start;
    NumberRead& number = r.line(lineIndex).number;
    number.tokenStart = start;
    number.tokenEnd = after;
    number.value = value;
    const uint16_t code = takeIoError();
    if (code == 0) return true;
    if (code == INVALID_NUMBER) {
        r.fail(code, FailureKind::badNumber, lineIndex, start);
    } else {
        r.fail(code, FailureKind::readFailed, lineIndex, after);
    }
    return false;
}

// finishLine, and what it passed over: the rest of the line before its
// line end, and whether it stopped in front of a byte 26 instead of at a
// line end.
bool finishTheLine(Reading& r, int32_t lineIndex) {
    const int64_t from = r.offset();
    finishLine(r.in);
    if (r.readFailed(lineIndex)) return false;
    const int64_t to = r.offset();
    ReadLine& line = r.line(lineIndex);
    line.ignoredStart = from;
    line.ignoredEnd = from;
    while (line.ignoredEnd < to && byteAt(line.ignoredEnd) != CR && byteAt(line.ignoredEnd) != LF) {
        ++line.ignoredEnd;
    }
    line.skipStoppedAtMark = byteAt(to) == END_MARK && line.ignoredEnd == to;
    line.end = to;
    return true;
}

bool readCountLine(Reading& r, LineKind kind, int16_t& count) {
    const int32_t index = r.startLine(kind, 0);
    if (!readNumber(r, index, true)) return false;
    count = ALIGN_COUNT_OF(static_cast<int32_t>(r.line(index).number.value));
    r.line(index).stored = count;
    return finishTheLine(r, index);
}

// readChar, and where the character was: at the end of input it takes nothing.
bool readCharAt(Reading& r, int32_t lineIndex, uint8_t& ch, int64_t& at, bool& atEnd) {
    at = r.offset();
    readChar(r.in, ch);
    if (r.readFailed(lineIndex)) return false;
    atEnd = r.offset() == at;
    return true;
}

bool readGapLine(Reading& r, int32_t ordinal) {
    const int32_t index = r.startLine(LineKind::gapLine, ordinal);
    uint8_t symbol = 0;
    int64_t at = 0;
    bool atEnd = false;
    if (!readCharAt(r, index, symbol, at, atEnd)) return false;
    r.line(index).chars[0] = symbol;
    if (!readNumber(r, index, false) || !finishTheLine(r, index)) return false;
    if (!isSymbol(symbol)) {
        r.fail(NOT_A_SYMBOL, FailureKind::notASymbol, index, at);
        r.statement.failure.found = symbol;
        r.statement.failure.atEnd = atEnd;
        return false;
    }
    ReadLine& line = r.line(index);
    const int32_t s = symbolIndex(symbol);
    line.stored = ALIGN_COST_OF(static_cast<uint32_t>(line.number.value));
    line.previous = costModel.gapCost[s];
    line.previousLine = r.gapSetter[s];
    costModel.gapCost[s] = static_cast<uint8_t>(line.stored);
    r.gapSetter[s] = index;
    return true;
}

bool readPairLine(Reading& r, int32_t ordinal) {
    const int32_t index = r.startLine(LineKind::pairLine, ordinal);
    int64_t at[3] = {};
    bool atEnd[3] = {};
    for (int32_t k = 0; k < 3; ++k) {
        uint8_t ch = 0;
        if (!readCharAt(r, index, ch, at[k], atEnd[k])) return false;
        r.line(index).chars[k] = ch;
    }
    if (!readNumber(r, index, false) || !finishTheLine(r, index)) return false;
    ReadLine& line = r.line(index);
    for (int32_t k : {0, 2}) {
        if (!isSymbol(line.chars[k])) {
            r.fail(NOT_A_SYMBOL, FailureKind::notASymbol, index, at[k]);
            r.statement.failure.position = k;
            r.statement.failure.found = line.chars[k];
            r.statement.failure.atEnd = atEnd[k];
            return false;
        }
    }
    const int32_t a = symbolIndex(line.chars[0]);
    const int32_t b = symbolIndex(line.chars[2]);
    line.stored = ALIGN_COST_OF(static_cast<uint32_t>(line.number.value));
    line.previous = costModel.pairCost[a][b];
    line.previousLine = r.pairSetter[a][b];
    costModel.pairCost[a][b] = static_cast<uint8_t>(line.stored);
    costModel.pairCost[b][a] = static_cast<uint8_t>(line.stored);
    r.pairSetter[a][b] = index;
    r.pairSetter[b][a] = index;
    return true;
}

// The two string lines, as readProblem's loop reads them one character at
// a time: a line ends at CR, at LF or at the real end of input, and an LF
// right after the first string's CR is the rest of that line end.
bool readStrings(Reading& r) {
    bool endedAtCr = false;
    for (int32_t which = 0; which < 2; ++which) {
        const int32_t index = r.startLine(which == 0 ? LineKind::firstString : LineKind::secondString, 0);
        uint8_t* text = which == 0 ? firstString : secondString;
        bool skipLf = which == 1 && endedAtCr;
        int32_t length = 0;
        endedAtCr = false;
        StringEnd end = StringEnd::endOfInput;
        for (;;) {
            const bool atEnd = atEndOfInput(r.in);
            if (r.readFailed(index)) return false;
            if (atEnd) break;
            const int64_t at = r.offset();
            uint8_t ch = 0;
            readChar(r.in, ch);
            if (r.readFailed(index)) return false;
            if (skipLf) {
                skipLf = false;
                if (ch == LF) {
                    // Shown with the line it ends.
                    r.line(index - 1).end = r.offset();
                    r.line(index).start = r.offset();
                    continue;
                }
            }
            if (ch == CR || ch == LF) {
                endedAtCr = ch == CR;
                end = ch == CR ? StringEnd::cr : StringEnd::lf;
                break;
            }
            if (!isSymbol(ch)) {
                r.fail(NOT_A_SYMBOL, FailureKind::notASymbol, index, at);
                r.statement.failure.found = ch;
                return false;
            }
            if (length == MAX_STRING_LENGTH) {
                r.fail(NOT_A_SYMBOL, FailureKind::tooLong, index, at);
                return false;
            }
            text[length++] = ch;
        }
        text[length] = CR;
        (which == 0 ? n1 : n2) = static_cast<int16_t>(length);
        ReadLine& line = r.line(index);
        line.length = length;
        line.stringEnd = end;
        line.end = r.offset();
    }
    return true;
}

// What align never reads: the rest of the input, counted. The LF of a
// second string's CR LF is shown with its line, not counted.
void countUnread(Reading& r) {
    Statement& statement = r.statement;
    ReadLine& last = statement.lines.back();
    bool lineEndLf = last.stringEnd == StringEnd::cr;
    statement.unreadStart = r.offset();
    for (;;) {
        const bool atEnd = atEndOfInput(r.in);
        if (takeIoError() != 0) {
            statement.unreadFailed = true;
            break;
        }
        if (atEnd) break;
        uint8_t ch = 0;
        readChar(r.in, ch);
        if (lineEndLf && ch == LF) {
            last.end = r.offset();
            statement.unreadStart = r.offset();
        }
        lineEndLf = false;
    }
    statement.unreadBytes = r.offset() - statement.unreadStart;
}

}  // namespace

void readStatement(TextReader& in, Statement& statement) {
    Reading r{in, statement, {}, {}};
    for (int32_t& setter : r.gapSetter) setter = -1;
    for (auto& row : r.pairSetter) {
        for (int32_t& setter : row) setter = -1;
    }
    setDefaultCosts();
    n1 = 0;
    n2 = 0;
    int16_t count = 0;
    if (!readCountLine(r, LineKind::gapCount, count)) return;
    for (int32_t k = 1; k <= count; ++k) {
        if (!readGapLine(r, k)) return;
    }
    if (!readCountLine(r, LineKind::pairCount, count)) return;
    for (int32_t k = 1; k <= count; ++k) {
        if (!readPairLine(r, k)) return;
    }
    if (!readStrings(r)) return;
    countUnread(r);
}

}  // namespace align::explain
