// align-batch's output formats: one writer a format, each in a file of its
// own (text_lines.cpp, json_lines.cpp), and their list (line_formats.cpp),
// each row naming the option that chooses the format and its writer. A new
// format is a writer and a row; the options and --help follow the list.
#pragma once
#include <span>
#include <string>

#include "batch.h"

namespace align::batch {

// Appends the line of one outcome, its line end included.
using AppendLine = void (*)(std::string& line, const Name& name, const Outcome& outcome);

struct LineFormat {
    const char* option;  // the long option that chooses it; nullptr for the default
    const char* help;    // what --help says the option does
    AppendLine appendLine;
};

// The formats, the default first.
extern const std::span<const LineFormat> LINE_FORMATS;

// NAME<TAB>STATUS<TAB>ANSWER, or NAME<TAB>STATUS<TAB>error CODE (MEANING)
// [at line L, column C (offset O)], or NAME<TAB>-<TAB>REASON.
void appendTextLine(std::string& line, const Name& name, const Outcome& outcome);
// One JSON object: name and status, then answer; code, message and the
// place; or error.
void appendJsonLine(std::string& line, const Name& name, const Outcome& outcome);

// Why a statement has no result, in the words its line gives.
std::string unansweredReason(const Outcome& outcome);

}  // namespace align::batch
