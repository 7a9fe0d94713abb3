// The record of one tuning configuration entry, how an entry of pnp_conf.json is read
// into it, and the rules that make it valid.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace gearbox {

struct TuningConfig {
  std::uint32_t D3D_usage_up_threshold = 0;
  std::uint32_t D3D_usage_down_threshold = 0;
  std::uint32_t D3D_usage_CPU_bound_indicator = 0;
  std::uint32_t pref_max_upper = 0;
  std::uint32_t pref_max_lower = 0;
  std::uint32_t up_step = 0;
  std::uint32_t down_step = 0;
  std::uint32_t kSleepTime = 0;
  std::string process_name;
  std::string Model;
  double kWindowSize = 0.0;
  std::uint32_t GPUTelemetryPeriod = 0;
};

// Reads the eight keys of `element` into `config`, in a fixed order, with the JSON
// library's checked look-up: the first key that is missing or of the wrong kind raises
// the library's error (as does an element that is not an object). The model limits and
// steps are not keys of the file and are left as they are.
void ParseConfigEntry(const nlohmann::json& element, TuningConfig& config);

// 0 when `config` is valid; otherwise writes the message of the first rule that fails
// to `out` and returns -1.
int ValidateConfig(const TuningConfig& config, std::ostream& out);

}  // namespace gearbox
