#include "scripted_backend.h"

#include <csetjmp>
#include <cstdlib>
#include <algorithm>

namespace align {

namespace {

scripted::Script script;
scripted::Record state;
size_t nextStep;
size_t stepTaken;  // bytes of reads[nextStep] already delivered
uint32_t lastError;
std::jmp_buf* harness;

constexpr OsHandle INPUT = 10;
constexpr OsHandle OUTPUT = 11;
// The runtime's read size: reads that give this much give the next bytes in
// turn, so the whole rest of a step may be offered as read ahead.
constexpr int32_t RUNTIME_READ_SIZE = 256;

}  // namespace

namespace scripted {

void setScript(const Script& s) {
    script = s;
    replayScript();
}

void replayScript() {
    state = Record{};
    nextStep = 0;
    stepTaken = 0;
    lastError = 0;
}

Script inputScript(std::string_view input) {
    Script s;
    s.reads.push_back(ReadStep{std::string(input), 0});
    return s;
}

const Record& record() { return state; }

int32_t runProgram(void (*body)()) {
    std::jmp_buf jump;
    harness = &jump;
    if (setjmp(jump) == 0) body();
    harness = nullptr;
    return state.exitStatus;
}

}  // namespace scripted

OsHandle osStandardHandle(StdHandle which) { return which == StdHandle::input ? INPUT : OUTPUT; }

bool osRead(OsHandle handle, uint8_t* buffer, int32_t size, int32_t* count) {
    ++state.readCalls;
    *count = 0;
    if (handle != INPUT) {
        lastError = OS_INVALID_HANDLE;
        return false;
    }
    while (nextStep < script.reads.size() && script.reads[nextStep].failCode == 0 &&
           stepTaken == script.reads[nextStep].data.size()) {
        ++nextStep;
        stepTaken = 0;
    }
    if (nextStep == script.reads.size()) return true;
    const scripted::ReadStep& step = script.reads[nextStep];
    if (step.failCode != 0) {
        ++nextStep;
        lastError = step.failCode;
        return false;
    }
    size_t n = step.data.size() - stepTaken;
    if (n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
    if (n > static_cast<size_t>(script.maxBytesPerRead)) n = static_cast<size_t>(script.maxBytesPerRead);
    std::copy_n(step.data.data() + stepTaken, n, buffer);
    stepTaken += n;
    state.bytesRead += static_cast<int64_t>(n);
    *count = static_cast<int32_t>(n);
    return true;
}

uint32_t osLastError() { return lastError; }

int32_t osReadAhead(OsHandle handle, const uint8_t** bytes) {
    *bytes = nullptr;
    if (handle != INPUT || !script.readsAhead || nextStep == script.reads.size()) return 0;
    // The rest of the step that the last read came from, which its bytes
    // stand right before.
    const scripted::ReadStep& step = script.reads[nextStep];
    if (step.failCode != 0 || stepTaken == step.data.size()) return 0;
    *bytes = reinterpret_cast<const uint8_t*>(step.data.data()) + stepTaken;
    const size_t left = step.data.size() - stepTaken;
    if (script.maxBytesPerRead >= RUNTIME_READ_SIZE) return static_cast<int32_t>(left);
    return static_cast<int32_t>(std::min(left, static_cast<size_t>(script.maxBytesPerRead)));
}

// The script's steps are the test's: no memory of the backend's own.
uint8_t* osTakeReadAheadMemory(uintptr_t* bytes) {
    *bytes = 0;
    return nullptr;
}

bool osWrite(OsHandle handle, const uint8_t* data, int32_t size, int32_t* written) {
    state.writes.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    *written = 0;
    if (handle != OUTPUT || script.writeMode == scripted::WriteMode::fail) return false;
    int32_t n = size;
    if (script.writeMode == scripted::WriteMode::shortByOne && n > 0) --n;
    state.output.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    *written = n;
    return true;
}

bool osIsCharDevice(OsHandle handle) { return handle == OUTPUT && script.outputIsCharDevice; }

void osMapForWriting(uint8_t* /*begin*/, uintptr_t /*bytes*/) {}

void osSetFaultFilter(FaultFilter filter) { state.filterInstalled = filter != nullptr; }

void osExit(uint32_t status) {
    state.exitStatus = static_cast<int32_t>(status);
    if (harness == nullptr) std::abort();
    std::longjmp(*harness, 1);
}

// In process there is no image to relocate and no stack of the program's own.
uintptr_t osLinkAddress(uintptr_t runtimeAddress) { return runtimeAddress; }
uintptr_t osStackFloor() {
    // Far below any frame of the harness; the walk stops at the driver anyway.
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t reach = uintptr_t{1} << 24;
    return here > reach ? here - reach : 0;
}

}  // namespace align
