// The live page's module (align-explain-live.wasm): align's run of a
// statement held in the module's memory, with what align writes (the
// library's hosted run, solver/hosted_run.h), and align-explain's reading
// of the same statement with its JSON, its page's words and its table, for
// the page's script (live_module.js). The script writes the statement
// into the buffer alignLiveBuffer gives and calls alignLiveExplain, whose
// answer is a JSON object:
//   {"status", "code", "answer" (null after a failure), "offset", "line",
//    "column" (null without a failure on the reading), "output",
//    "outputSize" (what align writes), "explanation", "explanationSize"
//    (align-explain --json's object), "words", "wordsSize" (the page's
//    words, explain/html_page.h), "values", "moves" (the table, rows x
//    columns 32-bit values and as many moves, a byte each, 0 without a
//    table), "rows", "columns"}
// each "output", "explanation", ... an address in the module's memory. One
// run at a time; what a run gives stays until the next.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "capture.h"
#include "describe.h"
#include "json/json_writer.h"
#include "read_statement.h"
#include "report.h"
#include "runtime/program.h"
#include "runtime/reader.h"
#include "solver/hosted_run.h"
#include "statement_rest.h"
#include "table.h"

namespace align::explain::live {

namespace {

uint8_t output[HOSTED_OUTPUT_CAPACITY];
// The reading with its lines shown writes nothing (its failures come back
// to it before a report); what it might is kept apart.
uint8_t shownOutput[HOSTED_OUTPUT_CAPACITY];

HostedRun* hostedRun;
uint8_t* statementBuffer;
uint32_t statementCapacity;
std::string inputName = "the statement";

std::string explanation;
std::string words;
std::string result;

[[noreturn]] void outOfMemory(int64_t /*bytesKept*/) { __builtin_trap(); }

struct Shown {
    Table table;
    bool tabled;
    uint16_t status;
};

void showStatement(void* data) {
    Shown& shown = *static_cast<Shown*>(data);
    startCapture(outOfMemory);
    Statement statement;
    readStatement(standardInput(), statement);
    describe(statement);
    std::string error;
    shown.tabled = !statement.failed && fillTable(shown.table, error);
    shown.status = statement.failed ? exitStatusOf(statement.failure.code) : uint16_t{0};
    const Explanation whole{inputName, &statement, shown.tabled ? &shown.table : nullptr, shown.status};
    explanation = explanationJson(whole, false);
    words = pageWords(whole.table);
}

uint32_t addressOf(const void* data) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)); }

}  // namespace

}  // namespace align::explain::live

using namespace align;
using namespace align::explain;
using namespace align::explain::live;

extern "C" {

// Room for a statement of `size` bytes, kept until a larger one is asked
// for; 0 when the memory cannot be had.
__attribute__((export_name("alignLiveBuffer"))) uint32_t alignLiveBuffer(uint32_t size) {
    if (size > statementCapacity || statementBuffer == nullptr) {
        std::free(statementBuffer);
        statementCapacity = size > 0 ? size : 1;
        statementBuffer = static_cast<uint8_t*>(std::malloc(statementCapacity));
        if (statementBuffer == nullptr) statementCapacity = 0;
    }
    return addressOf(statementBuffer);
}

// The name the explanation gives its input: `size` bytes at `name`.
__attribute__((export_name("alignLiveName"))) void alignLiveName(const char* name, uint32_t size) {
    inputName.assign(name, size);
}

// Runs the `size` bytes in the buffer, as align and as align-explain: the
// address of the JSON object above (its size: alignLiveResultSize).
__attribute__((export_name("alignLiveExplain"))) uint32_t alignLiveExplain(uint32_t size) {
    if (hostedRun == nullptr) {
        hostedRun = makeHostedRun(std::aligned_alloc(hostedRunAlignment(), hostedRunSize()));
    }
    const uint8_t* const statement = statementBuffer;
    const HostedOutcome outcome = runHosted(*hostedRun, statement, size, output, HOSTED_OUTPUT_CAPACITY);
    restFrom(statement, size);
    static Shown shown;
    shown = Shown{};
    showHosted(*hostedRun, statement, size, shownOutput, HOSTED_OUTPUT_CAPACITY, showStatement, &shown);

    result.clear();
    json::Writer json{result, json::COMPACT, json::Place::alone};
    json.open('{');
    json.field("status", outcome.status);
    json.field("code", outcome.code);
    json.key("answer");
    if (outcome.status == 0) {
        json.number(outcome.answer);
    } else {
        json.null();
    }
    for (const char* name : {"offset", "line", "column"}) {
        json.key(name);
        if (!outcome.placed) {
            json.null();
            continue;
        }
        const std::string_view which = name;
        json.number(which == "offset" ? outcome.offset : which == "line" ? outcome.place.line : outcome.place.column);
    }
    json.field("output", addressOf(output));
    json.field("outputSize", outcome.outputSize);
    json.field("explanation", addressOf(explanation.data()));
    json.field("explanationSize", static_cast<int64_t>(explanation.size()));
    json.field("words", addressOf(words.data()));
    json.field("wordsSize", static_cast<int64_t>(words.size()));
    json.field("values", shown.tabled ? addressOf(tableValues()) : 0U);
    json.field("moves", shown.tabled ? addressOf(tableMoves()) : 0U);
    json.field("rows", shown.tabled ? shown.table.rows : 0);
    json.field("columns", shown.tabled ? shown.table.columns : 0);
    json.close('}');
    return addressOf(result.data());
}

__attribute__((export_name("alignLiveResultSize"))) uint32_t alignLiveResultSize() {
    return static_cast<uint32_t>(result.size());
}

}  // extern "C"
