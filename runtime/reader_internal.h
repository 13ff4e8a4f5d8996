// Helpers shared by the reader's operations.
#pragma once
#include <cstdint>

#include "stream.h"

namespace align {

constexpr int32_t MAX_TOKEN_LENGTH = 255;

// A token read wholly inside the buffer is used in place; one that runs to
// the buffer's end is copied into `storage` across the refills.
struct NumberToken {
    const uint8_t* text = storage;
    int32_t length = 0;
    uint8_t storage[MAX_TOKEN_LENGTH];
};

inline bool bufferEmpty(const TextReader& in) { return in.bufferPos >= in.bufferEnd; }
inline uint8_t currentChar(const TextReader& in) { return in.buffer[in.bufferPos]; }

void refill(TextReader& in);
bool skipBlanks(TextReader& in);
void collectToken(TextReader& in, NumberToken& token);

// Number syntax: sign, base prefix ($ % & 0x), digits. False for a token
// that is not a valid number of the read's kind and range.
bool convertSigned(const NumberToken& token, int32_t& value);
bool convertUnsigned(const NumberToken& token, uint32_t& value);

}  // namespace align
