// The call-chain walk's floor on the bare backend: the main stack's top as
// the kernel handed it to _start, less the stack's size limit. Asked for
// only when a report is written, so a run without one makes no call for it.
#include "bare_start.h"
#include "linux_abi.h"
#include "linux_syscalls.h"
#include "os.h"
#include "posix_platform.h"

namespace align {

uintptr_t osStackFloor() {
    using namespace linux_kernel;
    static uintptr_t floor = 0;
    if (floor == 0) {
        ResourceLimit limit{RESOURCE_UNLIMITED, RESOURCE_UNLIMITED};
        uint64_t size = uint64_t{8} << 20;
        if (systemCall(Syscall::prlimit64, 0, RESOURCE_STACK, 0, pointerArgument(&limit)) == 0) size = limit.current;
        floor = mainStackFloor(initialStackTop, size);
    }
    return floor;
}

}  // namespace align
