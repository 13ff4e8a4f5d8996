#include "cost_model.h"
#include "problem.h"
#include "runtime/program.h"
#include "runtime/reader.h"

namespace align {

namespace {
constexpr uint16_t NOT_A_SYMBOL = 201;
}  // namespace

// The reads and checks stand in this routine itself, so that a failure
// report names it and has the driver as its one caller. For the same reason
// no inline helper follows a check: the report's addresses are those just
// after the checks' calls, and addr2line names the innermost inlined routine
// there.
void readProblem() {
    TextReader& in = standardInput();
    setDefaultCosts();

    int32_t count = 0;
    readSigned(in, count);
    stopOnIoError();
    const int16_t gapLines = static_cast<int16_t>(static_cast<uint16_t>(count & 0xFFFF));
    finishLine(in);
    stopOnIoError();
    for (int32_t k = 1; k <= gapLines; ++k) {
        uint8_t s = 0;
        uint32_t cost = 0;
        readChar(in, s);
        stopOnIoError();
        readUnsigned(in, cost);
        stopOnIoError();
        finishLine(in);
        stopOnIoError();
        if (!isSymbol(s)) {
            failAtCheck(NOT_A_SYMBOL);
        } else {
            costModel.gapCost[symbolIndex(s)] = static_cast<uint8_t>(cost & 0xFF);
        }
    }

    readSigned(in, count);
    stopOnIoError();
    const int16_t pairLines = static_cast<int16_t>(static_cast<uint16_t>(count & 0xFFFF));
    finishLine(in);
    stopOnIoError();
    for (int32_t k = 1; k <= pairLines; ++k) {
        uint8_t a = 0;
        uint8_t separator = 0;
        uint8_t b = 0;
        uint32_t cost = 0;
        readChar(in, a);
        stopOnIoError();
        readChar(in, separator);
        stopOnIoError();
        readChar(in, b);
        stopOnIoError();
        readUnsigned(in, cost);
        stopOnIoError();
        finishLine(in);
        stopOnIoError();
        if (!isSymbol(a) || !isSymbol(b)) {
            failAtCheck(NOT_A_SYMBOL);
        } else {
            const auto c = static_cast<uint8_t>(cost & 0xFF);
            costModel.pairCost[symbolIndex(a)][symbolIndex(b)] = c;
            costModel.pairCost[symbolIndex(b)][symbolIndex(a)] = c;
        }
    }

    // A string line ends at CR, at LF or at the real end of input. An LF
    // right after the first string's CR is the rest of that line end.
    bool endedAtCr = false;
    for (int32_t which = 0; which < 2; ++which) {
        uint8_t* text = which == 0 ? firstString : secondString;
        bool skipLf = which == 1 && endedAtCr;
        int32_t length = 0;
        endedAtCr = false;
        for (;;) {
            bool end = atEndOfInput(in);
            stopOnIoError();
            if (end) break;
            uint8_t ch = 0;
            readChar(in, ch);
            stopOnIoError();
            if (skipLf) {
                skipLf = false;
                if (ch == LF) continue;
            }
            if (ch == CR) {
                endedAtCr = true;
                break;
            }
            if (ch == LF) break;
            if (!isSymbol(ch) || length == MAX_STRING_LENGTH) {
                failAtCheck(NOT_A_SYMBOL);
            } else {
                text[length++] = ch;
            }
        }
        text[length] = CR;
        (which == 0 ? n1 : n2) = static_cast<int16_t>(length);
    }
}

}  // namespace align
