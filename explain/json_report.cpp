#include <algorithm>
#include <string>

#include "capture.h"
#include "describe.h"
#include "json/json_writer.h"
#include "report.h"
#include "runtime/program.h"
#include "solver/read_problem.h"
#include "visible.h"

namespace align::explain {

namespace {

void addLines(json::Writer& json, const Statement& statement) {
    json.key("lines");
    json.open('[');
    for (const ReadLine& line : statement.lines) {
        json.open('{');
        json.field("line", line.firstLine);
        json.field("lastLine", line.lastLine);
        json.field("offset", line.start);
        json.field("length", line.end - line.start);
        json.field("kind", kindName(line.kind));
        json.field("ordinal", line.ordinal);
        json.field("bytes", visibleInput(line.start, std::min(line.end, line.start + LINE_BYTES_SHOWN)));
        json.field("moreBytes", bytesNotShown(line.start, line.end, LINE_BYTES_SHOWN));
        json.key("effects");
        json.open('[');
        for (const std::string& effect : line.effects) json.string(effect);
        json.close(']');
        json.close('}');
    }
    json.close(']');
}

void addNotes(json::Writer& json, const Statement& statement) {
    json.key("notes");
    json.open('[');
    for (const Note& note : statement.notes) {
        const Place place = placeOf(note.offset);
        json.open('{');
        json.field("line", place.line);
        json.field("column", place.column);
        json.field("offset", note.offset);
        json.field("text", note.text);
        json.close('}');
    }
    json.close(']');
}

void addFailure(json::Writer& json, const Statement& statement) {
    json.key("failure");
    if (!statement.failed) {
        json.null();
        return;
    }
    const Failure& failure = statement.failure;
    const Place place = placeOf(failure.offset);
    json.open('{');
    json.field("code", failure.code);
    json.field("meaning", codeMeaning(failure.code));
    json.field("status", exitStatusOf(failure.code));
    json.field("line", place.line);
    json.field("column", place.column);
    json.field("offset", failure.offset);
    json.field("bytes", visibleInput(failure.offset, failure.offset + FAILURE_BYTES_SHOWN));
    json.field("expected", failure.expected);
    json.close('}');
}

void addCosts(json::Writer& json) {
    json.key("gapCosts");
    json.open('[');
    for (const uint8_t cost : problemRead().costs.gapCost) json.number(cost);
    json.close(']');
    json.key("pairCosts");
    json.open('[');
    for (const auto& row : problemRead().costs.pairCost) {
        json.open('[');
        for (const uint8_t cost : row) json.number(cost);
        json.close(']');
    }
    json.close(']');
}

void addTable(json::Writer& json, const Table& table) {
    json.key("path");
    json.open('[');
    for (const PathStep& step : table.path) {
        json.open('{');
        json.field("row", step.cell.row);
        json.field("column", step.cell.column);
        json.field("value", valueAt(table, step.cell.row, step.cell.column));
        json.field("move", moveName(step.move));
        json.field("cost", step.cost);
        json.close('}');
    }
    json.close(']');
    json.key("runs");
    json.open('[');
    for (const Run& run : table.runs) {
        json.open('{');
        json.field("move", moveName(run.move));
        json.field("steps", run.steps);
        json.field("cost", run.cost);
        json.field("row", run.last.row);
        json.field("column", run.last.column);
        json.close('}');
    }
    json.close(']');
    json.key("table");
    if (!tableShownWhole(table)) {
        json.null();
        return;
    }
    json.open('{');
    json.field("rows", table.rows);
    json.field("columns", table.columns);
    for (const bool values : {true, false}) {
        json.key(values ? "values" : "moves");
        json.open('[');
        for (int32_t i = 0; i < table.rows; ++i) {
            json.open('[');
            for (int32_t j = 0; j < table.columns; ++j) {
                if (values) {
                    json.number(valueAt(table, i, j));
                } else {
                    json.string(moveName(moveAt(table, i, j)));
                }
            }
            json.close(']');
        }
        json.close(']');
    }
    json.close('}');
}

}  // namespace

std::string explanationJson(const Explanation& explanation, bool forPage) {
    const Statement& statement = *explanation.statement;
    std::string text;
    json::Writer json{text, json::COMPACT, forPage ? json::Place::htmlScript : json::Place::alone};
    json.open('{');
    json.field("input", explanation.inputName);
    json.field("bytes", bytesReadInAll());
    addLines(json, statement);
    addNotes(json, statement);
    addFailure(json, statement);
    json.field("status", explanation.status);
    json.key("answer");
    if (explanation.table != nullptr) {
        json.number(explanation.table->answer);
    } else {
        json.null();
    }
    json.field("unread", statement.unreadBytes);
    json.field("first", symbolsText(problemRead().first, problemRead().n1));
    json.field("second", symbolsText(problemRead().second, problemRead().n2));
    addCosts(json);
    if (explanation.table != nullptr) {
        addTable(json, *explanation.table);
    } else {
        for (const char* name : {"path", "runs"}) {
            json.key(name);
            json.open('[');
            json.close(']');
        }
        json.key("table");
        json.null();
    }
    json.close('}');
    return text;
}

void writeJson(std::FILE* out, const Explanation& explanation) {
    const std::string text = explanationJson(explanation, false);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

}  // namespace align::explain
