#include "options.h"

#include <getopt.h>

#include <string>

namespace align::explain {

const char* const PROGRAM = "align-explain";

const char* const USAGE =
    "usage: align-explain [--json] [--html PAGE] [FILE]\n"
    "   or: align-explain --live [FILE]\n"
    "Shows how align reads a problem statement (FILE, or standard input when\n"
    "there is none or it is -), where it fails, and why its answer is what it is.\n"
    "The exit status is align's on the same statement; 2 when it cannot be\n"
    "explained (a usage error, a FILE that cannot be read, an explanation or a\n"
    "page that cannot be written, too little memory for the statement).\n"
    "\n"
    "  --json        the explanation as JSON instead of text\n"
    "  --html PAGE   also write it as one self-contained HTML page, the table a\n"
    "                heat map with the path drawn over it (or --html=PAGE)\n"
    "  --live        write the live page to standard output instead, FILE in its\n"
    "                editor: read and drawn again on each edit, in the browser\n"
    "  -h, --help    this text\n"
    "  --version     the version\n";

namespace {

enum : int { JSON = 256, HTML, LIVE, VERSION };

constexpr option LONG_OPTIONS[] = {
    {"json", no_argument, nullptr, JSON},
    {"html", required_argument, nullptr, HTML},
    {"live", no_argument, nullptr, LIVE},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

// A rejected option in getopt_long's words (glibc's), said here with the
// program's name, so that every platform's getopt_long is heard alike.
// getopt_long sets `optopt` to the short option that is not one, to the
// long option whose argument is wrong, or to 0 for a long option that names
// none or several, which it has stepped past.
std::string rejected(char** argv) {
    if (optopt != 0) {
        for (const option& known : LONG_OPTIONS) {
            if (known.name == nullptr || known.val != optopt) continue;
            return std::string("option '--") + known.name +
                   (known.has_arg == required_argument ? "' requires an argument" : "' doesn't allow an argument");
        }
        return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
    }
    const std::string given = argv[optind - 1];
    const size_t equals = given.find('=');
    const std::string name = given.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    std::string possibilities;
    int matches = 0;
    for (const option& known : LONG_OPTIONS) {
        if (known.name == nullptr || std::string(known.name).compare(0, name.size(), name) != 0) continue;
        possibilities += std::string(" '--") + known.name + "'";
        ++matches;
    }
    if (matches > 1) return "option '" + given + "' is ambiguous; possibilities:" + possibilities;
    return "unrecognized option '" + given + "'";
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    opterr = 0;
    for (int option = 0; (option = getopt_long(argc, argv, "h", LONG_OPTIONS, nullptr)) != -1;) {
        switch (option) {
            case JSON: options.json = true; break;
            case HTML: options.page = optarg; break;
            case LIVE: options.live = true; break;
            case 'h': options.help = true; break;
            case VERSION: options.version = true; break;
            default: error = rejected(argv); return false;
        }
    }
    if (optind < argc) options.input = argv[optind];
    if (optind + 1 < argc) {
        error = std::string("extra operand '") + argv[optind + 1] + "'";
        return false;
    }
    if (options.live && (options.json || options.page != nullptr)) {
        error = "--live writes the live page alone, not with --json or --html";
        return false;
    }
    return true;
}

}  // namespace align::explain
