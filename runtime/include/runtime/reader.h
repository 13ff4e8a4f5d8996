// Text input: raw characters, number tokens and line ends from a TextReader.
// No operation stops the program: a failure leaves a code pending (106 for a
// malformed number, a mapped system code for a failed read) and the caller
// runs stopOnIoError next. Destinations are 0 when a code is pending.
#pragma once
#include <cstdint>

#include "runtime/stream.h"

namespace align {

constexpr uint16_t INVALID_NUMBER = 106;  // the code a malformed number leaves

TextReader& standardInput();

// Out of line, so that the code after the check that follows a call is the
// caller's own, which is where a failure report's address points.
[[gnu::noinline]] void readChar(TextReader& in, uint8_t& dest);  // 26 at end of input
[[gnu::noinline]] void readSigned(TextReader& in, int32_t& dest);
[[gnu::noinline]] void readUnsigned(TextReader& in, uint32_t& dest);
[[gnu::noinline]] void finishLine(TextReader& in);  // past the next CR, LF or CR LF
// True when no byte is left, after asking the OS once more if the buffer is
// empty; tells the real end of input from a data byte 26.
[[gnu::noinline]] bool atEndOfInput(TextReader& in);

// Common cases taken in one step, for callers that read a lot of them. Each
// never sets a code, and where it declines it consumes nothing, so the
// caller then reads the same input with the operations above and gets the
// same results.
//
// What opens a line of the batches below: `count` characters before the
// number, of which those at the positions set in `checked` (bit k for
// character k) must lie in `first`..`last`.
struct LineOpening {
    int32_t count;
    uint32_t checked;
    uint8_t first;
    uint8_t last;
};

// Lines opened as `opening` says, with the characters as readChar gives
// them, a number as readUnsigned gives it and the line end as finishLine
// passes it, for as long as each line stands in the buffer with a plain
// decimal number and its checked characters in range, at most `maxLines`:
// gives how many were taken; line k's characters are at
// chars[k * opening.count], its number at values[k]. A line whose checked
// characters are out of range is left to the single operations, so the
// caller's check of it fails where they leave the stream, and nothing past
// it has been read. A line in the usual form ("X 12" CR LF) may also run
// on into the next buffer where the bytes for it are already read ahead (a
// file read in blocks): then the refill the single operations would make
// cannot fail, and the take makes it.
[[gnu::noinline]] int32_t takeOpenedLines(TextReader& in, uint8_t* chars, int32_t count, uint32_t checked,
                                          uint8_t first, uint8_t last, uint32_t* values, int32_t maxLines);
// The opening's fields as scalars, which the compiler can specialise the
// take for (a record passed in defeats that).
[[gnu::always_inline]] inline int32_t takeCharsNumberLines(TextReader& in, const LineOpening& opening,
                                                           uint8_t* chars, uint32_t* values, int32_t maxLines) {
    return takeOpenedLines(in, chars, opening.count, opening.checked, opening.first, opening.last, values,
                           maxLines);
}
// How the line batches find their lines: `automatic` (the default) scans
// 64-byte blocks with the architecture's baseline vectors (SSE2, NEON),
// and with AVX-512 (with VBMI2 a window of lines at once) or AVX2 (with
// BMI2) once the processor is known to have them; `baseline`, `avx2`,
// `avx512` and `avx512vbmi2` (where the processor has them) scan with those
// alone; `lineByLine` takes each line by the word path. All give the same
// lines; the tests run each, the fuzz targets the automatic one and
// `lineByLine`.
enum class LineScanner : uint8_t { automatic, baseline, avx2, avx512, avx512vbmi2, lineByLine };
void setLineScanner(LineScanner scanner);

// The characters from `first` to `last` that come next, at most `capacity`,
// from the buffer as it stands: as many as readChar would give one by one;
// gives their count.
[[gnu::noinline]] int32_t takeCharRun(TextReader& in, uint8_t* dest, int32_t capacity, uint8_t first,
                                      uint8_t last);

}  // namespace align
