// The interior's rows in 16-bit lanes, written once with the compiler's
// generic vectors; each instruction set's kernel (isa/SET/kernel.cpp)
// compiles them for its own target and register width, in groups of lanes
// that run one after the other (each set's set.h has its lane counts), with
// its own saturating addition, lane shifts and way to the row's profile. A
// kernel's call fills every interior row, so the rows' state stays in
// registers. A kernel reads the problem through its argument alone.
//
// A lane holds its values as differences from a 32-bit base of its own, so
// that 16 bits suffice although R reaches -MAX_COST (2 MAX_STRING_LENGTH - 1)
// (the gap sums G and C at their largest, below D >= 0). For row i the base of
// lane k is R[i-1][e] + LANE_BASE_OFFSET, e the lane's last column: the
// previous row's true value there, which the row reads first, so the step to
// the new base is one subtraction a step. Only lane 0's base is kept in 32
// bits while the rows run; the others follow from the spread between
// neighbouring lanes' bases, which is all the carries need.
//
// Why every value fits, w being the lane length (R as in table_passes.h,
// columns j >= 2, the padding columns past n2 included: they are columns of
// the symbol '0', as any column of a valid cost model):
// 1. Interior rows do not rise: R[i][j] <= R[i][j-1] and R[i][j] <= R[i-1][j]
//    (the prefix minimum, and its third term).
// 2. Over s columns an interior row falls by at most 2 MAX_COST s:
//    D[i][j] - D[i][j+1] <= MAX_COST (if D[i][j+1] comes diagonally, D[i][j]
//    is at most D[i-1][j] + gapCost(a); horizontally it is not below
//    D[i][j]; vertically the difference is at most that of the row above,
//    and row 1 never decreases), and G grows by at most MAX_COST a column.
//    Row 1 falls by at most MAX_COST a column and rises by at most
//    FIRST_ROW_EXCESS in all (its increments BORDER_CONSTANT - best exceed
//    the gap cost at most at the strict drops of best, which starts at
//    BORDER_CONSTANT: by 0 + 1 + ... + (BORDER_CONSTANT - 1)).
// 3. A row descends from the one above by at most ROW_DESCENT:
//    R[i-1][j] - R[i][j] = D[i-1][j] - D[i][j] + gapCost(a), and
//    D[i-1][j] - D[i][j] is at most MAX_COST for i >= 3 (by the three moves,
//    as in 2, from column 1, which never decreases); for i = 2 the
//    horizontal case adds row 1's excess and the MAX_COST by which its
//    second cell may sit above the standing D[1][1].
// So relative to the base: the previous row's values lie in
// [-offset - FIRST_ROW_EXCESS, laneSpan(w) - offset]; a lane's first
// diagonal, the previous row's value in the last column of the lane before,
// w columns away, in [-offset - FIRST_ROW_EXCESS - MAX_COST,
// 2 MAX_COST w - offset]; adding a profile value
// (LOWEST_PROFILE..HIGHEST_PROFILE) keeps every term within
// [LOWEST_TERM, highestTerm(w)], and every minimum and every carry of a
// lane k >= 1 (the true value of the column before it) lies in
// [LOWEST_RESULT, highestCarry(w)]. Only lane 0's first diagonal and carry,
// from R[i][1], can lie anywhere above; clamped to DIAG_LIMIT and LANE_TOP
// they still lose, as the true values do.
//
// The carries: carry[k] = min(carry[k-1], local[k-1]) + spread[k], spread[k]
// being base[k-1] - base[k] (at least -FIRST_ROW_EXCESS, in row 2 only),
// taken for a group's lanes at once as a prefix in log2 of their count
// steps, then from the carry in front of the group, with saturating
// additions. A saturated sum stands for a value at least
// LANE_TOP + LOWEST_RESULT - FIRST_ROW_EXCESS, above every carry of a lane
// k >= 1 (carriesExact), so it never wins where it is not exact. That
// bound is the first to fail as lanes grow: MAX_LANE_LENGTH columns at
// most. So 16-bit arithmetic is exact here for every valid input, and no
// lane needs a wider retry.
//
// Every bound below is an expression of the constants it comes from:
// MAX_COST, BORDER_CONSTANT (the default cost), the longest string and the
// lane length. A change of one that the proof no longer covers fails to
// compile: here when no lane length fits, in the registry
// (isa/registry.cpp) when a kernel's lanes or NARROW_STEPS do not.
#pragma once
#include <cstddef>
#include <cstring>
#include <utility>

