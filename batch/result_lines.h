// The lines align-batch prints: a result a line, in the format chosen
// (line_formats.h), and on a terminal a progress line on standard error
// while a batch runs.
#pragma once
#include <cstdint>
#include <string>

#include "batch.h"
#include "line_formats.h"

namespace align::batch {

struct LineWriter {
    AppendLine appendLine;
    bool progressShown;   // standard error is a terminal
    bool sharesTerminal;  // standard output is the same terminal
    bool progressOnScreen;
    std::string pending;  // written in large blocks
    uint64_t lines;       // handed over so far
    uint64_t folders;     // names that are folders, each said on standard error
    int writeError;       // why writing the results failed, or 0
};

LineWriter startLines(AppendLine appendLine, bool progressShown, bool sharesTerminal);
Sink lineSink(LineWriter& writer);
// Writes what is pending and clears the progress line; false if writing
// failed (writeError says why).
bool finishLines(LineWriter& writer);

}  // namespace align::batch
