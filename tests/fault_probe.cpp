// Test-only program on the runtime: fails at a chosen call depth or with a
// chosen processor fault, so that the failure report and the fault filter
// can be checked on a real process.
#include <cstdlib>
#include <cstring>

#include "runtime/frame.h"
#include "runtime/program.h"
#include "runtime/stream_internal.h"

namespace {

using namespace align;

uint16_t probeCode = 106;

ALIGN_OWN_FRAME void failHere() {
    ioErrorCode = probeCode;
    stopOnIoError();
}

// Depth 1 is a routine the driver calls; its check gives one call-chain line.
ALIGN_OWN_FRAME int descend(int depth) {
    if (depth <= 1) {
        ioErrorCode = probeCode;
        stopOnIoError();
        return 0;
    }
    return descend(depth - 1) + 1;
}

// The sanitizers would report these faults themselves; the filter must see them.
#define PROBE_FAULT __attribute__((no_sanitize("undefined")))

PROBE_FAULT ALIGN_OWN_FRAME void writeNull() {
    volatile int* volatile target = nullptr;
    // cppcheck-suppress nullPointer ; the fault is the point
    *target = 1;
}

PROBE_FAULT ALIGN_OWN_FRAME int divide() {
    volatile int a = 1;
    volatile int b = 0;
    // cppcheck-suppress zerodiv ; the fault is the point
    volatile int q = a / b;  // used inside the frame, so the fault comes before its epilogue
    return q;
}

ALIGN_OWN_FRAME void trap() {
    volatile int inFrame = 0;  // a leaf without locals would get no frame of its own
    (void)inFrame;
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("ud2");
#elif defined(__aarch64__)
    asm volatile("udf #0");
#else
    __builtin_trap();
#endif
}

#pragma GCC diagnostic ignored "-Winfinite-recursion"
ALIGN_OWN_FRAME int recurse(int n) {
    volatile char pad[64];
    pad[0] = static_cast<char>(n);
    return recurse(n + 1) + pad[0];
}

// Points this routine's saved frame pointer somewhere no frame can be, so
// the walk must stop there without reading it.
ALIGN_OWN_FRAME void breakChain(bool misaligned) {
    auto* saved = static_cast<uintptr_t*>(__builtin_frame_address(0));
    *saved = misaligned ? *saved + 3 : ~uintptr_t{15};  // the top of the address space
    failHere();
}

}  // namespace

int main(int argc, char** argv) {
    startRuntime();
    const char* what = argc > 1 ? argv[1] : "";
    if (argc > 3) probeCode = static_cast<uint16_t>(std::atoi(argv[3]));
    if (std::strcmp(what, "fail") == 0) {
        int depth = argc > 2 ? std::atoi(argv[2]) : 0;
        if (depth == 0) {
            ioErrorCode = probeCode;
            stopOnIoError();
        }
        descend(depth);
    } else if (std::strcmp(what, "null-write") == 0) {
        writeNull();
    } else if (std::strcmp(what, "divide-by-zero") == 0) {
        divide();
    } else if (std::strcmp(what, "illegal-instruction") == 0) {
        trap();
    } else if (std::strcmp(what, "recurse") == 0) {
        recurse(0);
    } else if (std::strcmp(what, "broken-chain") == 0) {
        breakChain(false);
    } else if (std::strcmp(what, "misaligned-chain") == 0) {
        breakChain(true);
    }
    endProgram();
}
