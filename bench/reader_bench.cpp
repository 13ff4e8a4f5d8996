// Nanoseconds a line of the problem reader on the many-lines problem (32767
// gap and 32767 pair lines in the usual form, as bench/make_inputs.py writes
// it), in process on the scripted backend: from a file (the whole input read
// ahead, as a file read in blocks) and from a pipe (256-byte reads, nothing
// ahead), under each line scanner the processor runs.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "runtime/processor.h"
#include "runtime/program.h"
#include "runtime/reader.h"
#include "scripted_backend.h"
#include "solver/problem.h"
#include "solver/read_problem.h"

namespace align {
namespace {

// The largest count that stays positive when the reader keeps its low 16 bits as a signed number:
// 32768 would become -32768, and no lines would follow.
constexpr int32_t LINES_OF_A_KIND = 32767;

// The fixed seed gives each benchmark in the run the same text, so the scanners are timed on equal
// input.
std::string manyLines() {
    std::mt19937 rng(2026);
    const auto symbol = [&rng] { return static_cast<char>(FIRST_SYMBOL + rng() % SYMBOL_COUNT); };
    std::string text = std::to_string(LINES_OF_A_KIND) + "\r\n";
    // The braces make a string of two characters. Parentheses would pick the count-and-character
    // constructor, and the symbol A (65) would give 65 spaces.
    for (int32_t k = 0; k < LINES_OF_A_KIND; ++k) text += std::string{symbol(), ' '} + std::to_string(rng() % 256) + "\r\n";
    text += std::to_string(LINES_OF_A_KIND) + "\r\n";
    for (int32_t k = 0; k < LINES_OF_A_KIND; ++k) {
        text += std::string{symbol(), ' ', symbol(), ' '} + std::to_string(rng() % 256) + "\r\n";
    }
    // Six symbols in each string, which the check at the end of readLines relies on.
    return text + "ABCABC\r\nCBACBA\r\n";
}

void readLines(benchmark::State& state, LineScanner scanner, bool fromFile) {
    if (scanner == LineScanner::avx512vbmi2 && !processorFeatures().avx512vbmi2) {
        state.SkipWithError("no AVX-512 VBMI2 on this processor");
        return;
    }
    if (scanner == LineScanner::avx512 && !processorFeatures().avx512) {
        state.SkipWithError("no AVX-512 on this processor");
        return;
    }
    // This scanner needs BMI2 as well as AVX2, so either one missing skips it.
    if (scanner == LineScanner::avx2 && !(processorFeatures().avx2 && processorFeatures().bmi2)) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    scripted::Script script = scripted::inputScript(manyLines());
    script.readsAhead = fromFile;
    // The scanner is a global setting, made once outside the timed loop. The skips above return
    // before it is touched.
    setLineScanner(scanner);
    scripted::setScript(script);
    for (auto _ : state) {
        // Each iteration replays the script and starts the runtime again, so that the problem is
        // read from its first byte; without this, later iterations would find the input used up.
        scripted::replayScript();
        scripted::runProgram([] {
            startRuntime();
            readProblem();
        });
        benchmark::DoNotOptimize(costModel);
    }
    // The strings are the last two lines, so their lengths show that the scanner kept its place
    // through the lines before them.
    if (n1 != 6 || n2 != 6) state.SkipWithError("the problem was not read to its end");
    // Put back so that the choice does not leak into whatever runs next.
    setLineScanner(LineScanner::automatic);
    // Counts the gap and pair lines, 65534 an iteration; the two count lines and the two strings
    // are left out.
    state.SetItemsProcessed(state.iterations() * 2 * LINES_OF_A_KIND);
}

}  // namespace
}  // namespace align

int main(int argc, char** argv) {
    using namespace align;
    const std::pair<const char*, LineScanner> SCANNERS[] = {{"automatic", LineScanner::automatic},
                                                            {"baseline", LineScanner::baseline},
                                                            {"avx2", LineScanner::avx2},
                                                            {"avx512", LineScanner::avx512},
                                                            {"avx512vbmi2", LineScanner::avx512vbmi2},
                                                            {"lineByLine", LineScanner::lineByLine}};
    // Two input kinds by six scanners give twelve benchmarks. They are registered before the run
    // starts, and those the processor cannot run report themselves as skipped.
    for (const bool fromFile : {true, false}) {
        for (const auto& [name, scanner] : SCANNERS) {
            const std::string title = std::string("manyLines/") + (fromFile ? "file/" : "pipe/") + name;
            benchmark::RegisterBenchmark(title.c_str(), readLines, scanner, fromFile)->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
