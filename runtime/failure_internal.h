// State of the failure path shared by the program end and the report.
#pragma once

namespace align {

extern bool reportInProgress;
extern bool walkInProgress;

}  // namespace align
