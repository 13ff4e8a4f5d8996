// The page's words, from the same functions as the text's: each move's
// name and words by its code, and each run's text (html_page.h). The
// static page holds them; the live page has them from its module.
#include <iterator>
#include <string>

#include "describe.h"
#include "json/json_writer.h"
#include "report.h"

namespace align::explain {

namespace {

// The moves in the order of their codes, the bytes of the cells' moves.
constexpr Move MOVES[] = {Move::zero, Move::border, Move::diagonal, Move::left, Move::above};
constexpr bool inCodeOrder() {
    for (size_t code = 0; code < std::size(MOVES); ++code) {
        if (static_cast<size_t>(MOVES[code]) != code) return false;
    }
    return true;
}
static_assert(inCodeOrder());

}  // namespace

std::string pageWords(const Table* table) {
    std::string text;
    json::Writer json{text, json::COMPACT, json::Place::htmlScript};
    json.open('{');
    json.key("moves");
    json.open('[');
    for (const Move move : MOVES) {
        json.open('{');
        json.field("name", moveName(move));
        json.field("words", moveWords(move));
        json.close('}');
    }
    json.close(']');
    json.key("runs");
    json.open('[');
    if (table != nullptr) {
        for (const Run& run : table->runs) json.string(runText(run));
    }
    json.close(']');
    json.close('}');
    return text;
}

}  // namespace align::explain
