// Keeps a routine out of line and uncloned, so that its frame and return
// address appear in a failure report as the source shows them.
#pragma once

#if defined(__clang__)
#define ALIGN_OWN_FRAME __attribute__((noinline))
#else
#define ALIGN_OWN_FRAME __attribute__((noipa))
#endif
