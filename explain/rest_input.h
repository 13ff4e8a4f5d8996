// Where the rest of the input comes from, once the statement is read
// (captureRest, capture.h): standard input read on past the reader, a
// block at a time. The program reads its standard input (rest_input.cpp);
// the live page's module, the statement in memory
// (live/statement_rest.cpp).
#pragma once
#include <cstdint>

namespace align::explain {

// Before the first read of the rest.
void startRest();
// Up to `size` bytes of the rest into `block`: their count, 0 at its end,
// -1 when the read failed.
int64_t readRest(uint8_t* block, int32_t size);

}  // namespace align::explain
