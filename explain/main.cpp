// align-explain: shows how align reads a problem statement, where it fails
// and why its answer is what it is. It reads with the runtime's own reader
// and solves with the solver's own passes; its exit status is align's.
#include <cstdio>
#include <cstring>
#include <string>

#include "capture.h"
#include "describe.h"
#include "input_file.h"
#include "options.h"
#include "read_statement.h"
#include "report.h"
#include "runtime/program.h"
#include "runtime/reader.h"

namespace {

using namespace align::explain;

constexpr int USAGE_ERROR = 2;  // also for an output that cannot be written, and an internal error

int fail(const std::string& message) {
    std::fprintf(stderr, "align-explain: %s\n", message.c_str());
    return USAGE_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) return fail(error + "\nTry 'align-explain --help'.");
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("align-explain %s\n", ALIGN_VERSION);
        return 0;
    }
    std::string inputName = "standard input";
    if (options.input != nullptr && std::strcmp(options.input, "-") != 0) {
        if (!makeStandardInput(options.input, error)) return fail("cannot read " + std::string(options.input) + ": " + error);
        inputName = options.input;
    }

    startCapture();
    align::startRuntime();
    Statement statement;
    readStatement(align::standardInput(), statement);
    describe(statement);
    Table table;
    if (!statement.failed && !fillTable(table, error)) return fail("internal error: " + error);
    const uint16_t status = statement.failed ? align::exitStatusOf(statement.failure.code) : uint16_t{0};
    const Explanation explanation{inputName, &statement, statement.failed ? nullptr : &table, status};

    if (options.json) {
        writeJson(stdout, explanation);
    } else {
        writeText(stdout, explanation);
    }
    if (options.page != nullptr) {
        std::FILE* page = std::fopen(options.page, "wb");
        if (page == nullptr) return fail("cannot write " + std::string(options.page) + ": " + std::strerror(errno));
        writeHtml(page, explanation);
        const bool written = std::ferror(page) == 0;
        if (std::fclose(page) != 0 || !written) return fail("writing " + std::string(options.page) + " failed");
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) return fail("writing the explanation failed");
    return status;
}
