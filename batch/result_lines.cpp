#include "result_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace align::batch {

namespace {

constexpr size_t WRITE_AT = size_t{64} * 1024;

void clearProgress(LineWriter& writer) {
    if (!writer.progressOnScreen) return;
    std::fputs("\r\033[K", stderr);
    writer.progressOnScreen = false;
}

// Writes what is pending, the progress line cleared first where it shares
// the terminal; after a failed write nothing more is written.
bool flush(LineWriter& writer) {
    if (writer.sharesTerminal && !writer.pending.empty()) clearProgress(writer);
    size_t written = 0;
    while (writer.writeError == 0 && written < writer.pending.size()) {
        const ssize_t wrote = write(STDOUT_FILENO, writer.pending.data() + written, writer.pending.size() - written);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) writer.writeError = wrote < 0 ? errno : EIO;
        if (wrote > 0) written += static_cast<size_t>(wrote);
    }
    writer.pending.clear();
    return writer.writeError == 0;
}

bool onResult(void* state, const Name& name, const Outcome& outcome) {
    auto& writer = *static_cast<LineWriter*>(state);
    writer.appendLine(writer.pending, name, outcome);
    ++writer.lines;
    if (outcome.readError == EISDIR) {
        clearProgress(writer);
        std::fprintf(stderr, "align-batch: %.*s: %s\n", static_cast<int>(name.size), name.bytes, std::strerror(EISDIR));
        ++writer.folders;
    }
    return writer.pending.size() < WRITE_AT || flush(writer);
}

void onProgress(void* state, uint64_t finished, uint64_t total) {
    auto& writer = *static_cast<LineWriter*>(state);
    if (!writer.progressShown) return;
    // What is done is written first, so that the progress line stays last.
    flush(writer);
    std::fprintf(stderr, "\ralign-batch: %" PRIu64 " of %" PRIu64 " statements\033[K", finished, total);
    writer.progressOnScreen = true;
}

}  // namespace

LineWriter startLines(AppendLine appendLine, bool progressShown, bool sharesTerminal) {
    return LineWriter{appendLine, progressShown, sharesTerminal, false, {}, 0, 0, 0};
}

Sink lineSink(LineWriter& writer) { return Sink{onResult, onProgress, &writer}; }

bool finishLines(LineWriter& writer) {
    clearProgress(writer);
    return flush(writer);
}

}  // namespace align::batch
