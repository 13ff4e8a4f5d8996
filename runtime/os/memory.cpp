// The OS layer of the library (and of the WebAssembly module, with wasm/):
// a run's standard input is the statement in memory, offered whole as read
// ahead (as a file read in blocks is), its standard output the context's
// buffer, and its end a jump back into the library's call. It installs no
// fault filter and touches no descriptor.
#include <cstring>

#include "memory_run.h"
#include "os.h"

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__wasm__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace align {

thread_local MemoryRun* memoryRunOfThread;

namespace {
constexpr OsHandle INPUT = 0;
constexpr OsHandle OUTPUT = 1;
// What one offer of bytes read ahead counts at most (an int32_t).
constexpr uint64_t MOST_AHEAD = uint64_t{1} << 30;
}  // namespace

OsHandle osStandardHandle(StdHandle which) { return which == StdHandle::input ? INPUT : OUTPUT; }

bool osRead(OsHandle handle, uint8_t* buffer, int32_t size, int32_t* count) {
    MemoryRun& run = *memoryRunOfThread;
    *count = 0;
    if (handle != INPUT) return true;
    const uint64_t left = run.inputSize - run.delivered;
    const auto n = static_cast<int32_t>(left < static_cast<uint64_t>(size) ? left : static_cast<uint64_t>(size));
    if (n > 0) std::memcpy(buffer, run.input + run.delivered, static_cast<size_t>(n));
    run.delivered += static_cast<uint64_t>(n);
    *count = n;
    return true;
}

uint32_t osLastError() { return 0; }

int32_t osReadAhead(OsHandle handle, const uint8_t** bytes) {
    const MemoryRun& run = *memoryRunOfThread;
    *bytes = nullptr;
    if (handle != INPUT) return 0;
    *bytes = run.input + run.delivered;
    const uint64_t left = run.inputSize - run.delivered;
    return static_cast<int32_t>(left < MOST_AHEAD ? left : MOST_AHEAD);
}

// The statement is the caller's memory, not the backend's.
uint8_t* osTakeReadAheadMemory(uintptr_t* bytes) {
    *bytes = 0;
    return nullptr;
}

bool osWrite(OsHandle handle, const uint8_t* data, int32_t size, int32_t* written) {
    MemoryRun& run = *memoryRunOfThread;
    *written = 0;
    if (handle != OUTPUT) return false;
    const uint32_t room = run.outputCapacity - run.outputSize;
    const uint32_t n = static_cast<uint32_t>(size) < room ? static_cast<uint32_t>(size) : room;
    if (n > 0) std::memcpy(run.output + run.outputSize, data, n);
    run.outputSize += n;
    *written = static_cast<int32_t>(n);
    return n == static_cast<uint32_t>(size);
}

bool osIsCharDevice(OsHandle /*handle*/) { return false; }

void osMapForWriting(uint8_t* /*begin*/, uintptr_t /*bytes*/) {}

// A library installs no handler: a processor fault is the host process's.
void osSetFaultFilter(FaultFilter /*filter*/) {}

void osExit(uint32_t status) {
    MemoryRun& run = *memoryRunOfThread;
    run.status = status;
    std::longjmp(run.end, 1);
}

// (WebAssembly's addresses and frames come from the host: wasm/host_frames.cpp.)
#if !defined(__wasm__)
// The library's own addresses as addr2line takes them for the image that
// holds them (the library, or the program it is linked into): their offset
// into a position-independent image, and themselves in one linked at a
// fixed address.
uintptr_t osLinkAddress(uintptr_t runtimeAddress) {
#if defined(_WIN32)
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<const void*>(runtimeAddress), &region, sizeof region) == 0) return runtimeAddress;
    return runtimeAddress - reinterpret_cast<uintptr_t>(region.AllocationBase);
#else
    Dl_info image{};
    if (dladdr(reinterpret_cast<const void*>(runtimeAddress), &image) == 0) return runtimeAddress;
    const auto* const header = static_cast<const ElfW(Ehdr)*>(image.dli_fbase);
    if (header->e_type == ET_EXEC) return runtimeAddress;
    return runtimeAddress - reinterpret_cast<uintptr_t>(image.dli_fbase);
#endif
}

// The walk reads the frames between the failure's and the library's call,
// all above the frame that asks.
uintptr_t osStackFloor() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }
#endif

}  // namespace align
