// The standard streams (standard input's reader, the answer's and the
// report's writers on standard output), their binding, and the pending I/O
// result.
#include "runtime/reader.h"
#include "runtime/writer.h"
#include "stream_internal.h"

namespace align {

uint16_t ioErrorCode;

namespace {

TextReader inputStream;
TextWriter outputStream;
TextWriter reportStream;

template <StreamRole role>
void bindStream(TextStream<role>& stream, OsHandle handle) {
    stream.handle = handle;
    stream.bufferPos = 0;
    stream.bufferEnd = 0;
    stream.lineEnd[0] = CR;
    stream.lineEnd[1] = LF;
}

}  // namespace

TextReader& standardInput() { return inputStream; }
TextWriter& standardOutput() { return outputStream; }
TextWriter& reportOutput() { return reportStream; }

void bindStandardStreams() {
    bindStream(inputStream, osStandardHandle(StdHandle::input));
    const OsHandle output = osStandardHandle(StdHandle::output);
    bindStream(outputStream, output);
    bindStream(reportStream, output);
    ioErrorCode = 0;
}

}  // namespace align
