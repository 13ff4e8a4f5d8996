// The library's C API: the program run in the caller's process on a
// context of the caller's (solver/hosted_run.h, the solver's face for
// such a host): the context holds what the C API keeps of a run (whether
// one is going on, its output, its failure's exact place) and, after it,
// the run's own state. Every call takes its context; the library keeps
// nothing of its own but what it learns of the processor.
#include "align/align.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif
#include <new>

#include "solver/hosted_run.h"
#include "solver/run_codes.h"

// The version the build names is the header's.
static_assert(ALIGN_VERSION_NUMBER == ALIGN_LIBRARY_VERSION_NUMBER, "align.h's version is the project's");

// The run's state (align::HostedRun) follows at runOffset().
struct align_context {
    // Set for the length of a run: a second run on the context meanwhile
    // (another thread's) is refused instead of sharing its state.
    std::atomic<uint8_t> running;
    int64_t failureLine;  // the last run's failure place, exactly
    int64_t failureColumn;
    uint8_t output[align::HOSTED_OUTPUT_CAPACITY];
};
static_assert(std::atomic<uint8_t>::is_always_lock_free, "a context's flag takes no lock");

namespace {

using namespace align;

size_t runOffset() {
    const size_t alignment = hostedRunAlignment();
    return (sizeof(align_context) + alignment - 1) / alignment * alignment;
}

HostedRun& runOf(align_context* context) {
    // (Made there by align_context_init; its type is the solver's own.)
    return *reinterpret_cast<HostedRun*>(reinterpret_cast<uint8_t*>(context) + runOffset());
}

}  // namespace

extern "C" {

size_t align_context_alignment(void) {
    return alignof(align_context) > hostedRunAlignment() ? alignof(align_context) : hostedRunAlignment();
}

// A whole number of alignments, as aligned_alloc asks.
size_t align_context_size(void) {
    const size_t alignment = align_context_alignment();
    return (runOffset() + hostedRunSize() + alignment - 1) / alignment * alignment;
}

align_context* align_context_init(void* memory) {
    if (memory == nullptr || reinterpret_cast<uintptr_t>(memory) % align_context_alignment() != 0) return nullptr;
    align_context* const context = new (memory) align_context{};
    makeHostedRun(static_cast<uint8_t*>(memory) + runOffset());
    return context;
}

// (Windows' C runtime has no aligned_alloc, and frees such memory apart.)
align_context* align_context_new(void) {
#if defined(_WIN32)
    void* memory = _aligned_malloc(align_context_size(), align_context_alignment());
#else
    void* memory = std::aligned_alloc(align_context_alignment(), align_context_size());
#endif
    return memory == nullptr ? nullptr : align_context_init(memory);
}

void align_context_free(align_context* context) {
#if defined(_WIN32)
    _aligned_free(context);
#else
    std::free(context);
#endif
}

int align_run(align_context* context, const void* statement, size_t size, align_result* result) {
    if (context == nullptr || result == nullptr || (statement == nullptr && size > 0)) return ALIGN_REFUSED;
    if (context->running.exchange(1, std::memory_order_acquire) != 0) return ALIGN_REFUSED;
    const HostedOutcome outcome = runHosted(runOf(context), static_cast<const uint8_t*>(statement), size,
                                            context->output, HOSTED_OUTPUT_CAPACITY);
    const int status = static_cast<int>(outcome.status);
    result->status = status;
    result->code = outcome.code;
    result->answer = outcome.answer;
    result->offset = outcome.placed ? outcome.offset : -1;
    context->failureLine = outcome.placed ? outcome.place.line : 0;
    context->failureColumn = outcome.placed ? outcome.place.column : 0;
    // The result's ints give a place past their range as INT_MAX.
    result->line = static_cast<int>(context->failureLine < INT_MAX ? context->failureLine : INT_MAX);
    result->column = static_cast<int>(context->failureColumn < INT_MAX ? context->failureColumn : INT_MAX);
    result->output = reinterpret_cast<const char*>(context->output);
    result->output_size = outcome.outputSize;
    context->running.store(0, std::memory_order_release);
    return status;
}

int align_answer(align_context* context, const void* statement, size_t size, long long* answer) {
    align_result result{};
    const int status = align_run(context, statement, size, &result);
    if (status == 0 && answer != nullptr) *answer = result.answer;
    return status;
}

int align_failure_place(const align_context* context, long long* line, long long* column) {
    if (context == nullptr || context->running.load(std::memory_order_acquire) != 0) return ALIGN_REFUSED;
    if (line != nullptr) *line = context->failureLine;
    if (column != nullptr) *column = context->failureColumn;
    return 0;
}

const char* align_code_message(int code) {
    if (code == ALIGN_REFUSED) {
        return "a call the library refuses: a NULL context or result, NULL bytes with a size, or a context "
               "running another statement";
    }
    if (code == ALIGN_ANSWERED) return "the answer was written";
    const char* const meaning = code > 0 ? runCodeMeaning(static_cast<uint32_t>(code)) : nullptr;
    return meaning != nullptr ? meaning : "a system error code of a failed read";
}

const char* align_version(void) { return ALIGN_LIBRARY_VERSION; }

unsigned align_version_number(void) { return ALIGN_VERSION_NUMBER; }

}  // extern "C"
