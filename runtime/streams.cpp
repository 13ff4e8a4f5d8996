/*
 * Holds the reader and the two writers on the standard streams, and puts them, the pending I/O
 * result and the failure record into their starting state.
 */
#include "failure_internal.h"
#include "program.h"
#include "frame.h"
#include "reader.h"
#include "writer.h"

namespace align {

uint16_t ioErrorCode;

namespace {
TextStream inputStream;
TextStream outputStream;
TextStream reportStream;
}  // namespace

TextReader& standardInput() { return inputStream; }
TextWriter& standardOutput() { return outputStream; }
TextWriter& reportOutput() { return reportStream; }

void bindStream(TextStream& stream, OsHandle handle) {
    stream.handle = handle;
    stream.bufferPos = 0;
    stream.bufferEnd = 0;
    stream.lineEnd[0] = CR;
    stream.lineEnd[1] = LF;
}

void startRuntime() {
    osSetFaultFilter(faultFilter);
    bindStream(inputStream, osStandardHandle(StdHandle::input));
    OsHandle output = osStandardHandle(StdHandle::output);
    bindStream(outputStream, output);
    // Both writers share one handle but not a buffer, so bytes waiting in one go out only when
    // that one is written out.
    bindStream(reportStream, output);
    ioErrorCode = 0;
    failureCode = 0;
    failureAddress = 0;
    failureFrame = 0;
    exitStatus = 0;
    reportInProgress = false;
    walkInProgress = false;
    driverFrame = ALIGN_CALLER_FRAME();
}

}  // namespace align
