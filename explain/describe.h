// The explanation's words: each line's effects, the notes where the reading
// is probably not what the statement's writer meant, what the reader
// expected where it failed, and what a run-time error code means.
#pragma once
#include <cstdint>
#include <string>

#include "statement.h"
#include "table.h"

namespace align::explain {

// Fills the lines' line numbers and effects, the notes and the failure's
// expectation; after the whole input has been read.
void describe(Statement& statement);

const char* kindName(LineKind kind);
// The words of a run-time error code (the solver's runCodeMeaning), or
// "the system's error code N" for one that has none of its own.
std::string codeMeaning(uint16_t code);
// "line L, column C (offset X)"
std::string placeText(int64_t offset);
// The line numbers a read line covers: "line 3" or "lines 3-5".
std::string lineSpanText(const ReadLine& line);
// The words of a move into a cell, with {a} and {b} for the first and the
// second string's symbols there, {i} and {j} for its row and column and
// {cost} for what the move added: what stepText fills in for a path step,
// and the page for any cell it points at.
const char* moveWords(Move move);
// What a path step did: "diagonal: C (first string, 3) against A (second
// string, 2), pair cost 40" and the like.
std::string stepText(const PathStep& step);
std::string runText(const Run& run);

}  // namespace align::explain
