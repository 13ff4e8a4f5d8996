// The reader's common cases, each decided inside the buffer without
// consuming anything: the caller commits the place they give, or, when they
// give nullptr, runs the general steps from where it stood. Each gives
// exactly the result and place of the general steps, which in these cases
// make no refill. `end` is the end of the buffer's valid bytes.
#pragma once
#include <cstdint>

#include "reader_internal.h"

namespace align {

// Nineteen decimal digits always fit 64 bits, so a token that short needs
// no test before each step.
constexpr int32_t MAX_PLAIN_DIGITS = 19;
constexpr uint32_t DECIMAL_BASE = 10;

// A decimal digit's value; false for any other character.
inline bool decimalDigit(uint8_t c, uint32_t& digit) {
    digit = static_cast<uint32_t>(c) - '0';  // wraps below '0'
    return digit < DECIMAL_BASE;
}

// Blanks, then a token of at most MAX_PLAIN_DIGITS decimal digits and
// nothing else, ended by a blank or a 26, with a value within `limit`: where
// the token ends, and its value.
[[gnu::always_inline]] inline const uint8_t* plainDecimalEnd(const uint8_t* at, const uint8_t* end,
                                                             uint32_t limit, uint32_t& value) {
    while (at < end && isBlank(*at)) ++at;
    const uint8_t* const start = at;
    uint64_t accumulated = 0;
    uint32_t digit = 0;
    // The byte that ends the token is inside the buffer, or the token is not plain.
    while (at < end && decimalDigit(*at, digit)) {
        accumulated = accumulated * DECIMAL_BASE + digit;
        ++at;
    }
    if (at == end || at == start || isTokenChar(*at) || at - start > MAX_PLAIN_DIGITS || accumulated > limit) {
        return nullptr;
    }
    value = static_cast<uint32_t>(accumulated);
    return at;
}

// The rest of the line and its line end (LF, CR, CR LF), or the 26 before
// which finishLine stops, with the character after a CR inside the buffer
// too: where finishLine would leave the stream.
[[gnu::always_inline]] inline const uint8_t* lineEndInBuffer(const uint8_t* at, const uint8_t* end) {
    for (; at < end; ++at) {
        const uint8_t c = *at;
        if (c == CR) {
            if (at + 1 == end) return nullptr;
            return at[1] == LF ? at + 2 : at + 1;
        }
        if (c == LF) return at + 1;
        if (c == END_MARK) return at;
    }
    return nullptr;
}

}  // namespace align
