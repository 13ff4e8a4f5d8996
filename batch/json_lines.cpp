// align-batch's JSON lines: one object a line, its strings under the JSON
// writer's rule for bytes that are not UTF-8 (line_formats.h, json/).
#include <align/align.h>

#include "json/json_writer.h"
#include "line_formats.h"

namespace align::batch {

void appendJsonLine(std::string& line, const Name& name, const Outcome& outcome) {
    json::Writer json{line, json::SPACED};
    json.open('{');
    json.field("name", std::string_view(name.bytes, name.size));
    if (!wasRun(outcome)) {
        json.key("status");
        json.null();
        json.field("error", unansweredReason(outcome));
    } else if (outcome.status == 0) {
        json.field("status", int64_t{0});
        json.field("answer", outcome.answer);
    } else {
        json.field("status", outcome.status);
        json.field("code", outcome.code);
        json.field("message", align_code_message(outcome.code));
        if (outcome.line > 0) {
            json.field("offset", outcome.offset);
            json.field("line", outcome.line);
            json.field("column", outcome.column);
        }
    }
    json.close('}');
    line += '\n';
}

}  // namespace align::batch
