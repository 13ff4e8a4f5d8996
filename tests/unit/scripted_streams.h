// Binds the runtime's standard streams to the scripted backend for a test.
#pragma once
#include <string>
#include <vector>

#include "runtime/program.h"
#include "runtime/stream_internal.h"
#include "scripted_backend.h"

namespace align::testing {

inline void bindScript(const scripted::Script& script) {
    scripted::setScript(script);
    startRuntime();
}

inline void bindInput(const std::vector<std::string>& chunks, int32_t maxBytesPerRead = 256,
                      bool readsAhead = false) {
    scripted::Script script;
    for (const std::string& c : chunks) script.reads.push_back({c, 0});
    script.maxBytesPerRead = maxBytesPerRead;
    script.readsAhead = readsAhead;
    bindScript(script);
}

}  // namespace align::testing
