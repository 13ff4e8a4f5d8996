/*
 * Sets up fault handling, the standard streams and the failure record for the calling driver.
 */
#include "failure_internal.h"
#include "frame.h"
#include "runtime/program.h"
#include "stream_internal.h"

namespace align {

void startRuntime() {
    osSetFaultFilter(faultFilter);
    bindStandardStreams();
    resetFailurePath();
    setCallChainEnd(ALIGN_CALLER_FRAME());
}

}  // namespace align
