// The program as it runs on a processor with AVX2 but without AVX-512: the
// benchmark times it beside the program.
#include "runtime/processor.h"
#include "solver/driver.h"

int main() {
    align::limitProcessorFeatures({.sse41 = true, .avx2 = true, .bmi2 = true, .avx512 = false, .avx512vbmi2 = false});
    align::alignMain();
}
