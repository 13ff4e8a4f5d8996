// The command line: align-explain [--json] [--html PAGE] [FILE].
#pragma once
#include <string>

namespace align::explain {

struct Options {
    bool json = false;
    bool help = false;
    bool version = false;
    const char* page = nullptr;   // --html PAGE
    const char* input = nullptr;  // FILE; nullptr or "-" for standard input
};

extern const char* const USAGE;

// False, with what is wrong in `error`, for a usage error.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace align::explain
