// The vector line scanner of the line batches: lines of the usual form (the
// opening's characters, one space, one to three decimal digits, CR LF) taken
// from the buffer a refill's worth at a time. Its bytes are sorted into
// classes (CR, LF, space, digit, in the opening's range), one bit a byte in
// 64-byte words, every line up to the last LF is checked at once by mask
// arithmetic, and the lines before the first that is not usual are taken
// one after another at their LFs (the number from one word). Nothing is
// consumed past the buffer's valid bytes and nothing is refilled: the line
// that runs past them, and the first line that is not usual, are left to
// the caller's plain steps.
#pragma once
#include <cstdint>

#include "runtime/reader.h"

namespace align {

// The bytes the scan reads at a time, from the `base` it is given on.
constexpr int32_t SCAN_BLOCK_BYTES = 64;

// What a window's classes are made with.
enum class ScanIsa : uint8_t { words, sse2, avx2, avx512, avx512vbmi2, neon };

// The baseline of this processor's architecture, used without asking it
// anything (`words`: no vector scanner, the plain steps take each line).
ScanIsa baselineScanIsa();

// Takes the usual lines from base[from] on (a line's start) whose bytes
// lie before base[to]: for each, its opening's characters at *chars (then
// moved on by opening.count) and its number at *values (moved on by one),
// at most until *values reaches valuesEnd. Gives where the lines taken end.
// The scan reads whole 64-byte blocks from base on: the bytes up to the
// block that holds base[to - 1] must be readable. `opening.last` is below 127.
int32_t scanUsualLines(ScanIsa isa, const uint8_t* base, int32_t from, int32_t to, const LineOpening& opening,
                       uint8_t*& chars, uint32_t*& values, const uint32_t* valuesEnd);

}  // namespace align
