// The kernel for any processor: the lane row in the compiler's generic
// vectors, which become SSE2 on x86-64 and NEON on aarch64. The lanes'
// prefix minimums are independent, so even without vector instructions
// nothing waits on the cell to its left.
#include "align_kernels.h"
#include "align_lane_row.h"

namespace align {

bool alwaysAvailable() { return true; }

void rowKernelPortable(AlignRows& rows, int32_t row, const int16_t* profile) {
    lanes::laneRow<lanes::Lanes8>(rows, row, profile);
}

void profilePortable(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                     int32_t rowGap, int16_t* profile, int32_t count) {
    for (int32_t e = 0; e < count; ++e) {
        profile[e] = static_cast<int16_t>(pairRow[symbols[e]] - gaps[e] - rowGap);
    }
}

}  // namespace align
