#include "capture.h"

#include <algorithm>

#include "runtime/reader_view.h"

namespace align::explain {

namespace {

std::vector<uint8_t> bytes;
// Where each line starts, as far as lineIndexEnd; a CR as the last byte
// read waits for the byte after it.
std::vector<int64_t> lineStarts{0};
int64_t lineIndexEnd = 0;

void keep(const uint8_t* data, int32_t count) { bytes.insert(bytes.end(), data, data + count); }

void indexLines() {
    const auto size = static_cast<int64_t>(bytes.size());
    for (; lineIndexEnd < size; ++lineIndexEnd) {
        const uint8_t c = bytes[static_cast<size_t>(lineIndexEnd)];
        if (c == CR) {
            if (lineIndexEnd + 1 == size) break;
            if (bytes[static_cast<size_t>(lineIndexEnd + 1)] == LF) continue;  // the LF ends the line
        }
        if (c == CR || c == LF) lineStarts.push_back(lineIndexEnd + 1);
    }
}

}  // namespace

void startCapture() { observeRefills(keep); }

const std::vector<uint8_t>& capturedBytes() { return bytes; }

int64_t readerOffset(const TextReader& in) { return static_cast<int64_t>(bytes.size()) - bytesWaiting(in); }

int32_t byteAt(int64_t offset) {
    if (offset < 0 || offset >= static_cast<int64_t>(bytes.size())) return -1;
    return bytes[static_cast<size_t>(offset)];
}

Place placeOf(int64_t offset) {
    indexLines();
    auto line = static_cast<int32_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) -
                                     lineStarts.begin());
    int64_t lineStart = lineStarts[static_cast<size_t>(line - 1)];
    // A CR that ends the bytes read ends its line.
    if (lineIndexEnd < static_cast<int64_t>(bytes.size()) && offset > lineIndexEnd) {
        ++line;
        lineStart = lineIndexEnd + 1;
    }
    return Place{line, static_cast<int32_t>(offset - lineStart + 1)};
}

}  // namespace align::explain
