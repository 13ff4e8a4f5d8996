// The stream record shared by the reader and the writers, the pending I/O
// result that every stream operation sets and tests, and the writers' own
// steps. Internal to the runtime (and its white-box tests).
#pragma once
#include <cstdint>

#include "os.h"
#include "runtime/stream.h"

namespace align {

constexpr int32_t STREAM_BUFFER_SIZE = 256;

// The same fields for both roles: a reader leaves lineEnd unused, a writer
// bufferEnd.
template <StreamRole role>
struct TextStream {
    OsHandle handle;
    int32_t bufferPos;  // next byte to take (reading) or bytes waiting (writing)
    int32_t bufferEnd;  // valid bytes (reading only)
    uint8_t lineEnd[2];
    uint8_t buffer[STREAM_BUFFER_SIZE];
};

// Pending I/O result: 0 when nothing is pending. While it is non-zero every
// reader and writer operation does nothing; stopOnIoError takes it.
extern uint16_t ioErrorCode;

// Binds standard input and the two writers on standard output afresh, and
// clears ioErrorCode.
void bindStandardStreams();

TextWriter& reportOutput();  // the failure report's writer, on standard output

void appendBytes(TextWriter& out, const uint8_t* bytes, int32_t n);
void writeOut(TextWriter& out);  // hands the waiting bytes to the OS; 101 if refused

}  // namespace align
