// The program run in another program's process: the solver's record
// (problem_state.h) and the runtime's hosted one in one piece of the
// host's storage, the driver run to its end over the statement in memory,
// and a failure on the statement's reading placed by reading it once more
// with its lines shown (statement_lines.h), as align-explain reads it.
#include "solver/hosted_run.h"

#include <new>

#include "driver.h"
#include "problem_state.h"
#include "runtime/hosted_runtime.h"
#include "runtime/reader.h"
#include "solver/read_problem.h"
#include "solver/statement_lines.h"

namespace align {

namespace {

constexpr size_t roundedUp(size_t size, size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

size_t runtimeOffset() { return roundedUp(sizeof(SolverState), hostedRuntimeAlignment()); }

HostedRuntime& runtimeOf(HostedRun& run) {
    // (Made there by makeHostedRun; its type is the runtime's own.)
    return *reinterpret_cast<HostedRuntime*>(reinterpret_cast<uint8_t*>(&run) + runtimeOffset());
}

}  // namespace

// (The run's storage starts with the solver's record.)
struct HostedRun {
    SolverState solver;
};

size_t hostedRunSize() { return runtimeOffset() + hostedRuntimeSize(); }

size_t hostedRunAlignment() {
    return alignof(SolverState) > hostedRuntimeAlignment() ? alignof(SolverState) : hostedRuntimeAlignment();
}

HostedRun* makeHostedRun(void* storage) {
    makeHostedRuntime(static_cast<uint8_t*>(storage) + runtimeOffset());
    return new (storage) HostedRun{};
}

HostedOutcome runHosted(HostedRun& run, const uint8_t* statement, uint64_t size, uint8_t* output,
                        uint32_t capacity) {
    solverOfThread = &run.solver;
    bindHostedRuntime(runtimeOf(run), statement, size, output, capacity);
    const HostedEnd end = runToEnd(alignMain);
    HostedOutcome outcome{end.status, end.failureCode, end.status == 0 ? resultCell() : 0, 0, false, -1, {0, 0}};
    if (end.failureCode == INVALID_NUMBER || end.failureCode == NOT_A_SYMBOL) {
        // The report written stays; the reading starts again from the first byte.
        rereadHostedStatement();
        const StatementHost host{hostedReaderOffset, hostedBytesFrom, nullptr};
        const StatementRead read = readStatementLines(host);
        outcome.placed = read.failed;
        outcome.offset = read.failure.offset;
        outcome.place = linePlaceOf(statement, static_cast<int64_t>(size), read.failure.offset);
    }
    outcome.outputSize = hostedOutputSize();
    unbindHostedRuntime();
    solverOfThread = nullptr;
    return outcome;
}

void showHosted(HostedRun& run, const uint8_t* statement, uint64_t size, uint8_t* output, uint32_t capacity,
                void (*body)(void* data), void* data) {
    solverOfThread = &run.solver;
    bindHostedRuntime(runtimeOf(run), statement, size, output, capacity);
    body(data);
    unbindHostedRuntime();
    solverOfThread = nullptr;
}

}  // namespace align
