/*
 * Answers questions about a reader without changing it: bytes still buffered, and number
 * separators.
 */
#include "runtime/reader_view.h"

#include "reader_internal.h"

namespace align {

int32_t bytesWaiting(const TextReader& in) {
    return in.bufferPos < in.bufferEnd ? in.bufferEnd - in.bufferPos : 0;
}

bool isNumberBlank(uint8_t c) { return isBlank(c); }

}  // namespace align
