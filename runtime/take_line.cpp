#include "common_paths.h"
#include "runtime/reader.h"

namespace align {

namespace {

// The bytes the usual form may look at after the characters: a blank, up
// to three digits, the byte after them, and the LF after a CR.
constexpr int32_t USUAL_ROOM = 1 + 3 + 1 + 1;

// The line as such statements almost always have it: one space, one to
// three digits, CR LF, where the caller has made sure that USUAL_ROOM bytes
// stand before the buffer's end. Where the line ends, and the number;
// nullptr for any other form, which the general steps then decide.
[[gnu::always_inline]] inline const uint8_t* usualLineEnd(const uint8_t* at, uint32_t& value) {
    uint32_t digit = 0;
    if (at[0] != ' ' || !decimalDigit(at[1], digit)) return nullptr;
    uint32_t number = digit;
    at += 2;
    if (decimalDigit(*at, digit)) {
        number = number * DECIMAL_BASE + digit;
        ++at;
        if (decimalDigit(*at, digit)) {
            number = number * DECIMAL_BASE + digit;
            ++at;
        }
    }
    if (at[0] != CR || at[1] != LF) return nullptr;  // a fourth digit included
    value = number;
    return at + 2;
}

}  // namespace

int32_t takeCharsNumberLines(TextReader& in, uint8_t* chars, int32_t count, uint32_t* values, int32_t maxLines) {
    if (ioErrorCode != 0) return 0;
    const uint8_t* const end = in.buffer + in.bufferEnd;
    const uint8_t* first = in.buffer + in.bufferPos;
    int32_t lines = 0;
    for (; lines < maxLines; ++lines) {
        uint32_t number = 0;
        const uint8_t* next = end - first > count + USUAL_ROOM ? usualLineEnd(first + count, number) : nullptr;
        if (next == nullptr) {
            // readChar takes the characters from the buffer as it stands
            // only if they are all there, and the number read that follows
            // refills an empty one.
            if (end - first <= count) break;
            const uint8_t* const numberEnd = plainDecimalEnd(first + count, end, UNSIGNED_LIMIT, number);
            if (numberEnd == nullptr) break;
            next = lineEndInBuffer(numberEnd, end);
            if (next == nullptr) break;
        }
        for (int32_t k = 0; k < count; ++k) chars[lines * count + k] = first[k];
        values[lines] = number;
        first = next;
    }
    in.bufferPos = static_cast<int32_t>(first - in.buffer);
    return lines;
}

}  // namespace align
