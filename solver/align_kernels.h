// The row kernels and profile builders behind kernelFor.
#pragma once
#include "align_table.h"

namespace align {

void rowKernelPortable(const int32_t* prevLocal, const int32_t* prevCarry, const int16_t* profile,
                       int32_t* curLocal, int32_t steps, int32_t* diag, int32_t* local);
void profilePortable(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                     int32_t rowGap, int16_t* profile, int32_t count);

}  // namespace align
