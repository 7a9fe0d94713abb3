// The processor's name as the system describes it.
#pragma once

#include <string>

namespace framewatch_standin {

// The first processor's ProcessorNameString without leading blanks; "Unknown processor"
// when the system has none.
std::string CpuName();

}  // namespace framewatch_standin
