// The OS backend of the tests, the fuzz targets and the benchmark: standard
// input is a script of read results, standard output a recording of write
// calls, and the program's end returns to the harness instead of leaving the
// process, so one process runs the program many times.
//
// Its one rule: a run ends with a longjmp back to runProgram, past every
// frame of the program, so nothing on the program's path may rely on a
// destructor running (the program's own code has no objects that need one).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os.h"

namespace align::scripted {

// One read call's outcome: up to `data` bytes (the rest stays for the next
// call), or a failure with a system error code.
struct ReadStep {
    std::string data;
    uint32_t failCode = 0;
};

enum class WriteMode : uint8_t { accept, fail, shortByOne };

struct Script {
    std::vector<ReadStep> reads;  // after the last step every read gives 0 bytes
    int32_t maxBytesPerRead = 256;
    // What the next reads give is offered as read ahead, as a backend that
    // reads a file in blocks offers its block: the rest of the step that the
    // last read came from (whose bytes stand right before it), where reads
    // give the stream's whole size, else one read's worth.
    bool readsAhead = false;
    WriteMode writeMode = WriteMode::accept;
    bool outputIsCharDevice = false;
};

struct Record {
    std::vector<std::string> writes;  // the bytes each write call was given, accepted or not
    std::string output;               // the bytes accepted, in order
    int32_t readCalls = 0;
    int64_t bytesRead = 0;            // delivered by successful reads
    int32_t exitStatus = -1;          // -1 while the program has not ended
    bool filterInstalled = false;
};

void setScript(const Script& script);
// The script set last, from its start again, without copying it.
void replayScript();
Script inputScript(std::string_view input);  // all of `input`, then end of input
const Record& record();

// Runs `body` until the program ends, and gives the exit status
// (-1 if `body` returned without ending the program).
int32_t runProgram(void (*body)());

}  // namespace align::scripted
