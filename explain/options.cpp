#include "options.h"

#include <cstring>

namespace align::explain {

const char* const USAGE =
    "usage: align-explain [--json] [--html PAGE] [FILE]\n"
    "Shows how align reads a problem statement (FILE, or standard input when\n"
    "there is none or it is -), where it fails, and why its answer is what it is.\n"
    "The exit status is align's on the same statement; 2 for a usage error.\n"
    "\n"
    "  --json        the explanation as JSON instead of text\n"
    "  --html PAGE   also write it as one self-contained HTML page, the table a\n"
    "                heat map with the path drawn over it\n"
    "  -h, --help    this text\n"
    "  --version     the version\n";

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool optionsEnd = false;
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        const bool option = !optionsEnd && arg[0] == '-' && arg[1] != '\0';
        if (option && std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
        } else if (option && std::strcmp(arg, "--json") == 0) {
            options.json = true;
        } else if (option && std::strcmp(arg, "--html") == 0) {
            if (k + 1 == argc) {
                error = "--html needs the name of the page to write";
                return false;
            }
            options.page = argv[++k];
        } else if (option && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
            options.help = true;
        } else if (option && std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (option) {
            error = std::string("unknown option '") + arg + "'";
            return false;
        } else if (options.input != nullptr) {
            error = std::string("one statement at a time: '") + options.input + "' and '" + arg + "'";
            return false;
        } else {
            options.input = arg;
        }
    }
    return true;
}

}  // namespace align::explain
