// The reader's common cases, each decided inside the buffer without
// consuming anything: the caller commits the position they give, or, when
// they give NOT_HERE, runs the general steps from where it stood. Each gives
// exactly the result and position of the general steps, which in these
// cases make no refill.
#pragma once
#include <cstdint>

#include "reader_internal.h"

namespace align {

constexpr int32_t NOT_HERE = -1;

// Nineteen decimal digits always fit 64 bits, so a token that short needs
// no test before each step.
constexpr int32_t MAX_PLAIN_DIGITS = 19;
constexpr uint32_t DECIMAL_BASE = 10;

// Blanks, then a token of at most MAX_PLAIN_DIGITS decimal digits and
// nothing else, ended by a blank or a 26, with a value within `limit`: where
// the token ends, and its value.
[[gnu::always_inline]] inline int32_t plainDecimalEnd(const TextReader& in, int32_t pos, uint32_t limit,
                                                      uint32_t& value) {
    const uint8_t* const end = in.buffer + in.bufferEnd;
    const uint8_t* at = in.buffer + pos;
    while (at < end && isBlank(*at)) ++at;
    const uint8_t* const start = at;
    uint64_t accumulated = 0;
    for (; at < end; ++at) {
        const uint32_t digit = static_cast<uint32_t>(*at) - '0';  // wraps below '0'
        if (digit >= DECIMAL_BASE) break;
        accumulated = accumulated * DECIMAL_BASE + digit;
    }
    if (at == start || at == end || at - start > MAX_PLAIN_DIGITS || isTokenChar(*at) || accumulated > limit) {
        return NOT_HERE;
    }
    value = static_cast<uint32_t>(accumulated);
    return static_cast<int32_t>(at - in.buffer);
}

// The rest of the line and its line end (LF, CR, CR LF), or the 26 before
// which finishLine stops, with the character after a CR inside the buffer
// too: where finishLine would leave the stream.
[[gnu::always_inline]] inline int32_t lineEndInBuffer(const TextReader& in, int32_t pos) {
    for (const int32_t end = in.bufferEnd; pos < end; ++pos) {
        const uint8_t c = in.buffer[pos];
        if (c == LF) return pos + 1;
        if (c == END_MARK) return pos;
        if (c == CR) {
            if (pos + 1 == end) return NOT_HERE;
            return in.buffer[pos + 1] == LF ? pos + 2 : pos + 1;
        }
    }
    return NOT_HERE;
}

}  // namespace align
