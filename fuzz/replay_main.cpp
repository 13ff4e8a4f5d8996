// Runs a fuzz target on files, without libFuzzer: each argument is a file
// or a folder of files, each file one input. Used to replay the corpus as
// an ordinary test with any compiler.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int replayFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::perror(path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0;
    int replayed = 0;
    for (int k = 1; k < argc; ++k) {
        struct stat st{};
        if (stat(argv[k], &st) != 0) {
            std::perror(argv[k]);
            ++failures;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            failures += replayFile(argv[k]);
            ++replayed;
            continue;
        }
        DIR* dir = opendir(argv[k]);
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            failures += replayFile(std::string(argv[k]) + "/" + e->d_name);
            ++replayed;
        }
        closedir(dir);
    }
    std::printf("replayed %d inputs\n", replayed);
    return failures != 0 || replayed == 0;
}
