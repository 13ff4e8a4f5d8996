/*
 * Computes a row and its profile one cell at a time, in plain column order from index 1 instead of
 * striped.
 */
#include "align_kernels.h"

namespace align {

void rowKernelScalar(const int32_t* prev, int32_t* cur, const int16_t* profile, int32_t n2) {
    // The caller sets cur[1]; from there left carries the row's running minimum.
    int32_t left = cur[1];
    for (int32_t j = 2; j <= n2; ++j) {
        left = minOfThree(left, prev[j - 1] + profile[j], prev[j]);
        cur[j] = left;
    }
}

void profileScalar(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                   int32_t rowGap, int16_t* profile, int32_t n2) {
    for (int32_t j = 1; j <= n2; ++j) {
        profile[j] = static_cast<int16_t>(pairRow[symbols[j]] - gaps[j] - rowGap);
    }
}

}  // namespace align
