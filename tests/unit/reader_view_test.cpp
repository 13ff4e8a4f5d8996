// What a program that explains a statement sees of the reader: the bytes of
// every refill, the bytes not yet taken, the blanks and the number syntax's
// view of a token, each held against what the reader's operations do.
#include <gtest/gtest.h>

#include <string>

#include "runtime/reader.h"
#include "runtime/reader_view.h"
#include "scripted_streams.h"

namespace align {
namespace {

using testing::bindInput;

std::string observed;
int32_t emptyRefills = 0;

void record(const uint8_t* bytes, int32_t count) {
    observed.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    if (count == 0) ++emptyRefills;
}

struct Observing {
    Observing() {
        observed.clear();
        emptyRefills = 0;
        observeRefills(record);
    }
    ~Observing() { observeRefills(nullptr); }
    Observing(const Observing&) = delete;
    Observing& operator=(const Observing&) = delete;
};

// Bytes taken so far: all the refills brought, less what waits.
int64_t taken(const TextReader& in) { return static_cast<int64_t>(observed.size()) - bytesWaiting(in); }

TEST(ReaderView, RefillsShowEveryByteAndTheOffsetFollowsTheOperations) {
    const std::string input = "  12 x\r\n\r\nA  300 rest\n" + std::string(300, 'B') + "\r";
    for (int32_t perRead : {1, 7, 256}) {
        SCOPED_TRACE(perRead);
        Observing observing;
        bindInput({input}, perRead);
        TextReader& in = standardInput();
        int32_t count = 0;
        readSigned(in, count);
        EXPECT_EQ(count, 12);
        EXPECT_EQ(taken(in), 4);
        finishLine(in);
        EXPECT_EQ(taken(in), 8);  // " x\r\n"
        uint8_t c = 0;
        readChar(in, c);
        EXPECT_EQ(c, CR);
        EXPECT_EQ(taken(in), 9);
        finishLine(in);  // the LF of the empty line
        readChar(in, c);
        EXPECT_EQ(c, 'A');
        uint32_t cost = 0;
        readUnsigned(in, cost);
        EXPECT_EQ(cost, 300U);
        EXPECT_EQ(taken(in), 16);
        finishLine(in);
        EXPECT_EQ(taken(in), 22);
        while (!atEndOfInput(in)) readChar(in, c);
        EXPECT_EQ(takeIoError(), 0);
        EXPECT_EQ(observed, input);
        EXPECT_EQ(taken(in), static_cast<int64_t>(input.size()));
        EXPECT_GE(emptyRefills, 1);
    }
}

TEST(ReaderView, AFailedRefillBringsNothingAndItsCodeIsTakenOnce) {
    Observing observing;
    scripted::Script script;
    script.reads = {{"7 ", 0}, {"", 31}, {"8\n", 0}};
    testing::bindScript(script);
    TextReader& in = standardInput();
    int32_t value = 0;
    readSigned(in, value);
    EXPECT_EQ(value, 7);
    readSigned(in, value);  // the blank, then the failed read
    EXPECT_EQ(value, 0);
    EXPECT_EQ(takeIoError(), 162);
    EXPECT_EQ(takeIoError(), 0);
    EXPECT_EQ(emptyRefills, 1);
    readSigned(in, value);  // nothing pending: the reader reads on
    EXPECT_EQ(value, 8);
    EXPECT_EQ(observed, "7 8\n");
}

TEST(ReaderView, BlanksAreWhatEndsAToken) {
    // "7", the byte, "8 ": a blank ends the first token and is skipped before
    // the second; 26 ends the token but stops the second read; any other
    // byte joins the token.
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        bindInput({std::string("7") + static_cast<char>(c) + "8 "});
        TextReader& in = standardInput();
        int32_t first = 0;
        int32_t second = 0;
        readSigned(in, first);
        takeIoError();
        readSigned(in, second);
        takeIoError();
        EXPECT_EQ(isNumberBlank(static_cast<uint8_t>(c)), first == 7 && second == 8);
    }
}

struct FormCase {
    const char* token;
    uint32_t base;
    bool negative;
};

TEST(ReaderView, NumberFormGivesTheBaseAndTheValuesTheReadsGive) {
    const FormCase cases[] = {
        {"5", 10, false},     {"+5", 10, false},   {"-5", 10, true},     {"005", 10, false},
        {"-0", 10, true},     {"$1F", 16, false},  {"0x1f", 16, false},  {"0X1F", 16, false},
        {"-$1F", 16, true},   {"%101", 2, false},  {"&17", 8, false},    {"&19", 8, false},
        {"%102", 2, false},   {"$", 16, false},    {"0x", 16, false},    {"-", 10, true},
        {"x5", 10, false},    {"12abc", 10, false}, {"1e3", 10, false},  {"2147483648", 10, false},
        {"-2147483648", 10, true}, {"4294967295", 10, false}, {"4294967296", 10, false},
        {"$FFFFFFFF", 16, false},  {"$100000000", 16, false}, {"00x5", 10, false},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.token);
        const std::string token = c.token;
        const NumberForm form = numberForm(reinterpret_cast<const uint8_t*>(token.data()),
                                           static_cast<int32_t>(token.size()));
        EXPECT_EQ(form.base, c.base);
        EXPECT_EQ(form.negative, c.negative);
        bindInput({token + " " + token + " "});
        TextReader& in = standardInput();
        int32_t asSigned = 0;
        uint32_t asUnsigned = 0;
        readSigned(in, asSigned);
        EXPECT_EQ(form.signedValid, takeIoError() == 0);
        EXPECT_EQ(form.signedValue, asSigned);
        readUnsigned(in, asUnsigned);
        EXPECT_EQ(form.unsignedValid, takeIoError() == 0);
        EXPECT_EQ(form.unsignedValue, asUnsigned);
    }
}

}  // namespace
}  // namespace align
