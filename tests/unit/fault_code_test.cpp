// The run-time error code of each processor fault that no case of the
// fault probe reaches: the end-to-end suite runs the probe's access
// violation (216), illegal instruction (216), integer division by zero
// (200) and stack overflow (202) on a real process.
#include <gtest/gtest.h>

#include "runtime/failure_internal.h"

namespace align {
namespace {

TEST(FaultCode, FaultsNoProbeReaches) {
    const struct {
        FaultCause cause;
        uint16_t code;
    } cases[] = {
        {FaultCause::boundsExceeded, 201},        {FaultCause::floatDenormal, 206},
        {FaultCause::floatDivideByZero, 200},     {FaultCause::floatInexact, 207},
        {FaultCause::floatInvalid, 207},          {FaultCause::floatOverflow, 205},
        {FaultCause::floatStackCheck, 207},       {FaultCause::floatUnderflow, 206},
        {FaultCause::intOverflow, 215},           {FaultCause::privilegedInstruction, 218},
        {FaultCause::controlBreak, 217},          {FaultCause::otherError, 217},
        {FaultCause::other, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(faultCode(c.cause), c.code) << int(c.cause);
}

}  // namespace
}  // namespace align
