#include "describe.h"

#include <cstring>
#include <string_view>

#include "capture.h"
#include "report.h"
#include "runtime/reader_view.h"
#include "runtime/stream.h"
#include "solver/read_problem.h"
#include "solver/run_codes.h"
#include "visible.h"

namespace align::explain {

namespace {

constexpr int64_t SHOWN_TOKEN = 40;  // characters of a token in a text

std::string quoted(const std::string& visible) { return "`" + visible + "`"; }


std::string countOfThings(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* baseName(uint32_t base) {
    switch (base) {
        case 16: return "hex";
        case 8: return "octal";
        case 2: return "binary";
        default: return "decimal";
    }
}

bool hasNonBlank(int64_t start, int64_t end) {
    return findCaptured(start, end, [](uint8_t c) { return !isNumberBlank(c); }) < end;
}

NumberForm formOf(const NumberRead& number) {
    const std::string token = capturedText(number.tokenStart, number.tokenEnd);
    return numberForm(reinterpret_cast<const uint8_t*>(token.data()), static_cast<int32_t>(token.size()));
}

std::string tokenText(const NumberRead& number) {
    return quoted(visibleInputCut(number.tokenStart, number.tokenEnd, SHOWN_TOKEN));
}

int64_t lineNumber(int64_t offset) { return placeOf(offset).line; }

std::string lineRef(const Statement& statement, int32_t index) {
    return "line " + std::to_string(statement.lines[static_cast<size_t>(index)].firstLine);
}

// What a number read gave beyond its value: a base prefix, a byte 26 that
// ended it or stood in its place.
void describeToken(const ReadLine& line, std::vector<std::string>& effects, Statement& statement) {
    const NumberRead& number = line.number;
    if (number.tokenEnd == number.tokenStart) return;
    const NumberForm form = formOf(number);
    if (form.base != 10) {
        const int64_t value = line.kind == LineKind::gapCount || line.kind == LineKind::pairCount
                                  ? int64_t{form.signedValue}
                                  : int64_t{form.unsignedValue};
        effects.push_back(tokenText(number) + ": " + baseName(form.base) + ", " + std::to_string(value));
    }
    if (byteAt(number.tokenEnd) == END_MARK) {
        effects.push_back("a byte 26 ends the number");
        statement.notes.push_back({number.tokenEnd, "a byte 26 ends the number " + tokenText(number)});
    }
}

// The rest of the line that the skip to its end passed over.
void describeRest(const ReadLine& line, const char* after, std::vector<std::string>& effects,
                  Statement& statement) {
    if (line.ignoredEnd > line.ignoredStart) {
        const std::string ignored = quoted(visibleInputCut(line.ignoredStart, line.ignoredEnd, LINE_BYTES_SHOWN));
        effects.push_back("ignored: " + ignored);
        if (hasNonBlank(line.ignoredStart, line.ignoredEnd)) {
            statement.notes.push_back({line.ignoredStart, std::string("text after the ") + after +
                                                              " is ignored: " + ignored});
        }
    }
    if (line.skipStoppedAtMark) {
        effects.push_back("the skip to the line's end stops at a byte 26");
        statement.notes.push_back({line.ignoredEnd, "the skip to the line's end stops at a byte 26: the rest of "
                                                    "the line, from the 26 on, is read as the next line"});
    }
}

void describeCount(ReadLine& line, Statement& statement) {
    const bool gaps = line.kind == LineKind::gapCount;
    const std::string things = std::string(kindName(partAfter(line.kind))) + "s";  // the lines it counts
    // The part after the count's lines, which comes next when there are none.
    const std::string next = std::string("the ") + kindName(partAfter(partAfter(line.kind)));
    const NumberRead& number = line.number;
    auto& effects = line.effects;
    const bool noToken = number.tokenEnd == number.tokenStart;
    if (noToken) {
        const bool mark = byteAt(number.tokenStart) == END_MARK;
        effects.push_back(std::string("no number: ") + (mark ? "a byte 26 stands in its place" : "the input ends") +
                          ", the count reads as 0");
    }
    describeToken(line, effects, statement);
    if (number.value != line.stored) {
        effects.push_back("count " + std::to_string(number.value) + ": " +
                          countOfThings(line.stored, "line", "lines") + " (the low 16 bits)");
        statement.notes.push_back({number.tokenStart, "the count " + std::to_string(number.value) +
                                                          " keeps its low 16 bits: " + std::to_string(line.stored)});
    } else if (line.stored > 0) {
        effects.push_back(countOfThings(line.stored, gaps ? "gap line follows" : "pair line follows",
                                        gaps ? "gap lines follow" : "pair lines follow"));
    } else {
        effects.push_back(std::to_string(line.stored) + ": no " + things);
    }
    const std::string skipped = std::string("no ") + things + " are read, and the next line is read as " + next;
    if (noToken) {
        statement.notes.push_back({number.tokenStart, std::string("no number for the ") + kindName(line.kind) +
                                                          ", which reads as 0: " + skipped});
    } else if (line.stored <= 0 && number.value != 0) {
        statement.notes.push_back({number.tokenStart, std::string("the ") + kindName(line.kind) + " is " +
                                                          std::to_string(line.stored) + " (0 or less): " + skipped});
    }
    describeRest(line, "count", effects, statement);
}

void describeCost(ReadLine& line, Statement& statement) {
    const bool pair = line.kind == LineKind::pairLine;
    auto& effects = line.effects;
    const std::string a = symbolText(line.chars[pair ? PAIR_FIRST_SYMBOL : GAP_SYMBOL]);
    const std::string b = symbolText(line.chars[PAIR_SECOND_SYMBOL]);
    const std::string what = !pair ? "gap cost of " + a
                             : a == b ? "pair cost of " + a + "," + a
                                      : "pair cost of " + a + "," + b + " and of " + b + "," + a;
    effects.push_back(what + " = " + std::to_string(line.stored) + " (was " + std::to_string(line.previous) + ")");
    describeToken(line, effects, statement);
    if (line.number.value != line.stored) {
        effects.push_back("cost " + std::to_string(line.number.value) + ": " + std::to_string(line.stored) +
                          " (the low 8 bits)");
        statement.notes.push_back({line.number.tokenStart, "the cost " + std::to_string(line.number.value) +
                                                               " keeps its low 8 bits: " +
                                                               std::to_string(line.stored)});
    }
    if (line.previousLine >= 0) {
        const ReadLine& earlier = statement.lines[static_cast<size_t>(line.previousLine)];
        std::string as;
        if (pair && earlier.chars[PAIR_FIRST_SYMBOL] != line.chars[PAIR_FIRST_SYMBOL]) {
            as = " (as " + symbolText(earlier.chars[PAIR_FIRST_SYMBOL]) + "," +
                 symbolText(earlier.chars[PAIR_SECOND_SYMBOL]) + ")";
        }
        const std::string subject = !pair ? "gap cost of " + a : "pair cost of " + a + "," + b;
        statement.notes.push_back({line.start, "sets the " + subject + " again: " +
                                                   lineRef(statement, line.previousLine) + " set it" + as + " to " +
                                                   std::to_string(line.previous) + ", now " +
                                                   std::to_string(line.stored)});
    }
    describeRest(line, "cost", effects, statement);
}

void describeString(ReadLine& line) {
    std::string text = std::string(kindName(line.kind)) + ": " + countOfThings(line.length, "symbol", "symbols");
    if (line.stringEnd == StringEnd::lf) text += " (ended by LF)";
    if (line.stringEnd == StringEnd::endOfInput) text += " (ended by the end of input)";
    line.effects.push_back(text);
}

std::string costSubject(const ReadLine& line) {
    if (line.kind == LineKind::gapLine) return "the cost of " + symbolText(line.chars[GAP_SYMBOL]);
    if (line.kind == LineKind::pairLine) {
        return "the cost of " + symbolText(line.chars[PAIR_FIRST_SYMBOL]) + "," +
               symbolText(line.chars[PAIR_SECOND_SYMBOL]);
    }
    return std::string("the ") + kindName(line.kind);
}

std::string expectedNumber(const Statement& statement) {
    const Failure& failure = statement.failure;
    const ReadLine& line = statement.lines[static_cast<size_t>(failure.line)];
    const NumberRead& number = line.number;
    const bool count = line.kind == LineKind::gapCount || line.kind == LineKind::pairCount;
    std::string text = "a number (" + costSubject(line) + "): ";
    if (number.tokenEnd == number.tokenStart) {
        return text + (byteAt(number.tokenStart) == END_MARK ? "found a byte 26" : "found the end of input");
    }
    text += tokenText(number) + " is not one";
    const NumberForm form = formOf(number);
    const int32_t next = byteAt(number.tokenEnd);
    // A token ends at a blank, a byte 26 or the end of input, unless the
    // reader cut a longer run at its limit.
    if (next >= 0 && next != END_MARK && !isNumberBlank(static_cast<uint8_t>(next))) {
        text += " (the run goes on: its first " + std::to_string(number.tokenEnd - number.tokenStart) +
                " characters are read as the number)";
    } else if (!count && form.signedValid) {
        text += " (a cost has no minus sign)";
    } else if (count && form.unsignedValid) {
        text += " (a count is a 32-bit signed number)";
    }
    return text;
}

std::string expectedSymbol(const Statement& statement) {
    const Failure& failure = statement.failure;
    const ReadLine& line = statement.lines[static_cast<size_t>(failure.line)];
    std::string what;
    switch (line.kind) {
        case LineKind::gapLine: what = "a symbol (the gap line's symbol): "; break;
        case LineKind::pairLine:
            what = failure.position == PAIR_FIRST_SYMBOL ? "a symbol (the pair line's first symbol): "
                                                         : "a symbol (the pair line's second symbol): ";
            break;
        default: what = std::string("a symbol of the ") + kindName(line.kind) + ": "; break;
    }
    if (failure.atEnd) return what + "found the end of input";
    static constexpr char HEX[] = "0123456789abcdef";
    const uint8_t c = failure.found;
    return what + quoted(symbolText(c)) + " (0x" + HEX[c >> 4] + HEX[c & 15] + ") is outside `0` to `_`";
}

void describeFailure(Statement& statement) {
    Failure& failure = statement.failure;
    const ReadLine& line = statement.lines[static_cast<size_t>(failure.line)];
    switch (failure.kind) {
        case FailureKind::badNumber: failure.expected = expectedNumber(statement); break;
        case FailureKind::notASymbol: failure.expected = expectedSymbol(statement); break;
        case FailureKind::tooLong:
            failure.expected = std::string("the end of the ") + kindName(line.kind) + " (at most " +
                               std::to_string(MAX_STRING_LENGTH) + " symbols): a " +
                               std::to_string(MAX_STRING_LENGTH + 1) + "th symbol in the " + kindName(line.kind);
            break;
        case FailureKind::readFailed: failure.expected = "more input, but reading standard input failed"; break;
    }
}

}  // namespace

const char* kindName(LineKind kind) {
    switch (kind) {
        case LineKind::gapCount: return "gap-line count";
        case LineKind::gapLine: return "gap line";
        case LineKind::pairCount: return "pair-line count";
        case LineKind::pairLine: return "pair line";
        case LineKind::firstString: return "first string";
        case LineKind::secondString: return "second string";
    }
    return "?";
}

std::string codeMeaning(uint16_t code) {
    const char* meaning = runCodeMeaning(code);
    return meaning != nullptr ? meaning : "the system's error code " + std::to_string(code);
}

std::string placeText(int64_t offset) {
    const Place place = placeOf(offset);
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + " (offset " +
           std::to_string(offset) + ")";
}

std::string lineSpanText(const ReadLine& line) {
    if (line.lastLine == line.firstLine) return "line " + std::to_string(line.firstLine);
    return "lines " + std::to_string(line.firstLine) + "-" + std::to_string(line.lastLine);
}

void describe(Statement& statement) {
    // In the input's order, as the line index counts them best.
    for (ReadLine& line : statement.lines) {
        line.firstLine = lineNumber(line.start);
        line.lastLine = line.end > line.start ? lineNumber(line.end - 1) : line.firstLine;
    }
    for (ReadLine& line : statement.lines) {
        const bool failedHere = statement.failed && &line == &statement.lines.back();
        if (failedHere) continue;
        switch (line.kind) {
            case LineKind::gapCount:
            case LineKind::pairCount: describeCount(line, statement); break;
            case LineKind::gapLine:
            case LineKind::pairLine: describeCost(line, statement); break;
            case LineKind::firstString:
            case LineKind::secondString: describeString(line); break;
        }
    }
    if (statement.failed) {
        describeFailure(statement);
        statement.lines.back().effects.push_back("run-time error " + std::to_string(statement.failure.code) + ": " +
                                                 statement.failure.expected);
    } else if (statement.unreadBytes > 0 || statement.unreadFailed) {
        std::string text = countOfThings(statement.unreadBytes, "byte", "bytes") +
                           " after the second string " + (statement.unreadBytes == 1 ? "is" : "are") +
                           " not read, from " + placeText(statement.unreadStart);
        if (statement.unreadFailed) text += "; reading on from there failed";
        statement.notes.push_back({statement.unreadStart, text});
    }
}

const char* moveWords(Move move) {
    switch (move) {
        case Move::zero: return "row 0 or column 0: an empty string";
        case Move::border: return "the border rule";
        case Move::diagonal:
            return "diagonal: {a} (first string, {i}) against {b} (second string, {j}), pair cost {cost}";
        case Move::left: return "from the left: {b} (second string, {j}) left unmatched, gap cost {cost}";
        case Move::above: return "from above: {a} (first string, {i}) left unmatched, gap cost {cost}";
    }
    return "";
}

std::string stepText(const PathStep& step) {
    const int32_t i = step.cell.row;
    const int32_t j = step.cell.column;
    std::string text;
    for (const char* at = moveWords(step.move); *at != 0; ++at) {
        if (*at != '{') {
            text += *at;
            continue;
        }
        const char* const close = std::strchr(at, '}');
        const std::string_view field(at + 1, static_cast<size_t>(close - at - 1));
        if (field == "a") {
            text += symbolText(problemRead().first[i - 1]);
        } else if (field == "b") {
            text += symbolText(problemRead().second[j - 1]);
        } else {
            text += std::to_string(field == "i" ? i : field == "j" ? j : step.cost);
        }
        at = close;
    }
    return text;
}

std::string runText(const Run& run) {
    switch (run.move) {
        case Move::diagonal: return countOfThings(run.steps, "diagonal step", "diagonal steps");
        case Move::left: return countOfThings(run.steps, "gap in the first string", "gaps in the first string");
        case Move::above: return countOfThings(run.steps, "gap in the second string", "gaps in the second string");
        case Move::zero:
        case Move::border: break;
    }
    return "";
}

}  // namespace align::explain
