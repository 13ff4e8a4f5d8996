// Standard input that is a regular file, read in large blocks. Each read
// of up to `size` bytes gives exactly the bytes that a read of `size` at
// that point of the file would give. The blocks are read with pread(2) from
// the program's own place, so the file offset, which the process shares
// with whoever started it, moves only where this module moves it: to where
// reads of `size` would have left it, once, before the first byte of
// output or when the process ends, whichever comes first; a terminating
// signal that comes before then puts it there too. So `(align; cat) < file`
// sees the same rest of the file as with reads of the runtime's 256 bytes.
// Pipes, terminals and sockets are read directly.
//
// The block's memory is the caller's once it reads no more through it
// (takeStdinBlock): it lies right after the program's small statics, so
// that a small statement's bytes and whatever the caller puts there next
// share the pages those end on.
#pragma once
#include <cstdint>

namespace align {

// Standard input is a regular file: reads go through the blocks from now on
// (unless it cannot tell its offset, which it then leaves to direct reads).
// Called once, when standard input is bound, before the block is taken.
void readStdinInBlocks();
bool stdinReadsInBlocks();
// Like read(2) on standard input: the count, or the kernel's -errno.
long readStdinFromBlocks(uint8_t* buffer, int32_t size);
// What was read ahead of the caller: the next read gives these bytes first.
int32_t stdinReadAhead(const uint8_t** bytes);
// Puts the offset at the caller's place and leaves block reading: from
// then on standard input is read directly, and nothing here moves the
// offset again. Idempotent.
void returnStdinReadAhead();
// The same for a signal handler, which may have come anywhere, in the
// middle of a read or of returnStdinReadAhead too; it leaves the offset
// alone once that has put it in place.
void putBackStdinOffset();
// The block's memory, for the caller's own use from now on, after
// returnStdinReadAhead; its size in `bytes`.
uint8_t* takeStdinBlock(uintptr_t* bytes);

}  // namespace align
