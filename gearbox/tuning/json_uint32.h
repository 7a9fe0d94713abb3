// Conversion of a JSON value to an unsigned 32-bit configuration number.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>

namespace gearbox {

// The value that stands for a number outside 0..4294967295; every range check of the
// configuration rejects it.
inline constexpr std::uint32_t kOutOfRangeNumber = 0xFFFFFFFFu;

// A number with a fraction is cut toward zero and a boolean counts as 1 or 0, as the JSON
// library converts them. A negative number, or one above 4294967295, becomes
// kOutOfRangeNumber instead of wrapping round (which is undefined for a fraction and
// could land back inside a valid range for an integer). Any other kind of value raises
// the library's type error.
std::uint32_t JsonToUint32(const nlohmann::json& value);

}  // namespace gearbox
