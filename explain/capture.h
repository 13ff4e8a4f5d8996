// The input as the reader's refills bring it, kept whole, and where the
// reader stands in it; places of offsets as line and column.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/stream.h"

namespace align::explain {

// From now on every refill's bytes are kept.
void startCapture();
const std::vector<uint8_t>& capturedBytes();
// The offset of the next byte the reader gives: what the refills brought
// less what waits in its buffer.
int64_t readerOffset(const TextReader& in);
// The byte at `offset`, or -1 past the bytes read.
int32_t byteAt(int64_t offset);

// Lines as an editor counts them: a line ends at LF, at CR, or at CR LF;
// columns count bytes from 1.
struct Place {
    int32_t line;
    int32_t column;
};
Place placeOf(int64_t offset);

}  // namespace align::explain
