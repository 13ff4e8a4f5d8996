// The buffered byte stream shared by the reader and the writers, and the
// pending I/O result that every stream operation sets and tests.
#pragma once
#include <cstdint>

#include "os/os.h"

namespace align {

constexpr int32_t STREAM_BUFFER_SIZE = 256;
constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t END_MARK = 26;  // end of input, and a mark in the data

struct TextStream {
    OsHandle handle;
    int32_t bufferPos;  // next byte to take (reading) or bytes waiting (writing)
    int32_t bufferEnd;  // valid bytes (reading only)
    uint8_t lineEnd[2];
    uint8_t buffer[STREAM_BUFFER_SIZE];
};

using TextReader = TextStream;
using TextWriter = TextStream;

// Pending I/O result: 0 when nothing is pending. While it is non-zero every
// reader and writer operation does nothing; stopOnIoError takes it.
extern uint16_t ioErrorCode;

void bindStream(TextStream& stream, OsHandle handle);

}  // namespace align
