// What the processor offers the vector code beyond the baseline of its
// architecture (SSE2 on x86-64, NEON on aarch64), asked once, on the first
// call, and shared by every user: the solver's kernel choice and the
// reader's line scanner. A run that needs none of it asks nothing.
#pragma once

namespace align {

struct ProcessorFeatures {
    bool sse41;
    bool avx2;
    bool bmi2;    // BMI1 and BMI2
    bool avx512;  // F, BW and VL
    bool avx512vbmi2;  // and VBMI2 (byte compress)
};

const ProcessorFeatures& processorFeatures();
// Whether processorFeatures() has asked already, so that using it is free.
bool processorFeaturesKnown();
// Leaves out of the answer what `allowed` does not have, as if the
// processor lacked it: for the benchmark of a processor without AVX-512.
void limitProcessorFeatures(const ProcessorFeatures& allowed);

}  // namespace align
