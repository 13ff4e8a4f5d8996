// Standard input that is a regular file, read in large blocks. Each read
// of up to `size` bytes gives exactly the bytes that a read of `size` at
// that point of the file would give, and the file offset, which the
// process shares with whoever started it, is put back where such reads
// would have left it before anything is written and when the process ends;
// so `(align; cat) < file` sees the same rest of the file as with reads of
// the runtime's 256 bytes. Pipes, terminals and sockets are read directly.
#pragma once
#include <cstdint>

namespace align {

// Standard input is a regular file: reads go through the blocks from now on
// (unless it cannot tell its offset, which it then leaves to direct reads).
void readStdinInBlocks();
bool stdinReadsInBlocks();
// Like read(2) on standard input: the count, or the kernel's -errno.
long readStdinFromBlocks(uint8_t* buffer, int32_t size);
// What was read ahead of the caller: the next read gives these bytes first.
int32_t stdinReadAhead(const uint8_t** bytes);
// Gives back to the file what was read ahead of the caller. Idempotent.
void returnStdinReadAhead();
// The same for a signal handler, which may have come in the middle of a
// read or a seek: puts the offset at the caller's place whatever the
// block's bookkeeping says.
void putBackStdinOffset();

}  // namespace align
