// fillBorder: row 1 and column 1 by the border rule, with the gap sums
// and the first row laid down in the offset form the interior takes.
#include "problem_state.h"
#include "table/table_passes.h"

namespace align {

namespace {

int32_t alignedBytes(int32_t bytes) { return (bytes + LINE_BYTES - 1) / LINE_BYTES * LINE_BYTES; }

// The border's arrays at the first line of the lent memory where they fit
// there, at the start of the own memory otherwise; and the end of the
// memory they lie in, which the stripes may follow them to.
void placeBorder(AlignRows& rows, int32_t borderBytes) {
    if (rows.lent != nullptr) {
        const auto start = reinterpret_cast<uintptr_t>(rows.lent);
        const uintptr_t first = (start + LINE_BYTES - 1) / LINE_BYTES * LINE_BYTES;
        if (first - start + static_cast<uintptr_t>(borderBytes) <= rows.lentBytes) {
            rows.block = rows.lent + (first - start);
            rows.blockEnd = rows.lent + rows.lentBytes;
            return;
        }
    }
    rows.block = ownRowMemory();
    rows.blockEnd = rows.block + ROW_BLOCK_BYTES;
}

}  // namespace

void lendRowMemory(uint8_t* memory, uintptr_t bytes) {
    AlignRows& rows = tableRows();
    rows.lent = memory;
    rows.lentBytes = memory != nullptr ? bytes : 0;
}

// Also lays down G and the first row (C[1] = 0) in offset form for the
// interior. With an empty string every cell that counts is 0 and nothing
// is written.
void fillBorder() {
    // The lengths in locals: the stores of the rows could be to them, for
    // all the compiler knows.
    const int32_t n1 = problem().n1;
    const int32_t n2 = problem().n2;
    if (n1 == 0 || n2 == 0) return;
    AlignRows& rows = tableRows();
    rows.borderBytes = alignedBytes((n1 + 1) * 4) + 2 * alignedBytes((n2 + 1) * 4);
    placeBorder(rows, rows.borderBytes);
    uint8_t* at = rows.block;
    rows.column = reinterpret_cast<int32_t*>(at);
    at += alignedBytes((n1 + 1) * 4);
    rows.gapPrefix = reinterpret_cast<int32_t*>(at);
    at += alignedBytes((n2 + 1) * 4);
    rows.firstRow = reinterpret_cast<int32_t*>(at);

    // The first-row pass.
    const uint8_t a = problem().first[0];
    uint8_t best = BORDER_CONSTANT;
    int32_t cell = 0;  // D[1][j-1]
    int32_t gaps = 0;  // G[j-1]
    rows.gapPrefix[0] = 0;
    for (int32_t j = 1; j <= n2; ++j) {
        const uint8_t b = problem().second[j - 1];
        const uint8_t p = pairCost(a, b);
        if (p < best) {
            cell = cell + BORDER_CONSTANT - best;
            best = p;
        } else {
            cell = cell + gapCost(b);
        }
        gaps += gapCost(b);
        rows.gapPrefix[j] = gaps;
        rows.firstRow[j] = cell - gaps;
    }
    rows.firstRowEnd = cell;

    // The first-column pass, which writes D[1][1] last; the row's later
    // cells keep the values built on the row pass's own D[1][1].
    rows.column[0] = 0;
    best = BORDER_CONSTANT;
    const uint8_t b = problem().second[0];
    for (int32_t i = 1; i <= n1; ++i) {
        const uint8_t ai = problem().first[i - 1];
        const uint8_t p = pairCost(b, ai);
        if (p < best) {
            rows.column[i] = rows.column[i - 1] + BORDER_CONSTANT - best;
            best = p;
        } else {
            rows.column[i] = rows.column[i - 1] + gapCost(ai);
        }
    }
}

}  // namespace align
