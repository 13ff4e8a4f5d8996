// fillInterior: rows 2..n1 by the kernel the registry chooses, on the
// striped arrays laid out for this problem (the pages of large ones mapped
// at once), from row 1 in lanes; and the cells the table's users read.
#include "isa/dispatch.h"
#include "problem_state.h"
#include "runtime/memory.h"
#include "table/kernel_lane_rows.h"

namespace align {

namespace {

// From this many bytes of stripes and profiles on, the pages are mapped at
// once before the kernel writes them (prepareForWriting): the largest
// problem's AVX2 run takes 15 page faults in place of 41
// (doc/performance.md).
constexpr uintptr_t PREPARED_FROM_BYTES = 8 * PAGE_BYTES;

int32_t roundedElements(int32_t count) { return (count + ELEMENTS_PER_LINE - 1) / ELEMENTS_PER_LINE * ELEMENTS_PER_LINE; }

// The striped arrays of this problem, each as wide as the striped row:
// only what the second string's length needs; and the profiles the kernel
// keeps after them: none, one, or one a symbol (in the slot of its symbol).
// They follow the border's arrays where they fit after them, in the memory
// those lie in, and lie at the start of the rows' own memory otherwise.
// Where they are many pages, they are mapped at once, the cached profiles
// in slots of the first string's symbols from row 2 on alone, so that
// those are the pages written.
void layOutStripes(const Problem& problem, AlignRows& rows, int32_t lanes, ProfilePolicy policy) {
    rows.lanes = lanes;
    rows.steps = (problem.n2 - 1 + lanes - 1) / lanes;
    const int32_t width = roundedElements(rows.steps * lanes);
    const std::ptrdiff_t stride = width;  // each array's elements
    const auto stripeBytes = static_cast<uintptr_t>(3 * stride + roundedElements(width / 2)) * sizeof(int16_t);
    const uintptr_t profileBytes = static_cast<uintptr_t>(width) * sizeof(int16_t);
    for (int32_t s = 0; s < SYMBOL_COUNT; ++s) rows.profileSlot[s] = static_cast<uint8_t>(s);
    uintptr_t profiles = policy == ProfilePolicy::cachePerSymbol ? SYMBOL_COUNT
                         : policy == ProfilePolicy::rebuildPerRow ? 1
                                                                  : 0;
    const bool prepared = stripeBytes + profiles * profileBytes >= PREPARED_FROM_BYTES;
    if (prepared && policy == ProfilePolicy::cachePerSymbol) {
        uint64_t present = 0;
        for (int32_t i = 1, n1 = problem.n1; i < n1; ++i) present |= uint64_t{1} << symbolIndex(problem.first[i]);
        profiles = 0;
        for (int32_t s = 0; s < SYMBOL_COUNT; ++s) {
            rows.profileSlot[s] = static_cast<uint8_t>(profiles);
            profiles += present >> s & 1;
        }
    }
    const uintptr_t bytes = stripeBytes + profiles * profileBytes;
    uint8_t* place = rows.block + rows.borderBytes;
    if (bytes > static_cast<uintptr_t>(rows.blockEnd - place)) place = ownRowMemory();
    auto* at = reinterpret_cast<int16_t*>(place);
    rows.local[0] = at;
    rows.local[1] = at + stride;
    rows.columnGap = at + 2 * stride;
    rows.columnSymbol = reinterpret_cast<uint8_t*>(at + 3 * stride);  // a byte an element
    rows.profiles = at + 3 * stride + roundedElements(width / 2);
    rows.profileStride = width;
    rows.profileSymbol = -1;
    rows.profileReady = 0;
    if (prepared) prepareForWriting(place, bytes);
}

// Row 1 in lanes: each lane's values from its first column's value as its
// base, the padding columns past n2 continuing the row (the symbol '0' at
// gap cost 0, so R stays); and what the first interior row moves the bases
// by.
void stripeFirstRow(const Problem& problem, AlignRows& rows) {
    const int32_t n2 = problem.n2;  // in a local: the stores could be to it, for all the compiler knows
    const int32_t lanes = rows.lanes;
    const int32_t steps = rows.steps;
    int16_t* local = rows.local[1];
    int32_t lastBefore = 0;  // R[1] in the last column of the lane before
    for (int32_t lane = 0; lane < lanes; ++lane) {
        const int32_t first = 2 + lane * steps;
        for (int32_t t = 0, j = first; t < steps; ++t, ++j) {
            const int32_t e = t * lanes + lane;
            const bool real = j <= n2;
            const uint8_t b = real ? problem.second[j - 1] : FIRST_SYMBOL;
            rows.columnSymbol[e] = static_cast<uint8_t>(symbolIndex(b));
            rows.columnGap[e] = static_cast<int16_t>(real ? gapCost(problem.costs, b) : 0);
            const int32_t value = rows.firstRow[real ? j : n2];
            if (t == 0) rows.base[lane] = value;
            local[e] = static_cast<int16_t>(value - rows.base[lane]);
        }
        const int32_t last = rows.firstRow[first + steps - 1 <= n2 ? first + steps - 1 : n2];
        rows.carry[1][lane] = LANE_TOP;  // the values are final
        rows.nextShift[lane] = static_cast<int16_t>(last + lanes::LANE_BASE_OFFSET - rows.base[lane]);
        rows.nextSpread[lane] = static_cast<int16_t>(lane == 0 ? 0 : lastBefore - last);
        lastBefore = last;
    }
    rows.rowFirst[1] = rows.column[1] - rows.gapPrefix[1];
}

}  // namespace

void fillInterior() {
    const Problem& solved = problem();
    if (solved.n1 < 2 || solved.n2 < 2) return;
    AlignRows& rows = tableRows();
    const KernelEntry& kernel = entryFor<Kernels>(int64_t{solved.n1 - 1} * (solved.n2 - 1));
    layOutStripes(solved, rows, lanesFor(kernel, solved.n2), kernel.policy);
    stripeFirstRow(solved, rows);
    runKernel(kernel, solved, rows);
}

int32_t rowCell(int32_t i, int32_t j) {
    const AlignRows& rows = tableRows();
    return stripedValue(rows, i & 1, stripedIndex(j, rows.steps, rows.lanes)) + rows.gapPrefix[j] + rows.rowOffset;
}

int32_t lastRowCell(int32_t j) { return rowCell(problem().n1, j); }

int32_t resultCell() {
    const AlignRows& rows = tableRows();
    if (problem().n1 == 0 || problem().n2 == 0) return 0;
    if (problem().n2 == 1) return rows.column[problem().n1];
    if (problem().n1 == 1) return rows.firstRowEnd;
    return lastRowCell(problem().n2);
}

}  // namespace align
