// The rest of a statement in memory: the bytes after those the reader's
// refills have brought, which the capture has kept.
#include "statement_rest.h"

#include <cstring>

#include "capture.h"
#include "rest_input.h"

namespace align::explain {

namespace {
const uint8_t* restStatement;
uint64_t restSize;
uint64_t restAt;
}  // namespace

void live::restFrom(const uint8_t* statement, uint64_t size) {
    restStatement = statement;
    restSize = size;
    restAt = size;
}

void startRest() { restAt = static_cast<uint64_t>(capturedSize()); }

int64_t readRest(uint8_t* block, int32_t size) {
    const uint64_t left = restAt < restSize ? restSize - restAt : 0;
    const uint64_t count = left < static_cast<uint64_t>(size) ? left : static_cast<uint64_t>(size);
    if (count > 0) std::memcpy(block, restStatement + restAt, count);
    restAt += count;
    return static_cast<int64_t>(count);
}

}  // namespace align::explain
