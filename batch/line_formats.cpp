// The list of align-batch's output formats, and what their writers share.
#include "line_formats.h"

#include <cstdio>
#include <cstring>

namespace align::batch {

namespace {

constexpr LineFormat FORMATS[] = {
    {nullptr, nullptr, appendTextLine},
    {"json", "print one JSON object a line instead", appendJsonLine},
};

}  // namespace

const std::span<const LineFormat> LINE_FORMATS{FORMATS};

std::string unansweredReason(const Outcome& outcome) {
    char reason[64];
    if (outcome.killedBy != 0) {
        std::snprintf(reason, sizeof reason, "killed by signal %d", outcome.killedBy);
    } else if (outcome.endedWith != 0) {
        std::snprintf(reason, sizeof reason, "its worker ended with status %d", outcome.endedWith);
    } else {
        return std::string("cannot read: ") + std::strerror(outcome.readError);
    }
    return reason;
}

}  // namespace align::batch
