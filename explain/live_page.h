// The live page (explain/live/), made at build time with the module in it:
// the statement in an editor, read and solved by align's own code compiled
// to WebAssembly on each edit. align-explain --live writes LIVE_START, the
// statement it preloads, then LIVE_END; ALIGN_LIVE_PAGE is 0 in a build
// made without the WebAssembly toolchain, which has no page to write.
//
// The statement, between the two: the base64 of its name, a space, and the
// base64 of its bytes (both empty for none).
#pragma once

namespace align::explain {

// Each a list of pieces, ended by nullptr (a compiler need take no string
// literal of more than 64 KiB).
extern const char* const LIVE_START[];
extern const char* const LIVE_END[];

}  // namespace align::explain
