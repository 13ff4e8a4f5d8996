// The run-time error code of each processor fault.
#include <gtest/gtest.h>

#include "runtime/failure_internal.h"

namespace align {
namespace {

TEST(FaultCode, Table) {
    const struct {
        FaultCause cause;
        uint16_t code;
    } cases[] = {
        {FaultCause::accessViolation, 216},   {FaultCause::illegalInstruction, 216},
        {FaultCause::boundsExceeded, 201},    {FaultCause::floatDenormal, 206},
        {FaultCause::floatDivideByZero, 200}, {FaultCause::floatInexact, 207},
        {FaultCause::floatInvalid, 207},      {FaultCause::floatOverflow, 205},
        {FaultCause::floatStackCheck, 207},   {FaultCause::floatUnderflow, 206},
        {FaultCause::intDivideByZero, 200},   {FaultCause::intOverflow, 215},
        {FaultCause::privilegedInstruction, 218}, {FaultCause::stackOverflow, 202},
        {FaultCause::controlBreak, 217},      {FaultCause::otherError, 217},
        {FaultCause::other, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(faultCode(c.cause), c.code) << int(c.cause);
}

}  // namespace
}  // namespace align
