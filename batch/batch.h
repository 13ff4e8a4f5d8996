// align-batch: many statements, one a file, run on all cores through the
// library, each result printed in the order the files were named.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace align::batch {

// One statement's outcome: the library's result, or why it has none: its
// file was not read or held (readError, an errno value), or the worker
// running it ended first (killedBy, a signal's number; endedWith, an exit
// status). All three are 0 when it was run.
struct Outcome {
    int64_t answer;
    int64_t offset;
    int64_t line;    // from 1, 0 when the failure has no place
    int64_t column;  // from 1
    int32_t readError;
    int16_t status;
    uint16_t code;
    int16_t killedBy;
    int16_t endedWith;
};

// Whether the outcome is the library's result.
inline bool wasRun(const Outcome& outcome) {
    return outcome.readError == 0 && outcome.killedBy == 0 && outcome.endedWith == 0;
}

// A file's name, as given: not ended by a NUL.
struct Name {
    const char* bytes;
    size_t size;
};

// The name of the statement on standard input (a FILE of -): a name whose
// bytes are these, not any other "-", which is a file of that name.
inline constexpr char STANDARD_INPUT_NAME[] = "-";
bool isStandardInput(const Name& name);

// The files' names: the arguments, or the list on standard input, which
// stays where it was read (mapped, where it is a file; read into memory of
// its own from a pipe) for the rest of the process, and is cut into names
// as the workers run, so that a list of millions costs its reading and the
// workers' start little.
struct NameList {
    std::vector<Name> given;
    const char* list = nullptr;
    size_t listSize = 0;
};

// Where the results go as they come, in order; `finished` of `total` so far.
// A result that cannot be written gives false, which ends the run.
struct Sink {
    bool (*result)(void* state, const Name& name, const Outcome& outcome);
    void (*progress)(void* state, uint64_t finished, uint64_t total);
    void* state;
};

// How a run ended.
struct RunEnd {
    uint64_t unanswered;  // statements without the library's result
    int signal;           // SIGINT, SIGTERM or SIGHUP that stopped it, or 0
    bool sinkFailed;      // a result could not be written
    int error;            // the run could not start (its memory): errno, or 0
};

// Runs every named file, `jobs` at once, never reading through io_uring
// with plainReads. A worker process that ends before its statements are
// done (a signal, the kernel's out-of-memory killer) costs only the
// statement it was reading or running: the others it held are run by
// another worker. On SIGINT, SIGTERM or SIGHUP the workers are ended and
// the outcomes already there are handed to the sink, in order, before it
// returns the signal, which the caller is to end by. Workers end with the
// calling process.
RunEnd runFiles(const NameList& names, unsigned jobs, bool plainReads, const Sink& sink);

// The stop signal caught since runFiles began, or 0: its catching stays,
// so that one that comes while the caller writes what is left is not lost;
// the caller ends by it (the default action) once that is written.
int stopSignalCaught();

// The cores this process may run on.
unsigned availableCores();

}  // namespace align::batch
