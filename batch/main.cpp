// align-batch [OPTION]... [FILE]...: the answer to each file's statement,
// one line a file in the order named; with no FILE, the names one a line
// on standard input; a FILE of - is the statement on standard input.
// Options as GNU tools take them (getopt_long). Exit status 0 when every
// statement was run (whatever its outcome), 1 when one was not or the list
// or the results could not be read or written, 2 for a usage error or a
// FILE that is a folder; a stop signal ends it as that signal ends a
// process, after the results that are done.
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "batch.h"
#include "line_formats.h"
#include "result_lines.h"

namespace {

using namespace align::batch;

constexpr int EXIT_UNANSWERED = 1;
constexpr int EXIT_USAGE = 2;
constexpr unsigned long MOST_JOBS = 4096;
constexpr char PROGRAM[] = "align-batch";
// The list of names read from a pipe: its memory to begin with, doubled as
// it fills.
constexpr size_t LIST_START = size_t{1} << 20;

// The help, around the formats' options (LINE_FORMATS).
const char HELP_START[] =
    "Usage: align-batch [OPTION]... [FILE]...\n"
    "Runs align on the statement in each FILE, on all cores, and prints one line a\n"
    "file in the order named:\n"
    "  NAME<TAB>STATUS<TAB>ANSWER, or\n"
    "  NAME<TAB>STATUS<TAB>error CODE (MEANING) [at line L, column C (offset O)]\n"
    "With no FILE, the names are read from standard input, one a line. A FILE of -\n"
    "is the statement on standard input.\n"
    "\n"
    "  -j, --jobs=N       run N statements at once (1 to 4096; default: one a core)\n";
const char HELP_END[] =
    "      --plain-reads  read the files with read(2), not through io_uring\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "\n"
    "Exit status: 0 when every statement was run, whatever its outcome; 1 when one\n"
    "was not (its line says why), or the list or the results could not be read or\n"
    "written; 2 for a usage error or a FILE that is a folder.\n";

struct Options {
    const LineFormat* format = &LINE_FORMATS.front();
    unsigned jobs = 0;  // 0: one a core this process may run on
    bool plainReads = false;
    NameList names;
};

[[noreturn]] void usageError(const char* problem) {
    if (problem != nullptr) std::fprintf(stderr, "%s: %s\n", PROGRAM, problem);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", PROGRAM);
    std::exit(EXIT_USAGE);
}

// Ends after standard output was written: 0, or 1 and why it failed.
[[noreturn]] void exitWritten(const char* what) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) std::exit(0);
    std::fprintf(stderr, "%s: writing %s failed: %s\n", PROGRAM, what, std::strerror(errno));
    std::exit(EXIT_UNANSWERED);
}

// A job count: decimal digits alone, 1 to MOST_JOBS.
bool parseJobs(const char* text, unsigned& jobs) {
    unsigned long value = 0;
    if (*text == 0) return false;
    for (const char* digit = text; *digit != 0; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        value = value * 10 + static_cast<unsigned long>(*digit - '0');
        if (value > MOST_JOBS) return false;
    }
    if (value == 0) return false;
    jobs = static_cast<unsigned>(value);
    return true;
}

enum LongOnly : int { PLAIN_READS = 256, VERSION, FIRST_FORMAT };

// --jobs, the formats' options in their order, then the rest: the order in
// which getopt_long names them where a prefix is ambiguous.
std::vector<option> longOptions() {
    std::vector<option> options{{"jobs", required_argument, nullptr, 'j'}};
    for (size_t k = 0; k < LINE_FORMATS.size(); ++k) {
        const char* const name = LINE_FORMATS[k].option;
        if (name != nullptr) options.push_back({name, no_argument, nullptr, FIRST_FORMAT + static_cast<int>(k)});
    }
    options.push_back({"plain-reads", no_argument, nullptr, PLAIN_READS});
    options.push_back({"help", no_argument, nullptr, 'h'});
    options.push_back({"version", no_argument, nullptr, VERSION});
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

void printHelp() {
    std::fputs(HELP_START, stdout);
    for (const LineFormat& format : LINE_FORMATS) {
        if (format.option != nullptr) std::printf("      --%-13s%s\n", format.option, format.help);
    }
    std::fputs(HELP_END, stdout);
}

void parse(int argc, char** argv, Options& options) {
    // getopt_long names the program by argv[0] in what it says.
    argv[0] = const_cast<char*>(PROGRAM);
    const std::vector<option> longOptionTable = longOptions();
    for (;;) {
        const int option = getopt_long(argc, argv, "hj:", longOptionTable.data(), nullptr);
        if (option == -1) break;
        switch (option) {
            case 'j':
                if (parseJobs(optarg, options.jobs)) break;
                std::fprintf(stderr, "%s: invalid number of jobs: '%s' (1 to %lu)\n", PROGRAM, optarg, MOST_JOBS);
                usageError(nullptr);
            case PLAIN_READS: options.plainReads = true; break;
            case 'h':
                printHelp();
                exitWritten("the help");
            case VERSION:
                std::printf("%s %s\n", PROGRAM, ALIGN_VERSION);
                exitWritten("the version");
            default:
                if (option >= FIRST_FORMAT && static_cast<size_t>(option - FIRST_FORMAT) < LINE_FORMATS.size()) {
                    options.format = &LINE_FORMATS[static_cast<size_t>(option - FIRST_FORMAT)];
                    break;
                }
                usageError(nullptr);  // getopt_long has said what
        }
    }
    bool standardInput = false;
    for (int k = optind; k < argc; ++k) {
        if (std::strcmp(argv[k], "-") == 0) {
            if (standardInput) usageError("standard input (-) is named more than once");
            standardInput = true;
            options.names.given.push_back(Name{STANDARD_INPUT_NAME, 1});
        } else {
            options.names.given.push_back(Name{argv[k], std::strlen(argv[k])});
        }
    }
}

// A standard descriptor that is closed is held by one that fails every
// read and write as a closed one does (EBADF), so that no file the program
// opens takes its number and is read or written in its place.
void holdClosedDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        const int holder = open("/dev/null", O_PATH | O_CLOEXEC);
        if (holder >= 0 && holder != descriptor) close(holder);
    }
}

