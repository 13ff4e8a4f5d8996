// The line batches' vector scanner against the single operations, under
// every scanner this processor runs: every byte class at every place of a
// run of usual lines (so lines across 64-byte blocks, across refills and
// malformed at every offset), and reads that fail between and inside lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/line_scanner.h"
#include "runtime/processor.h"
#include "runtime/program.h"
#include "runtime/reader.h"
#include "scripted_streams.h"

namespace align {
namespace {

using testing::bindScript;

constexpr LineOpening ONE_SYMBOL{1, 0b1, '0', '_'};
constexpr LineOpening TWO_SYMBOLS{3, 0b101, '0', '_'};

// The scanners this processor runs, each named for the messages.
struct Scanner {
    LineScanner setting;
    const char* name;
};

std::vector<Scanner> scanners() {
    std::vector<Scanner> all = {{LineScanner::lineByLine, "line by line"}, {LineScanner::baseline, "baseline"}};
    const ProcessorFeatures& features = processorFeatures();
    if (features.avx2 && features.bmi2) all.push_back({LineScanner::avx2, "avx2"});
    if (features.avx512 && features.bmi2) all.push_back({LineScanner::avx512, "avx512"});
    if (features.avx512vbmi2 && features.bmi2) all.push_back({LineScanner::avx512vbmi2, "avx512vbmi2"});
    return all;
}

// One line as the single operations read it, and the code they left.
struct Line {
    std::string chars;
    uint32_t value;
    uint16_t code;
    bool operator==(const Line&) const = default;
};

// Reads `lines` lines opened as `opening` from the bound input: first by
// one batch take of at most `maxLines`, then by the single operations; or
// all by the single operations (maxLines 0). Then the rest, to its end.
struct Reading {
    int32_t taken = 0;
    std::vector<Line> lines;
    std::string rest;
    int64_t bytesRead = 0;
};

Reading readLines(const scripted::Script& script, const LineOpening& opening, int32_t lines, int32_t maxLines) {
    bindScript(script);
    TextReader& in = standardInput();
    uint8_t skipped = 0;
    readChar(in, skipped);  // the buffer is filled, as the takes need
    Reading reading;
    std::vector<uint8_t> chars(static_cast<size_t>(maxLines * opening.count + 1));
    std::vector<uint32_t> values(static_cast<size_t>(maxLines + 1));
    if (maxLines > 0) {
        reading.taken = takeCharsNumberLines(in, opening, chars.data(), values.data(), maxLines);
        EXPECT_EQ(takeIoError(), 0) << "a take sets no code";
        for (int32_t k = 0; k < reading.taken; ++k) {
            const auto* at = reinterpret_cast<const char*>(chars.data() + k * opening.count);
            reading.lines.push_back({std::string(at, static_cast<size_t>(opening.count)), values[k], 0});
        }
    }
    for (int32_t k = reading.taken; k < lines; ++k) {
        Line line{std::string(), 0, 0};
        for (int32_t c = 0; c < opening.count; ++c) {
            uint8_t ch = 0;
            readChar(in, ch);
            line.chars.push_back(static_cast<char>(ch));
            line.code = line.code != 0 ? line.code : takeIoError();
        }
        readUnsigned(in, line.value);
        line.code = line.code != 0 ? line.code : takeIoError();
        finishLine(in);
        line.code = line.code != 0 ? line.code : takeIoError();
        reading.lines.push_back(line);
    }
    // A failed read is part of the rest, as the code it leaves.
    for (;;) {
        const bool end = atEndOfInput(in);
        if (const uint16_t code = takeIoError(); code != 0) {
            reading.rest.push_back('<');
            reading.rest.append(std::to_string(code));
            reading.rest.push_back('>');
            continue;
        }
        if (end) break;
        uint8_t c = 0;
        readChar(in, c);
        reading.rest.push_back(static_cast<char>(c));
    }
    reading.bytesRead = scripted::record().bytesRead;
    return reading;
}

// The take under each scanner gives what the single operations give, line
// for line, with the same rest, having read no more of the input; and the
// lines it takes have their checked characters in range.
void expectScannersAgree(const scripted::Script& script, const LineOpening& opening, int32_t lines,
                         int32_t maxLines, int32_t& taken) {
    const Reading single = readLines(script, opening, lines, 0);
    for (const Scanner& scanner : scanners()) {
        SCOPED_TRACE(scanner.name);
        setLineScanner(scanner.setting);
        const Reading batch = readLines(script, opening, lines, maxLines);
        setLineScanner(LineScanner::automatic);
        ASSERT_LE(batch.taken, maxLines);
        EXPECT_EQ(batch.lines, single.lines);
        EXPECT_EQ(batch.rest, single.rest);
        EXPECT_EQ(batch.bytesRead, single.bytesRead);
        for (int32_t k = 0; k < batch.taken; ++k) {
            for (int32_t c = 0; c < opening.count; ++c) {
                if ((opening.checked >> c & 1) == 0) continue;
                const auto ch = static_cast<uint8_t>(batch.lines[static_cast<size_t>(k)].chars[static_cast<size_t>(c)]);
                EXPECT_TRUE(ch >= opening.first && ch <= opening.last) << "line " << k;
            }
        }
        if (scanner.setting != LineScanner::lineByLine) taken += batch.taken;
        if (::testing::Test::HasFailure()) return;
    }
}

// Usual lines: each opening's symbols, a space, one to three digits, CR LF.
std::string usualLines(std::mt19937& rng, const LineOpening& opening, int32_t lines) {
    static const char SYMBOLS[] = "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
    std::string text;
    for (int32_t k = 0; k < lines; ++k) {
        for (int32_t c = 0; c < opening.count; ++c) text.push_back(c == 1 ? "?-, "[rng() % 4] : SYMBOLS[rng() % 48]);
        text.push_back(' ');
        text.append(std::to_string(rng() % (rng() % 3 == 0 ? 10 : 1000)));
        text.append("\r\n");
    }
    return text;
}

scripted::Script scriptOf(const std::string& input, bool readsAhead) {
    scripted::Script script = scripted::inputScript(input);
    script.readsAhead = readsAhead;
    return script;
}

TEST(Scanner, EveryByteClassAtEveryPlace) {
    // A byte of each class the scanner tells apart, and of none.
    const uint8_t BYTES[] = {13, 10, ' ', '0', '5', '9', 'A', '_', '/', ':', 'a', 26, 0, '\t', 0x80, 0xFF};
    std::mt19937 rng(20);
    int32_t taken = 0;
    for (const LineOpening& opening : {ONE_SYMBOL, TWO_SYMBOLS}) {
        // Past the first refill and over several 64-byte blocks.
        constexpr int32_t COUNT = 70;
        const std::string lines = usualLines(rng, opening, COUNT);
        for (size_t at = 1; at < 320; at += 1 + rng() % 2) {
            // The byte there replaced by each class, the byte left out, and
            // each class put in before it.
            for (int32_t edit = 0; edit < 2 * static_cast<int32_t>(sizeof BYTES) + 1; ++edit) {
                SCOPED_TRACE("edit " + std::to_string(edit) + " at " + std::to_string(at));
                std::string input = "#";
                input.append(lines);
                const auto byte = static_cast<char>(BYTES[static_cast<size_t>(edit) % sizeof BYTES]);
                if (edit < static_cast<int32_t>(sizeof BYTES)) {
                    input[at] = byte;
                } else if (edit < 2 * static_cast<int32_t>(sizeof BYTES)) {
                    input.insert(at, 1, byte);
                } else {
                    input.erase(at, 1);
                }
                expectScannersAgree(scriptOf(input, at % 3 != 0), opening, COUNT, COUNT, taken);
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(taken, 1000000) << "the scanners must take the lines around the odd byte";
}

TEST(Scanner, LinesAcrossBlocksAndRefills) {
    std::mt19937 rng(2026);
    int32_t taken = 0;
    for (int32_t round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        const LineOpening& opening = round % 2 == 0 ? ONE_SYMBOL : TWO_SYMBOLS;
        const auto lines = static_cast<int32_t>(2 + rng() % 400);
        // A first line of leading zeros, of any length, moves every line
        // after it to another place in the blocks and the refills.
        std::string input = "#";
        input.append(static_cast<size_t>(opening.count), 'A');
        input.push_back(' ');
        input.append(rng() % 80, '0');
        input.append("7\r\n");
        input.append(usualLines(rng, opening, lines - 1));
        scripted::Script script = scriptOf(input, rng() % 3 != 0);
        if (rng() % 4 == 0) script.maxBytesPerRead = 1 + static_cast<int32_t>(rng() % 256);
        const auto maxLines = static_cast<int32_t>(1 + rng() % 300);
        expectScannersAgree(script, opening, lines, maxLines, taken);
        if (HasFailure()) return;
    }
    EXPECT_GT(taken, 20000);
}

// A read that fails between two lines or inside one: the take stops where
// the refill would come, and the single operations meet the failure where
// they would have met it without the take.
TEST(Scanner, ReadFailuresBetweenAndInsideLines) {
    std::mt19937 rng(19);
    int32_t taken = 0;
    for (const LineOpening& opening : {ONE_SYMBOL, TWO_SYMBOLS}) {
        std::string body = "#";
        body.append(usualLines(rng, opening, 120));
        for (size_t cut = 1; cut < body.size(); cut += 1 + rng() % 5) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            scripted::Script script;
            script.reads = {{body.substr(0, cut), 0}, {"", 6}, {body.substr(cut), 0}};
            script.readsAhead = rng() % 2 == 0;
            script.maxBytesPerRead = rng() % 3 == 0 ? 64 : 256;
            expectScannersAgree(script, opening, 120, 120, taken);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(taken, 10000);
}

// Each vector scanner alone, over a run of usual lines: it takes every
// line it has room for, none fewer, with the characters and the numbers the
// lines hold, and ends where the last line taken ends.
TEST(Scanner, TakesEveryUsualLineItHasRoomFor) {
    std::vector<std::pair<ScanIsa, const char*>> isas;
    if (baselineScanIsa() != ScanIsa::words) isas.emplace_back(baselineScanIsa(), "baseline");
    const ProcessorFeatures& features = processorFeatures();
    if (features.avx2 && features.bmi2) isas.emplace_back(ScanIsa::avx2, "avx2");
    if (features.avx512 && features.bmi2) isas.emplace_back(ScanIsa::avx512, "avx512");
    if (features.avx512vbmi2 && features.bmi2) isas.emplace_back(ScanIsa::avx512vbmi2, "avx512vbmi2");
    std::mt19937 rng(22);
    for (const LineOpening& opening : {ONE_SYMBOL, TWO_SYMBOLS}) {
        constexpr int32_t LINES = 700;
        const std::string text = usualLines(rng, opening, LINES);
        // Where each line ends, and its characters and number.
        std::vector<int32_t> ends;
        std::vector<uint32_t> numbers;
        for (size_t at = 0; at < text.size();) {
            const size_t space = at + static_cast<size_t>(opening.count);
            const size_t cr = text.find('\r', space);
            numbers.push_back(static_cast<uint32_t>(std::stoul(text.substr(space + 1, cr - space - 1))));
            at = cr + 2;
            ends.push_back(static_cast<int32_t>(at));
        }
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.resize(bytes.size() + 64);  // whole 64-byte blocks are readable
        for (const auto& [isa, name] : isas) {
            for (int32_t room : {1, 2, 7, 63, 64, 65, 200, 256, LINES, LINES + 5}) {
                SCOPED_TRACE(std::string(name) + ", room " + std::to_string(room));
                std::vector<uint8_t> chars(static_cast<size_t>(room * opening.count));
                std::vector<uint32_t> values(static_cast<size_t>(room));
                uint8_t* charsAt = chars.data();
                uint32_t* valuesAt = values.data();
                const int32_t end = scanUsualLines(isa, bytes.data(), 0, static_cast<int32_t>(text.size()), opening,
                                                   charsAt, valuesAt, values.data() + room);
                const int32_t expected = room < LINES ? room : LINES;
                ASSERT_EQ(valuesAt - values.data(), expected);
                ASSERT_EQ(charsAt - chars.data(), expected * opening.count);
                EXPECT_EQ(end, ends[static_cast<size_t>(expected - 1)]);
                for (int32_t k = 0; k < expected; ++k) {
                    const int32_t start = k == 0 ? 0 : ends[static_cast<size_t>(k - 1)];
                    EXPECT_EQ(values[static_cast<size_t>(k)], numbers[static_cast<size_t>(k)]) << "line " << k;
                    EXPECT_EQ(std::string(chars.begin() + k * opening.count, chars.begin() + (k + 1) * opening.count),
                              text.substr(static_cast<size_t>(start), static_cast<size_t>(opening.count)))
                        << "line " << k;
                }
            }
        }
    }
}

}  // namespace
}  // namespace align
