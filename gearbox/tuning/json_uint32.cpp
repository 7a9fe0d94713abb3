// Conversion of a JSON value to an unsigned 32-bit configuration number.
#include "tuning/json_uint32.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace gearbox {

std::uint32_t JsonToUint32(const nlohmann::json& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  switch (value.type()) {
    case nlohmann::json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      return number <= kMax ? static_cast<std::uint32_t>(number) : kOutOfRangeNumber;
    }
    case nlohmann::json::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      return number >= 0 && number <= kMax ? static_cast<std::uint32_t>(number) : kOutOfRangeNumber;
    }
    case nlohmann::json::value_t::number_float: {
      // 4294967296.0 is exact in a double; anything below it truncates into range.
      const auto number = value.get<double>();
      return number >= 0.0 && number < 4294967296.0 ? static_cast<std::uint32_t>(number)
                                                    : kOutOfRangeNumber;
    }
    default:
      // Booleans convert to 1 or 0; every other kind raises the library's type error.
      return value.get<std::uint32_t>();
  }
}

}  // namespace gearbox
