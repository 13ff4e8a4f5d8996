// The row kernels and profile builders behind kernelFor.
#pragma once
#include "align_table.h"

namespace align {

void rowKernelScalar(const int32_t* prev, int32_t* cur, const int16_t* profile, int32_t n2);
void profileScalar(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                   int32_t rowGap, int16_t* profile, int32_t n2);

}  // namespace align
