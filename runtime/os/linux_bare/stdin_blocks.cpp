#include "stdin_blocks.h"

#include "linux_abi.h"
#include "linux_syscalls.h"

namespace align {

namespace {

using namespace linux_kernel;

constexpr int32_t FILE_BLOCK_SIZE = 64 * 1024;

bool inBlocks;
alignas(PAGE_BYTES) uint8_t block[FILE_BLOCK_SIZE];  // page-aligned, as fault_signals.cpp says
int32_t blockPos;  // the next byte to give: the caller's place in the file
int32_t blockEnd;  // bytes read from the file into the block
// The file offset of the caller's place, moved by one store as the caller
// is given bytes: a signal handler may come between a read or a seek and
// the bookkeeping after it, and then only this tells where to put it back.
int64_t callerOffset;

// Moves what is left to the block's front and reads on behind it. A read
// that fails after bytes were left keeps them: they are given first, and
// the failure comes again with the next read.
long topUp() {
    const int32_t left = blockEnd - blockPos;
    for (int32_t i = 0; i < left; ++i) block[i] = block[blockPos + i];
    blockPos = 0;
    blockEnd = left;
    const long n = systemCall(Syscall::read, STDIN_FD, pointerArgument(block + left), FILE_BLOCK_SIZE - left);
    if (n > 0) blockEnd += static_cast<int32_t>(n);
    return left > 0 ? 0 : n;
}

}  // namespace

void readStdinInBlocks() {
    if (inBlocks) return;
    const long offset = systemCall(Syscall::lseek, STDIN_FD, 0, SEEK_FROM_CURRENT);
    if (offset < 0) return;  // not seekable after all: read it directly
    callerOffset = offset;
    inBlocks = true;
}

bool stdinReadsInBlocks() { return inBlocks; }

long readStdinFromBlocks(uint8_t* buffer, int32_t size) {
    // A regular file gives all it has up to the count asked, so with fewer
    // than `size` bytes left in the block the file is asked again, as a
    // read of `size` here would ask it: the file may have grown.
    if (blockEnd - blockPos < size) {
        const long status = topUp();
        if (status < 0) return status;
    }
    const int32_t available = blockEnd - blockPos;
    const int32_t count = available < size ? available : size;
    for (int32_t i = 0; i < count; ++i) buffer[i] = block[blockPos + i];
    blockPos += count;
    callerOffset += count;
    return count;
}

int32_t stdinReadAhead(const uint8_t** bytes) {
    *bytes = block + blockPos;
    return blockEnd - blockPos;
}

void returnStdinReadAhead() {
    if (blockEnd == blockPos) return;  // the file stands at the caller's place
    systemCall(Syscall::lseek, STDIN_FD, static_cast<long>(callerOffset), SEEK_FROM_START);
    blockPos = 0;
    blockEnd = 0;
}

void putBackStdinOffset() {
    if (inBlocks) systemCall(Syscall::lseek, STDIN_FD, static_cast<long>(callerOffset), SEEK_FROM_START);
}

}  // namespace align
