// For routines that may not call the memory builtins: the builtins
// themselves, and code that runs before the image is relocated. GCC turns
// copy and fill loops into memcpy and memset calls even in freestanding
// code; this keeps a routine's loops as loops. (clang, freestanding, does
// not make such calls.)
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define ALIGN_NO_LIBRARY_CALLS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define ALIGN_NO_LIBRARY_CALLS
#endif