#include "solver/problem.h"
#include "table/table_passes.h"

// The vectors never cross a call that is not inlined (the helpers take
// them by reference), so the ABI warning that targets without the wide
// registers would give for their results does not apply. (GCC gives it at
// the end of the including file, so it stays off there.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace align {

// The kernels' registers: 8, 16 or 32 lanes of 16 bits.
using Lanes8 = int16_t __attribute__((vector_size(16)));
using Lanes16 = int16_t __attribute__((vector_size(32)));
using Lanes32 = int16_t __attribute__((vector_size(64)));

// A profile builder writes 16 or 32 elements a step, up to the next whole
// line of the striped arrays.
static_assert(ELEMENTS_PER_LINE % 32 == 0, "a builder's last step stays within the striped arrays");

// The builders that look a symbol's pair costs up by byte shuffles (SSSE3's
// and AVX2's take a table of 16 bytes) take the pair row as three tables,
// chosen by the symbol's index against 15 and 31: the row is exactly those
// 48 bytes.
constexpr int32_t SHUFFLE_TABLE_BYTES = 16;
static_assert(SYMBOL_COUNT == 3 * SHUFFLE_TABLE_BYTES, "the pair row is three 16-byte shuffle tables");

}  // namespace align

namespace align::lanes {

constexpr int32_t HIGHEST_PROFILE = MAX_COST;      // pair cost MAX_COST, gap costs 0
constexpr int32_t LOWEST_PROFILE = -2 * MAX_COST;  // pair cost 0, gap costs MAX_COST
constexpr int32_t FIRST_ROW_EXCESS = BORDER_CONSTANT * (BORDER_CONSTANT - 1) / 2;
constexpr int32_t ROW_DESCENT = FIRST_ROW_EXCESS + 2 * MAX_COST;
constexpr int32_t LANE_BASE_OFFSET = 16384;
constexpr int32_t DIAG_LIMIT = LANE_TOP - HIGHEST_PROFILE;

constexpr int32_t laneLength(int32_t lanes) { return (MAX_STRING_LENGTH - 1 + lanes - 1) / lanes; }
constexpr int32_t laneSpan(int32_t w) { return 2 * MAX_COST * (w - 1); }
constexpr int32_t highestCarry(int32_t w) { return 2 * MAX_COST * w - LANE_BASE_OFFSET; }
constexpr int32_t highestTerm(int32_t w) { return highestCarry(w) + HIGHEST_PROFILE; }
constexpr int32_t LOWEST_TERM = -LANE_BASE_OFFSET - FIRST_ROW_EXCESS - MAX_COST + LOWEST_PROFILE;
constexpr int32_t LOWEST_RESULT = -LANE_BASE_OFFSET - ROW_DESCENT;
constexpr bool carriesExact(int32_t w) { return LANE_TOP + LOWEST_RESULT - FIRST_ROW_EXCESS > highestCarry(w); }
// Whether lanes of w columns hold every value in 16 bits.
constexpr bool lengthFits(int32_t w) {
    return highestTerm(w) <= LANE_TOP && LOWEST_TERM >= INT16_MIN && laneSpan(w) - LANE_BASE_OFFSET < DIAG_LIMIT &&
           carriesExact(w);
}
// The longest w such that lanes of 1 to w columns all fit; 0 if none does.
constexpr int32_t longestFittingLane() {
    int32_t w = 0;
    while (w < MAX_STRING_LENGTH && lengthFits(w + 1)) ++w;
    return w;
}
// The longest lane a kernel may run.
constexpr int32_t MAX_LANE_LENGTH = longestFittingLane();
static_assert(MAX_LANE_LENGTH >= 1, "no lane length keeps its values in 16 bits: the costs are past the proof");
static_assert(!carriesExact(MAX_LANE_LENGTH + 1), "the carries' bound is the first to fail, as the proof says");
// Whether `lanes` lanes hold the longest second string.
constexpr bool lanesFit(int32_t lanes) { return laneLength(lanes) <= MAX_LANE_LENGTH; }

#define ALIGN_LANES_INLINE __attribute__((always_inline)) inline

template <typename V>
ALIGN_LANES_INLINE V load(const int16_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
ALIGN_LANES_INLINE void store(int16_t* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

template <typename V>
ALIGN_LANES_INLINE V least(const V& a, const V& b) {
    return a < b ? a : b;
}

// Every lane `value`: one broadcast, which GCC does not make of V{} + value
// where the value comes from a register.
template <typename V, size_t... K>
ALIGN_LANES_INLINE V broadcastFirst(const V& v, std::index_sequence<K...>) {
    return __builtin_shufflevector(v, v, (static_cast<int>(K) * 0)...);
}

template <typename V>
ALIGN_LANES_INLINE V splat(int32_t value) {
    V v{};
    v[0] = static_cast<int16_t>(value);
    return broadcastFirst(v, std::make_index_sequence<sizeof(V) / sizeof(int16_t)>());
}

// `v` with `value` in its first lane: a shuffle, since an element stored
// into a vector may go through memory and stall the load that follows.
template <typename V, size_t... K>
ALIGN_LANES_INLINE V withFirstLane(const V& v, int32_t value, std::index_sequence<K...>) {
    return __builtin_shufflevector(splat<V>(value), v, (K == 0 ? 0 : static_cast<int>(K + sizeof...(K)))...);
}

template <typename V>
ALIGN_LANES_INLINE V withFirstLane(const V& v, int32_t value) {
    return withFirstLane(v, value, std::make_index_sequence<sizeof(V) / sizeof(int16_t)>());
}

// The loops over a row's registers, unrolled so that each register stays one.
#define ALIGN_EACH_PART _Pragma("GCC unroll 8")

// Lane g of a group of lanes, held in `parts` registers of W lanes, takes
// lane g - H's value; the first H lanes take them from `before`, the
// register in front of the group (for H >= W a fill). A register's part of
// it is `Isa::alignLanes<H>`: the top H lanes of `before`, then `part`'s
// others; LaneShifts gives it by the compiler's shuffles.
template <typename V>
struct LaneShifts {
    template <int32_t H, size_t... K>
    ALIGN_LANES_INLINE static V shuffled(const V& before, const V& part, std::index_sequence<K...>) {
        constexpr int32_t W = int32_t{sizeof(V)} / int32_t{sizeof(int16_t)};
        return __builtin_shufflevector(before, part, (static_cast<int>(K) + W - H)...);
    }
    template <int32_t H>
    ALIGN_LANES_INLINE static V alignLanes(const V& before, const V& part) {
        return shuffled<H>(before, part, std::make_index_sequence<sizeof(V) / sizeof(int16_t)>());
    }
};

template <typename Isa, int32_t H, int32_t PARTS, typename V>
ALIGN_LANES_INLINE void shiftUp(const V* in, const V& before, V* out) {
    constexpr int32_t W = int32_t{sizeof(V)} / int32_t{sizeof(int16_t)};
    if constexpr (H % W == 0) {
        ALIGN_EACH_PART
        for (int32_t p = PARTS - 1; p >= 0; --p) out[p] = p >= H / W ? in[p - H / W] : before;
    } else {
        static_assert(H < W);
        ALIGN_EACH_PART
        for (int32_t p = PARTS - 1; p >= 0; --p) out[p] = Isa::template alignLanes<H>(p == 0 ? before : in[p - 1], in[p]);
    }
}

// Every lane the last lane of `v`.
template <typename V, size_t... K>
ALIGN_LANES_INLINE V broadcastLast(const V& v, std::index_sequence<K...>) {
    return __builtin_shufflevector(v, v, (static_cast<int>(K) * 0 + static_cast<int>(sizeof...(K)) - 1)...);
}

// The carries of a group of lanes from their candidates: each lane's
// least of itself and the lanes before in the group, each moved by the
// spread between their bases (`sums`, which end as each lane's spread from
// the lane in front of the group).
template <typename Isa, int32_t H, int32_t PARTS, typename V>
ALIGN_LANES_INLINE void groupCarries(V* carry, V* sums) {
    constexpr int32_t GROUP_LANES = PARTS * int32_t{sizeof(V)} / int32_t{sizeof(int16_t)};
    if constexpr (H < GROUP_LANES) {
        V moved[PARTS];
        shiftUp<Isa, H, PARTS>(carry, splat<V>(LANE_TOP), moved);
        V sumsMoved[PARTS];
        shiftUp<Isa, H, PARTS>(sums, V{}, sumsMoved);
        ALIGN_EACH_PART
        for (int32_t p = 0; p < PARTS; ++p) {
            V sum;
            Isa::addSaturated(moved[p], sums[p], sum);
            carry[p] = least(carry[p], sum);
            Isa::addSaturated(sums[p], sumsMoved[p], sums[p]);
        }
        groupCarries<Isa, 2 * H, PARTS>(carry, sums);
    }
}

// A row profile held in memory: one per symbol, built when first needed,
// or one rebuilt whenever the row's symbol changes.
template <typename V>
struct MemoryProfiles {
    const CostModel& costs;
    AlignRows& rows;
    ProfileBuilder build;
    bool cached;
    const int16_t* profile = nullptr;

    ALIGN_LANES_INLINE void startRow(int32_t symbol) {
        const int32_t count = rows.steps * rows.lanes;
        if (cached) {
            int16_t* own = rows.profiles + static_cast<std::ptrdiff_t>(rows.profileSlot[symbol]) * rows.profileStride;
            if ((rows.profileReady >> symbol & 1) == 0) {
                build(costs, symbol, rows.columnSymbol, rows.columnGap, own, count);
                rows.profileReady |= uint64_t{1} << symbol;
            }
            profile = own;
        } else {
            if (symbol != rows.profileSymbol) {
                build(costs, symbol, rows.columnSymbol, rows.columnGap, rows.profiles, count);
                rows.profileSymbol = symbol;
            }
            profile = rows.profiles;
        }
    }
    ALIGN_LANES_INLINE void at(int32_t e, V& out) const { out = load<V>(profile + e); }
};

// What one row's groups share.
struct RowPlace {
    const int16_t* prevLocal;
    int16_t* curLocal;
    int32_t end;        // steps times lanes
    bool rebase;        // the previous row is an interior row: its bases move
    int32_t prevFirst;  // R[i-1][1]
    int32_t rowFirst;   // R[i][1]
};

// Groups G.. of one row, each after the one before: its steps, then its
// carries (see laneRows). The rows' state between groups: each lane's
// carry, the shift to its new base, the spread from the base of the lane
// before and its own minimum in its last column; lane 0's base in 32 bits.
// (Arrays of the caller's, which the compiler keeps in registers.)
template <int32_t G, int32_t GROUPS, int32_t GROUP_PARTS, typename Isa, typename V, int32_t PARTS,
          typename Profiles>
ALIGN_LANES_INLINE void laneGroups(V (&carry)[PARTS], V (&shift)[PARTS], V (&spread)[PARTS], V (&local)[PARTS],
                                   int32_t& base0, Profiles& profiles, const RowPlace& row) {
    if constexpr (G < GROUPS) {
        constexpr int32_t W = int32_t{sizeof(V)} / int32_t{sizeof(int16_t)};
        constexpr int32_t LANES = PARTS * W;
        constexpr int32_t FIRST = G * GROUP_PARTS;
        if (row.rebase) {
            // New bases: the previous row's true value in each lane's last
            // column, and their spread from lane to lane.
            ALIGN_EACH_PART
            for (int32_t p = FIRST; p < FIRST + GROUP_PARTS; ++p) {
                const V last = least(local[p], carry[p]);
                shift[p] = last + splat<V>(LANE_BASE_OFFSET);
                spread[p] = carry[p] - last;
            }
            if constexpr (G == 0) {
                spread[0] = withFirstLane(spread[0], 0);
                base0 += shift[0][0];
            }
        }
        // Each lane's first diagonal is the previous row's value in the last
        // column of the lane before, lane 0's the previous row's first column.
        V diag[GROUP_PARTS];
        ALIGN_EACH_PART
        for (int32_t p = 0; p < GROUP_PARTS; ++p) {
            diag[p] = spread[FIRST + p] - splat<V>(LANE_BASE_OFFSET);
            local[FIRST + p] = splat<V>(LANE_TOP);
        }
        if constexpr (G == 0) {
            const int32_t firstDiag = row.prevFirst - base0;
            diag[0] = withFirstLane(diag[0], firstDiag < DIAG_LIMIT ? firstDiag : DIAG_LIMIT);
        }
        // Unrolled, so that each `up` becomes the next diagonal without a copy.
        _Pragma("GCC unroll 4")
        for (int32_t e = 0; e < row.end; e += LANES) {
            ALIGN_EACH_PART
            for (int32_t p = 0; p < GROUP_PARTS; ++p) {
                const int32_t at = e + (FIRST + p) * W;
                const V up = least(load<V>(row.prevLocal + at), carry[FIRST + p]) - shift[FIRST + p];
                V profile;
                profiles.at(at, profile);
                local[FIRST + p] = least(local[FIRST + p], least(diag[p] + profile, up));
                store(row.curLocal + at, local[FIRST + p]);
                diag[p] = up;
            }
        }

        // The group's carries: from the lane in front of each lane, its own
        // minimum in its last column (lane 0: the row's first column), moved
        // to the lane's base, then the prefix.
        V candidates[GROUP_PARTS];
        if constexpr (G == 0) {
            const int32_t firstCarry = row.rowFirst - base0;
            shiftUp<Isa, 1, GROUP_PARTS>(local, splat<V>(firstCarry < LANE_TOP ? firstCarry : LANE_TOP), candidates);
        } else {
            shiftUp<Isa, 1, GROUP_PARTS>(local + FIRST, local[FIRST - 1], candidates);
        }
        V sums[GROUP_PARTS];
        ALIGN_EACH_PART
        for (int32_t p = 0; p < GROUP_PARTS; ++p) {
            Isa::addSaturated(candidates[p], spread[FIRST + p], carry[FIRST + p]);
            sums[p] = spread[FIRST + p];
        }
        groupCarries<Isa, 1, GROUP_PARTS>(carry + FIRST, sums);
        if constexpr (G > 0) {
            // And from the lanes in front of the group.
            const V front = broadcastLast(carry[FIRST - 1], std::make_index_sequence<W>());
            ALIGN_EACH_PART
            for (int32_t p = 0; p < GROUP_PARTS; ++p) {
                V sum;
                Isa::addSaturated(front, sums[p], sum);
                carry[FIRST + p] = least(carry[FIRST + p], sum);
            }
        }
        laneGroups<G + 1, GROUPS, GROUP_PARTS, Isa>(carry, shift, spread, local, base0, profiles, row);
    }
}

// Rows 2..n1, from row 1 as fillInterior striped it. For each row, in
// every lane, for each step t:
//   up = min(prevLocal[t], prevCarry) - shift   (the previous row, re-based)
//   local = min(local, diag + profile[t], up); curLocal[t] = local; diag = up
// then the carries of the new row. The lanes run in GROUPS groups of
// GROUP_PARTS registers, one group's steps after the other's, and each
// group's carries follow its steps: so they are worked out while the next
// group runs, and the next row's first group waits only for its own.
// `Isa` gives the saturating addition and the lane shifts. (Results of a
// kernel's own functions come back through a reference: clang refuses a
// wide vector returned across code compiled for narrower registers.)
// LANES is the kernel's lane count, rows.lanes.
// The state of row i kept in `rows`, as its cells are read
// (stripedValue): its carries, its lanes' bases and its C[i].
template <typename V, int32_t LANES, int32_t PARTS>
ALIGN_LANES_INLINE void keepRow(AlignRows& rows, int32_t i, const V (&carry)[PARTS], const V (&spread)[PARTS],
                                int32_t base0, int32_t offset) {
    constexpr int32_t W = int32_t{sizeof(V)} / int32_t{sizeof(int16_t)};
    ALIGN_EACH_PART
    for (int32_t p = 0; p < PARTS; ++p) {
        store(rows.carry[i & 1] + static_cast<std::ptrdiff_t>(p) * W, carry[p]);
    }
    alignas(64) int16_t spreads[LANES] = {};
    ALIGN_EACH_PART
    for (int32_t p = 0; p < PARTS; ++p) store(spreads + static_cast<std::ptrdiff_t>(p) * W, spread[p]);
    rows.base[0] = base0;
    for (int32_t k = 1; k < LANES; ++k) rows.base[k] = rows.base[k - 1] - spreads[k];
    rows.rowOffset = offset;
}

template <typename V, int32_t GROUP_PARTS, int32_t LANES, typename Isa, typename Profiles>
ALIGN_LANES_INLINE void laneRows(const Problem& problem, AlignRows& rows, Profiles& profiles) {
    constexpr int32_t W = int32_t{sizeof(V)} / int32_t{sizeof(int16_t)};
    static_assert(LANES % (GROUP_PARTS * W) == 0, "the lanes are whole groups of registers");
    constexpr int32_t GROUPS = LANES / (GROUP_PARTS * W);
    constexpr int32_t PARTS = GROUP_PARTS * GROUPS;
    // (The registry's static_asserts keep every lane within MAX_LANE_LENGTH.)
    static_assert(LANES <= MAX_LANES, "the rows' lane arrays hold MAX_LANES");
    V carry[PARTS];
    V shift[PARTS];
    V spread[PARTS];
    V local[PARTS];
    ALIGN_EACH_PART
    for (int32_t p = 0; p < PARTS; ++p) {
        carry[p] = load<V>(rows.carry[1] + static_cast<std::ptrdiff_t>(p) * W);
        shift[p] = load<V>(rows.nextShift + static_cast<std::ptrdiff_t>(p) * W);
        spread[p] = load<V>(rows.nextSpread + static_cast<std::ptrdiff_t>(p) * W);
        local[p] = V{};
    }
    int32_t base0 = rows.base[0] + shift[0][0];
    RowPlace row{nullptr, nullptr, rows.steps * LANES, false, rows.rowFirst[1], 0};
    int32_t offset = 0;
    const int32_t firstGap = rows.gapPrefix[1];
    // The lengths in locals: the stores of the rows could be to them, for all
    // the compiler knows.
    const int32_t n1 = problem.n1;
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = problem.first[i - 1];
        profiles.startRow(symbolIndex(a));
        offset += gapCost(problem.costs, a);
        row.rowFirst = rows.column[i] - firstGap - offset;
        row.prevLocal = rows.local[(i - 1) & 1];
        row.curLocal = rows.local[i & 1];
        row.rebase = i > 2;
        laneGroups<0, GROUPS, GROUP_PARTS, Isa>(carry, shift, spread, local, base0, profiles, row);
        row.prevFirst = row.rowFirst;
        // A program that shows the table reads each row as it is filled.
        if (rows.rowFilled != nullptr) [[unlikely]] {
            keepRow<V, LANES>(rows, i, carry, spread, base0, offset);
            rows.rowFilled(i);
        }
    }
    keepRow<V, LANES>(rows, n1, carry, spread, base0, offset);
}

// The rows of a kernel whose profiles are in memory, built by `build`: in
// LANES lanes (groups of GROUP_PARTS registers), or, where the rows were
// laid out for a short second string, in NARROW_LANES (one register's).
template <typename V, int32_t GROUP_PARTS, int32_t LANES, int32_t NARROW_LANES, typename Isa>
ALIGN_LANES_INLINE void memoryProfileRows(const Problem& problem, AlignRows& rows, ProfileBuilder build,
                                          ProfilePolicy policy) {
    MemoryProfiles<V> profiles{problem.costs, rows, build, policy == ProfilePolicy::cachePerSymbol};
    if constexpr (NARROW_LANES != LANES) {
        static_assert(NARROW_LANES == int32_t{sizeof(V)} / int32_t{sizeof(int16_t)}, "narrow lanes are one register's");
        if (rows.lanes == NARROW_LANES) {
            laneRows<V, 1, NARROW_LANES, Isa>(problem, rows, profiles);
            return;
        }
    }
    laneRows<V, GROUP_PARTS, LANES, Isa>(problem, rows, profiles);
}

#undef ALIGN_EACH_PART
#undef ALIGN_LANES_INLINE

}  // namespace align::lanes
