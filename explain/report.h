// The explanation written out: as text (the default), as JSON for scripts,
// and as a self-contained HTML page with the table as a heat map.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "statement.h"
#include "table.h"

namespace align::explain {

// The whole table is written as text (and in the JSON) when it has at most
// this many cells each way; a larger one shows its path as runs.
constexpr int32_t WHOLE_TABLE_LIMIT = 24;
// The input's bytes shown where a failure is.
constexpr int64_t FAILURE_BYTES_SHOWN = 16;
// The input's bytes shown of a line of the statement, in every form, and of
// the text the skip to a line's end ignores; the rest is counted. So an
// explanation holds and writes what it shows, never the input itself.
constexpr int64_t LINE_BYTES_SHOWN = 64;

struct Explanation {
    std::string inputName;  // the FILE named, or "standard input"
    const Statement* statement;
    const Table* table;     // nullptr when the statement failed
    uint16_t status;        // align's exit status on the statement
};

bool tableShownWhole(const Table& table);

void writeText(std::FILE* out, const Explanation& explanation);
void writeJson(std::FILE* out, const Explanation& explanation);
void writeHtml(std::FILE* out, const Explanation& explanation);
// The live page with a statement preloaded in its editor: its `size` bytes,
// named `name` (live_report.cpp; the page: live_page.h).
void writeLive(std::FILE* out, const std::string& name, const uint8_t* statement, size_t size);
// Bytes in base64, as the pages hold them.
void putBase64(std::FILE* out, const uint8_t* bytes, size_t size);

// The JSON, for the page too: `forPage` escapes what could end a script.
std::string explanationJson(const Explanation& explanation, bool forPage);
// The words the page shows with it, as JSON for a script (html_page.h):
// the moves' by their codes and the table's runs' (none without a table).
std::string pageWords(const Table* table);

}  // namespace align::explain
