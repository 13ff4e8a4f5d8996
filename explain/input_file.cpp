#include "input_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <io.h>  // the C runtime's descriptors; its _dup2 rebinds the standard handle too
#define ALIGN_OPEN(path) _open(path, _O_RDONLY | _O_BINARY)
#define ALIGN_DUP2 _dup2
#define ALIGN_CLOSE _close
#else
#include <unistd.h>
#define ALIGN_OPEN(path) open(path, O_RDONLY)
#define ALIGN_DUP2 dup2
#define ALIGN_CLOSE close
#endif

namespace align::explain {

bool makeStandardInput(const char* path, std::string& error) {
    const int fd = ALIGN_OPEN(path);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // With standard input closed the file is descriptor 0 already.
    if (fd != 0) {
        const bool bound = ALIGN_DUP2(fd, 0) == 0;
        const int dupError = errno;
        ALIGN_CLOSE(fd);
        if (!bound) {
            error = std::strerror(dupError);
            return false;
        }
    }
    return true;
}

}  // namespace align::explain
