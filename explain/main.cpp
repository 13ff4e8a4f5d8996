// align-explain: shows how align reads a problem statement, where it fails
// and why its answer is what it is. It reads with the runtime's own reader
// and solves with the solver's own passes; its exit status is align's.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture.h"
#include "describe.h"
#include "input_file.h"
#include "options.h"
#include "read_statement.h"
#include "report.h"
#include "runtime/program.h"
#include "rest_input.h"
#include "runtime/reader.h"

namespace {

using namespace align::explain;

// The statement is not explained: a usage error, a FILE that names none,
// an output that cannot be written, too little memory to hold it.
constexpr int NOT_EXPLAINED = 2;

std::string inputName = "standard input";

int fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
    return NOT_EXPLAINED;
}

int usageError(const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", PROGRAM);
    return NOT_EXPLAINED;
}

[[noreturn]] void outOfMemory(int64_t bytesKept) {
    std::fprintf(stderr, "%s: %s: not enough memory to hold the statement (%lld bytes read)\n", PROGRAM,
                 inputName.c_str(), static_cast<long long>(bytesKept));
    std::exit(NOT_EXPLAINED);
}

// Empty when everything written to `out` reached it, else the system's
// reason; errno is cleared before the writing, so it holds the failed
// write's error.
std::string writeError(std::FILE* out) {
    if (std::fflush(out) == 0 && std::ferror(out) == 0) return "";
    return errno != 0 ? std::strerror(errno) : "an input/output error";
}

int written(const char* what) {
    const std::string error = writeError(stdout);
    return error.empty() ? 0 : fail(std::string("writing ") + what + " failed: " + error);
}

// align-explain --live: the whole of standard input, preloaded in the live
// page written to standard output. The status: 0, or NOT_EXPLAINED when
// the input cannot be read or held, the page cannot be written, or the
// build has no page.
int writeLivePage() {
#if ALIGN_LIVE_PAGE
    constexpr int32_t BLOCK = 1 << 20;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    startRest();
    for (;;) {
        if (capacity - size < static_cast<size_t>(BLOCK)) {
            capacity = capacity * 2 + static_cast<size_t>(BLOCK);
            auto* larger = static_cast<uint8_t*>(std::realloc(bytes, capacity));
            if (larger == nullptr) {
                std::free(bytes);
                outOfMemory(static_cast<int64_t>(size));
            }
            bytes = larger;
        }
        const int64_t count = readRest(bytes + size, BLOCK);
        if (count < 0) {
            std::free(bytes);
            return fail(inputName + ": reading failed: " + std::strerror(errno));
        }
        if (count == 0) break;
        size += static_cast<size_t>(count);
    }
    errno = 0;
    writeLive(stdout, inputName, bytes, size);
    std::free(bytes);
    return written("the live page");
#else
    return fail("this align-explain was built without its live page (--live): "
                "its build found no WebAssembly toolchain");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) return usageError(error);
    if (options.help) {
        errno = 0;
        std::fputs(USAGE, stdout);
        return written("the usage");
    }
    if (options.version) {
        errno = 0;
        std::printf("%s %s\n", PROGRAM, ALIGN_VERSION);
        return written("the version");
    }
    if (options.input != nullptr && std::strcmp(options.input, "-") != 0) {
        if (!makeStandardInput(options.input, error)) return fail(std::string(options.input) + ": " + error);
        inputName = options.input;
    }

    if (options.live) return writeLivePage();

    startCapture(outOfMemory);
    Statement statement;
    readStatement(align::standardInput(), statement);
    describe(statement);
    Table table;
    if (!statement.failed && !fillTable(table, error)) return fail("internal error: " + error);
    const uint16_t status = statement.failed ? align::exitStatusOf(statement.failure.code) : uint16_t{0};
    const Explanation explanation{inputName, &statement, statement.failed ? nullptr : &table, status};

    // The explanation is flushed before the page is opened, which may take
    // descriptor 1 where standard output is closed.
    errno = 0;
    if (options.json) {
        writeJson(stdout, explanation);
    } else {
        writeText(stdout, explanation);
    }
    const std::string outputError = writeError(stdout);
    std::string pageError;
    if (options.page != nullptr) {
        errno = 0;
        std::FILE* page = std::fopen(options.page, "wb");
        if (page == nullptr) {
            pageError = std::string("cannot write ") + options.page + ": " + std::strerror(errno);
        } else {
            writeHtml(page, explanation);
            pageError = writeError(page);
            if (std::fclose(page) != 0 && pageError.empty()) pageError = std::strerror(errno);
            if (!pageError.empty()) pageError = std::string("writing ") + options.page + " failed: " + pageError;
        }
    }
    if (!outputError.empty()) fail("writing the explanation failed: " + outputError);
    if (!pageError.empty()) fail(pageError);
    return outputError.empty() && pageError.empty() ? status : NOT_EXPLAINED;
}
