// align-batch's text lines: the name as given, a tab, the status, a tab and
// the answer or what failed (line_formats.h).
#include <align/align.h>

#include <charconv>

#include "line_formats.h"

namespace align::batch {

namespace {

void appendNumber(std::string& out, long long value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

void appendTextLine(std::string& line, const Name& name, const Outcome& outcome) {
    line.append(name.bytes, name.size);
    if (!wasRun(outcome)) {
        line += "\t-\t";
        line += unansweredReason(outcome);
    } else if (outcome.status == 0) {
        line += "\t0\t";
        appendNumber(line, outcome.answer);
    } else {
        line += '\t';
        appendNumber(line, outcome.status);
        line += "\terror ";
        appendNumber(line, outcome.code);
        line += " (";
        line += align_code_message(outcome.code);
        line += ')';
        if (outcome.line > 0) {
            line += " at line ";
            appendNumber(line, outcome.line);
            line += ", column ";
            appendNumber(line, outcome.column);
            line += " (offset ";
            appendNumber(line, outcome.offset);
            line += ')';
        }
    }
    line += '\n';
}

}  // namespace align::batch
