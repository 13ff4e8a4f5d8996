// The reader's one-step takes against the single operations they stand in
// for: on random input near the common form, what a take accepts must be
// what the single operations read there, leaving the same rest; what it
// declines it must leave unread.
#include <gtest/gtest.h>

#include <random>

#include "runtime/reader.h"
#include "scripted_streams.h"

namespace align {
namespace {

using testing::bindInput;

std::string restOfInput(TextReader& in) {
    std::string rest;
    while (!atEndOfInput(in)) {
        uint8_t c = 0;
        readChar(in, c);
        rest.push_back(static_cast<char>(c));
    }
    return rest;
}

template <size_t N>
const char* pick(std::mt19937& rng, const char* const (&choices)[N]) {
    return choices[rng() % N];
}

// Mostly "X 123\r\n" (or "X Y 123\r\n"), with every way of leaving that form.
std::string randomLines(std::mt19937& rng, int32_t count) {
    static const char* const OPENINGS = "AB:_ \r\n\x1a";
    static const char* const BLANKS[] = {" ", " ", " ", "", "  ", "\t", " \r\n ", "\x1a"};
    static const char* const NUMBERS[] = {"7",  "42", "255", "100", "0", "007", "1234", "4294967295",
                                          "4294967296", "99999999999999999999", "$1F", "-5", "12a", "+3", "",
                                          "7\xb9", "\x8a", "25\xff", "4:", "/3", "7/", "1:2"};
    static const char* const ENDS[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\n\r", " x\r\n", "\x1a\n", "\r\x1a", ""};
    std::string text = "#";
    for (int line = 0, lines = 1 + static_cast<int>(rng() % 60); line < lines; ++line) {
        const bool usual = rng() % 8 != 0;
        for (int32_t c = 0; c < count; ++c) text.push_back(usual || rng() % 2 == 0 ? 'A' : OPENINGS[rng() % 8]);
        text += usual ? " " : pick(rng, BLANKS);
        text += usual || rng() % 2 == 0 ? std::to_string(rng() % 256) : pick(rng, NUMBERS);
        text += usual ? "\r\n" : pick(rng, ENDS);
    }
    return text;
}

// As the problem reader opens its lines: a symbol, or symbol, any
// character, symbol.
constexpr LineOpening ONE_SYMBOL{1, 0b1, '0', '_'};
constexpr LineOpening TWO_SYMBOLS{3, 0b101, '0', '_'};

TEST(Takes, LinesAgreeWithTheSingleOperations) {
    std::mt19937 rng(20261222);
    int64_t linesTaken = 0;
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        const LineOpening& opening = round % 2 == 0 ? ONE_SYMBOL : TWO_SYMBOLS;
        const int32_t count = opening.count;
        const std::string input = randomLines(rng, count);
        const int32_t readSize = rng() % 4 == 0 ? 1 + static_cast<int32_t>(rng() % 256) : 256;
        const int32_t maxLines = 1 + static_cast<int32_t>(rng() % 64);
        // With bytes read ahead, lines are taken on across refills.
        const bool readsAhead = rng() % 2 == 0;
        uint8_t skipped = 0;

        bindInput({input}, readSize, readsAhead);
        TextReader& in = standardInput();
        readChar(in, skipped);  // the buffer is filled, as the takes need
        uint8_t chars[64 * 3];
        uint32_t values[64];
        const int32_t lines = takeCharsNumberLines(in, opening, chars, values, maxLines);
        EXPECT_EQ(takeIoError(), 0);
        ASSERT_LE(lines, maxLines);
        const std::string takenRest = restOfInput(in);

        bindInput({input}, readSize);
        readChar(standardInput(), skipped);
        for (int32_t line = 0; line < lines; ++line) {
            for (int32_t c = 0; c < count; ++c) {
                uint8_t ch = 0;
                readChar(standardInput(), ch);
                EXPECT_EQ(ch, chars[line * count + c]) << "line " << line;
                if ((opening.checked >> c & 1) != 0) {
                    EXPECT_TRUE(ch >= '0' && ch <= '_') << "line " << line;
                }
            }
            uint32_t value = 0;
            readUnsigned(standardInput(), value);
            EXPECT_EQ(takeIoError(), 0) << "line " << line;
            EXPECT_EQ(value, values[line]) << "line " << line;
            finishLine(standardInput());
            EXPECT_EQ(takeIoError(), 0);
        }
        EXPECT_EQ(restOfInput(standardInput()), takenRest);
        linesTaken += lines;
    }
    EXPECT_GT(linesTaken, 20000) << "the takes must accept the common form";
}

TEST(Takes, CharRunsAgreeWithReadChar) {
    std::mt19937 rng(7);
    int64_t taken = 0;
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        std::string input = "#";
        for (int k = 0, n = static_cast<int>(rng() % 600); k < n; ++k) {
            input.push_back(rng() % 20 == 0 ? "a\r\n\x1a@["[rng() % 6] : static_cast<char>('A' + rng() % 26));
        }
        const int32_t readSize = rng() % 3 == 0 ? 1 + static_cast<int32_t>(rng() % 256) : 256;
        const int32_t capacity = static_cast<int32_t>(rng() % 300);
        uint8_t skipped = 0;

        bindInput({input}, readSize);
        TextReader& in = standardInput();
        readChar(in, skipped);
        uint8_t run[300];
        const int32_t n = takeCharRun(in, run, capacity, 'A', 'Z');
        ASSERT_LE(n, capacity);
        for (int32_t k = 0; k < n; ++k) EXPECT_TRUE(run[k] >= 'A' && run[k] <= 'Z') << k;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(run), static_cast<size_t>(n)),
                  input.substr(1, static_cast<size_t>(n)));
        // It stops only at the capacity, the buffer's end or a character
        // outside the range.
        if (n < capacity && in.bufferPos < in.bufferEnd) {
            const uint8_t next = in.buffer[in.bufferPos];
            EXPECT_TRUE(next < 'A' || next > 'Z');
        }
        EXPECT_EQ(restOfInput(in), input.substr(1 + static_cast<size_t>(n)));
        taken += n;
    }
    EXPECT_GT(taken, 20000) << "the run must take the common case";
}

