// The command line: align-explain [--json] [--html PAGE] [FILE], or
// align-explain --live [FILE], taken as
// GNU tools take theirs (getopt_long): a long option by any prefix that
// names one alone, --html=PAGE or --html PAGE, options and FILE in any
// order, -- ending the options, - for standard input.
#pragma once
#include <string>

namespace align::explain {

// The program's name in its messages, whatever path it was run by.
extern const char* const PROGRAM;

struct Options {
    bool json = false;
    bool help = false;
    bool version = false;
    bool live = false;            // --live: the live page, FILE preloaded
    const char* page = nullptr;   // --html PAGE
    const char* input = nullptr;  // FILE; nullptr or "-" for standard input
};

extern const char* const USAGE;

// False for a usage error, with what is wrong in `error`: a rejected
// option in getopt_long's words, a second FILE, or --live with --json
// or --html.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace align::explain
