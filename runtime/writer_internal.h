// The writers' own steps and the report's writer, inside the runtime.
#pragma once
#include <cstdint>

#include "stream_internal.h"

namespace align {

TextWriter& reportOutput();  // the failure report's writer, on standard output

void appendBytes(TextWriter& out, const uint8_t* bytes, int32_t n);
void writeOut(TextWriter& out);  // hands the waiting bytes to the OS; 101 if refused

}  // namespace align
