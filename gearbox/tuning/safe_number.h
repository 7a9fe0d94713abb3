// Conversions of the API's floating-point figures to integers that are defined for every
// input: truncation toward zero, saturated at the target's limits, NaN as 0.
#pragma once

#include <cstdint>

namespace gearbox {

int64_t TruncateSaturated(double value);

}  // namespace gearbox