// The list of file names on standard input, one a line, from where its
// offset is: mapped, where it is a file (its pages are the file cache's,
// and a fork copies none of them); read whole from anything else. runFiles
// cuts it into names. 0, or why it could not be read.
int readNames(NameList& names) {
    struct stat facts {};
    if (fstat(STDIN_FILENO, &facts) != 0) return errno;
    const off_t at = S_ISREG(facts.st_mode) ? lseek(STDIN_FILENO, 0, SEEK_CUR) : -1;
    if (at >= 0 && facts.st_size > at) {
        const auto start = static_cast<size_t>(at) & ~(static_cast<size_t>(sysconf(_SC_PAGESIZE)) - 1);
        const auto size = static_cast<size_t>(facts.st_size) - start;
        void* const mapped =
            mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, STDIN_FILENO, static_cast<off_t>(start));
        if (mapped != MAP_FAILED) {
            names.list = static_cast<const char*>(mapped) + (static_cast<size_t>(at) - start);
            names.listSize = static_cast<size_t>(facts.st_size - at);
            lseek(STDIN_FILENO, facts.st_size, SEEK_SET);
            return 0;
        }
    }
    size_t capacity = LIST_START;
    size_t size = 0;
    void* memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return ENOMEM;
    for (;;) {
        if (size == capacity) {
            void* const larger = mremap(memory, capacity, 2 * capacity, MREMAP_MAYMOVE);
            if (larger == MAP_FAILED) return ENOMEM;
            memory = larger;
            capacity *= 2;
        }
        const ssize_t got = read(STDIN_FILENO, static_cast<char*>(memory) + size, capacity - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            pollfd ready{STDIN_FILENO, POLLIN, 0};
            poll(&ready, 1, -1);
            continue;
        }
        if (got < 0) return errno;
        if (got == 0) break;
        size += static_cast<size_t>(got);
    }
    names.list = static_cast<const char*>(memory);
    names.listSize = size;
    return 0;
}

// Standard output and standard error are one terminal, where the progress
// line is cleared before results are written.
bool oneTerminal() {
    struct stat out {};
    struct stat error {};
    return isatty(STDOUT_FILENO) != 0 && isatty(STDERR_FILENO) != 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           fstat(STDERR_FILENO, &error) == 0 && out.st_rdev == error.st_rdev;
}

}  // namespace

int main(int argc, char** argv) {
    holdClosedDescriptors();
    // A write past a file's size limit fails (EFBIG) and is said, as any.
    signal(SIGXFSZ, SIG_IGN);
    Options options;
    parse(argc, argv, options);
    if (options.names.given.empty()) {
        if (isatty(STDIN_FILENO) != 0) usageError("no FILE, and standard input is a terminal");
        const int error = readNames(options.names);
        if (error != 0) {
            std::fprintf(stderr, "%s: reading the list of names failed: %s\n", PROGRAM, std::strerror(error));
            return EXIT_UNANSWERED;
        }
    }
    if (options.jobs == 0) options.jobs = availableCores();
    LineWriter writer = startLines(options.format->appendLine, isatty(STDERR_FILENO) != 0, oneTerminal());
    const RunEnd end = runFiles(options.names, options.jobs, options.plainReads, lineSink(writer));
    const bool written = finishLines(writer) && !end.sinkFailed;
    int status = writer.folders > 0 ? EXIT_USAGE : end.unanswered > 0 ? EXIT_UNANSWERED : 0;
    if (end.error != 0) {
        std::fprintf(stderr, "%s: cannot run the statements: %s\n", PROGRAM, std::strerror(end.error));
        status = EXIT_UNANSWERED;
    } else if (!written) {
        std::fprintf(stderr, "%s: writing the results failed: %s\n", PROGRAM, std::strerror(writer.writeError));
        status = EXIT_UNANSWERED;
    } else if (end.unanswered > 0 && end.signal == 0) {
        std::fprintf(stderr, "%s: %llu of %llu files not read\n", PROGRAM, static_cast<unsigned long long>(end.unanswered),
                     static_cast<unsigned long long>(writer.lines));
    }
    const int stop = stopSignalCaught();
    if (stop != 0) {
        // Ended as the signal ends a process, now that the results are out.
        signal(stop, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, stop);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(stop);
        return 128 + stop;
    }
    return status;
}