TEST(Takes, DeclineWithACodePending) {
    bindInput({"#A 5\r\nB 6\r\n"});
    TextReader& in = standardInput();
    uint8_t skipped = 0;
    readChar(in, skipped);
    ioErrorCode = 106;
    uint8_t chars[4];
    uint32_t values[4];
    EXPECT_EQ(takeCharsNumberLines(in, ONE_SYMBOL, chars, values, 4), 0);
    EXPECT_EQ(takeCharRun(in, chars, 4, 'A', 'Z'), 0);
    EXPECT_EQ(takeIoError(), 106);
    EXPECT_EQ(takeCharsNumberLines(in, ONE_SYMBOL, chars, values, 4), 2);
    EXPECT_EQ(values[1], 6u);
}

// A line whose symbol is not one stops the batch in front of it, also where
// the batch would run on across a refill: nothing past that line is read,
// so the caller's check fails where the single operations leave the stream.
TEST(Takes, LinesStopInFrontOfALineWithoutItsSymbols) {
    struct Case {
        const char* name;
        const LineOpening& opening;
        std::string bad;
    };
    const Case cases[] = {
        {"gap line", ONE_SYMBOL, "a 5\r\n"},
        {"pair line, first", TWO_SYMBOLS, "a B 5\r\n"},
        {"pair line, second", TWO_SYMBOLS, "A Bb5\r\n"},
        {"pair line, blank first", TWO_SYMBOLS, "  B 5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string good = c.opening.count == 1 ? "A 5\r\n" : "A?B 5\r\n";
        for (int32_t before = 0; before < 80; before += 7) {
            SCOPED_TRACE(before);
            std::string input = "#";
            for (int32_t k = 0; k < before; ++k) input += good;
            input += c.bad;
            for (int32_t k = 0; k < 200; ++k) input += good;
            bindInput({input}, 256, true);
            TextReader& in = standardInput();
            uint8_t skipped = 0;
            readChar(in, skipped);
            uint8_t chars[256 * 3];
            uint32_t values[256];
            EXPECT_EQ(takeCharsNumberLines(in, c.opening, chars, values, 256), before);
            EXPECT_EQ(takeCharsNumberLines(in, c.opening, chars, values, 256), 0);
            EXPECT_EQ(takeIoError(), 0);
            EXPECT_EQ(restOfInput(in), input.substr(1 + before * good.size()));
        }
    }
}

}  // namespace
}  // namespace align
