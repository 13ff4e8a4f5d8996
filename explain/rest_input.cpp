// The rest of standard input, read on past the reader: binary on Windows,
// and waited for where standard input was left non-blocking.
#include "rest_input.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace align::explain {

void startRest() {
#ifdef _WIN32
    _setmode(0, _O_BINARY);
#endif
}

int64_t readRest(uint8_t* block, int32_t size) {
#ifdef _WIN32
    return _read(0, block, static_cast<unsigned>(size));
#else
    for (;;) {
        const ssize_t n = read(0, block, static_cast<size_t>(size));
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        pollfd readable{0, POLLIN, 0};
        poll(&readable, 1, -1);
    }
#endif
}

}  // namespace align::explain
