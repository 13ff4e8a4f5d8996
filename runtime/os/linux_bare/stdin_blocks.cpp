#include "stdin_blocks.h"

#include "bare_signals.h"
#include "linux_abi.h"
#include "linux_syscalls.h"

namespace align {

namespace {

using namespace linux_kernel;

constexpr int32_t FILE_BLOCK_SIZE = 64 * 1024;

// In a section of its own, which the program's link lays out last, right
// after the small statics that every run writes (program_layout.ld): its
// first bytes lie on the page those end on.
__attribute__((section(".bss.align_work"))) uint8_t block[FILE_BLOCK_SIZE];

// The reading's state, in one record: kept together, on one page, however
// the compiler lays out the image's data.
struct BlockState {
    // Read by the signal handlers: whether the offset still waits to be put
    // in place, and where (callerOffset).
    bool inBlocks;
    bool signalsCaught;
    int32_t blockPos;  // the next byte to give: the caller's place in the file
    int32_t blockEnd;  // bytes read from the file into the block
    // The file offset where the run started, which the shared offset keeps
    // until it is put in place.
    int64_t startOffset;
    // The file offset of the caller's place, moved by one store as the
    // caller is given bytes.
    int64_t callerOffset;
};
BlockState state;

// Moves what is left to the block's front and reads on behind it, from the
// file's place after those bytes. A read that fails after bytes were left
// keeps them: they are given first, and the failure comes again with the
// next read.
long topUp() {
    const int32_t left = state.blockEnd - state.blockPos;
    for (int32_t i = 0; i < left; ++i) block[i] = block[state.blockPos + i];
    state.blockPos = 0;
    state.blockEnd = left;
    const long n = systemCall(Syscall::pread64, STDIN_FD, pointerArgument(block + left), FILE_BLOCK_SIZE - left,
                              static_cast<long>(state.callerOffset + left));
    if (n > 0) state.blockEnd += static_cast<int32_t>(n);
    return left > 0 ? 0 : n;
}

}  // namespace

void readStdinInBlocks() {
    // No test of inBlocks first: called once, and a read before the first
    // write would fault the state's page twice (a zero page, then a copy).
    const long offset = systemCall(Syscall::lseek, STDIN_FD, 0, SEEK_FROM_CURRENT);
    if (offset < 0) return;  // not seekable after all: read it directly
    state.startOffset = offset;
    state.callerOffset = offset;
    state.inBlocks = true;
}

bool stdinReadsInBlocks() { return state.inBlocks; }

long readStdinFromBlocks(uint8_t* buffer, int32_t size) {
    // A regular file gives all it has up to the count asked, so with fewer
    // than `size` bytes left in the block the file is asked again, as a
    // read of `size` here would ask it: the file may have grown.
    if (state.blockEnd - state.blockPos < size) {
        const long status = topUp();
        if (status < 0) return status;
    }
    const int32_t available = state.blockEnd - state.blockPos;
    const int32_t count = available < size ? available : size;
    // From the first byte given on, the shared offset is behind the
    // caller's place: a terminating signal must put it in place first. An
    // empty file never gets that far.
    if (count > 0 && !state.signalsCaught) {
        catchTerminatingSignals();
        state.signalsCaught = true;
    }
    for (int32_t i = 0; i < count; ++i) buffer[i] = block[state.blockPos + i];
    state.blockPos += count;
    state.callerOffset += count;
    return count;
}

int32_t stdinReadAhead(const uint8_t** bytes) {
    *bytes = block + state.blockPos;
    return state.blockEnd - state.blockPos;
}

void returnStdinReadAhead() {
    if (!state.inBlocks) return;
    if (state.callerOffset != state.startOffset) {
        systemCall(Syscall::lseek, STDIN_FD, static_cast<long>(state.callerOffset), SEEK_FROM_START);
    }
    // A handler that comes before this store seeks to the same place again.
    state.inBlocks = false;
}

void putBackStdinOffset() {
    if (state.inBlocks) systemCall(Syscall::lseek, STDIN_FD, static_cast<long>(state.callerOffset), SEEK_FROM_START);
}

uint8_t* takeStdinBlock(uintptr_t* bytes) {
    *bytes = sizeof block;
    return block;
}

}  // namespace align
