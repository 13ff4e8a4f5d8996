// The program run in another program's process (the library): one run's
// state, the solver's and the runtime's, in storage of the host's; a
// statement in memory; and what the run gave: the exit status, the
// failure's code, the answer, the output's size, and where a failing
// statement (106, 201) fails, as align-explain gives it. Nothing is
// allocated; a run on one piece of storage at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "solver/failure_place.h"

namespace align {

struct HostedRun;

// Storage of this size and alignment holds one.
size_t hostedRunSize();
size_t hostedRunAlignment();
HostedRun* makeHostedRun(void* storage);

struct HostedOutcome {
    uint32_t status;  // the exit status: 0, or the code's low 8 bits
    uint16_t code;    // the failure's code, 0 after an answer
    int64_t answer;   // D[n1][n2] after an answer
    uint32_t outputSize;  // the bytes written at the output given
    bool placed;          // a failure on the statement's reading, with its place:
    int64_t offset;       // the byte's offset from 0
    LinePlace place;      // its line and column from 1
};

// The longest output of a run, which a host's output buffer holds: the
// answer's line, or a report of a code, two address lines, 257 call-chain
// lines and the empty line.
constexpr uint32_t HOSTED_OUTPUT_CAPACITY = 4096;

// Runs the `size` bytes at `statement` as align runs its standard input,
// writing what align writes into the `capacity` bytes at `output`.
HostedOutcome runHosted(HostedRun& run, const uint8_t* statement, uint64_t size, uint8_t* output,
                        uint32_t capacity);

// For a host that shows how a statement is read (the live page's module):
// runs `body(data)` on the run's state, with the `size` bytes at
// `statement` as standard input from their first byte and the `capacity`
// bytes at `output` as standard output, so that the solver's faces for a
// statement read with its lines shown (statement_lines.h, problemRead,
// solve.h) work on them.
void showHosted(HostedRun& run, const uint8_t* statement, uint64_t size, uint8_t* output, uint32_t capacity,
                void (*body)(void* data), void* data);

}  // namespace align
