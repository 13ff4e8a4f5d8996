// The reader's character classes and the steps its operations share.
#pragma once
#include <cstdint>

#include "stream_internal.h"

namespace align {

constexpr int32_t MAX_TOKEN_LENGTH = 255;
// The number reads' ranges: any 32-bit pattern, and a positive decimal
// signed number (one more for a negative one).
constexpr uint32_t UNSIGNED_LIMIT = 0xFFFFFFFF;
constexpr uint32_t SIGNED_DECIMAL_LIMIT = 0x7FFFFFFF;
constexpr uint8_t LAST_BLANK = 32;

// Blanks separate numbers: the codes 0 to 32, except the mark 26.
inline bool isBlank(uint8_t c) { return c <= LAST_BLANK && c != END_MARK; }
// A number token is a run of what is neither a blank nor the mark: codes above 32.
inline bool isTokenChar(uint8_t c) { return !isBlank(c) && c != END_MARK; }

inline bool bufferEmpty(const TextReader& in) { return in.bufferPos >= in.bufferEnd; }
inline uint8_t currentChar(const TextReader& in) { return in.buffer[in.bufferPos]; }
// Nothing here for a number read or finishLine: the buffer is empty (after a
// refill, the end of input) or the mark 26 is next, which they leave in place.
inline bool nothingToTake(const TextReader& in) { return bufferEmpty(in) || currentChar(in) == END_MARK; }

// A token read wholly inside the buffer is used in place; one that runs to
// the buffer's end is copied into `storage` across the refills. `text` may
// point into the token itself, so a token is never copied.
struct NumberToken {
    // cppcheck-suppress uninitMemberVar ; storage is written before it is read
    NumberToken() = default;
    NumberToken(const NumberToken&) = delete;
    NumberToken& operator=(const NumberToken&) = delete;

    const uint8_t* text = storage;
    int32_t length = 0;
    uint8_t storage[MAX_TOKEN_LENGTH];
};

// The system error code of a failed read as a run-time error code.
uint16_t mapOsError(uint32_t osCode);
// Fills the empty buffer with one OS read. Out of line, as one routine
// that every operation calls: the end-to-end tracer stops a run at its
// n-th entry.
[[gnu::noinline]] void refill(TextReader& in);

// Number syntax: sign, base prefix ($ % & 0x), digits. False for a token
// that is not a valid number of the read's kind and range.
bool convertSigned(const NumberToken& token, int32_t& value);
bool convertUnsigned(const NumberToken& token, uint32_t& value);

}  // namespace align
