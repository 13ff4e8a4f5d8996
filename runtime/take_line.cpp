#include "common_paths.h"
#include "runtime/reader.h"

namespace align {

namespace {
constexpr uint32_t UNSIGNED_LIMIT = 0xFFFFFFFF;
}  // namespace

bool takeCharsNumberLine(TextReader& in, uint8_t* chars, int32_t count, uint32_t& value) {
    if (ioErrorCode != 0) return false;
    const int32_t start = in.bufferPos;
    const int32_t numberAt = start + count;
    // readChar takes each of the characters from the buffer as it stands
    // only if they are all there; otherwise it would refill.
    if (numberAt >= in.bufferEnd) return false;
    uint32_t number = 0;
    const int32_t numberEnd = plainDecimalEnd(in, numberAt, UNSIGNED_LIMIT, number);
    if (numberEnd == NOT_HERE) return false;
    const int32_t lineEnd = lineEndInBuffer(in, numberEnd);
    if (lineEnd == NOT_HERE) return false;
    for (int32_t k = 0; k < count; ++k) chars[k] = in.buffer[start + k];
    value = number;
    in.bufferPos = lineEnd;
    return true;
}

}  // namespace align
