// Reading one entry of pnp_conf.json into its record, and the validity rules.
#include "tuning/tuning_config.h"

#include <nlohmann/json.hpp>

#include "messages/print_message.h"
#include "tuning/json_uint32.h"
#include "tuning/model_table.h"

namespace gearbox {

// Fields are assigned one by one, so an error raised part-way leaves the earlier ones changed and
// the later ones as they were; LoadTuningConfig answers such an error by dropping the whole list.
// Only presence and kind matter here, ranges are left to ValidateConfig.
void ParseConfigEntry(const nlohmann::json& element, TuningConfig& config) {
  config.D3D_usage_up_threshold = JsonToUint32(element.at("D3D_usage_up_threshold"));
  config.D3D_usage_down_threshold = JsonToUint32(element.at("D3D_usage_down_threshold"));
  config.D3D_usage_CPU_bound_indicator = JsonToUint32(element.at("D3D_usage_CPU_bound_indicator"));
  config.kSleepTime = JsonToUint32(element.at("kSleepTime"));
  config.process_name = element.at("process_name").get<std::string>();
  config.kWindowSize = element.at("kWindowSize").get<double>();
  config.GPUTelemetryPeriod = JsonToUint32(element.at("GPUTelemetryPeriod"));
  config.Model = element.at("Model").get<std::string>();
}

// The rules form one else-if chain, so a record with several bad values gets a single message. The
// percentages are unsigned and need only an upper bound: 100 passes, 101 fails.
int ValidateConfig(const TuningConfig& config, std::ostream& out) {
  const char* failure = nullptr;
  if (config.D3D_usage_up_threshold > 100) {
    failure = "D3D_usage_up_threshold invalid\n";
  } else if (config.D3D_usage_down_threshold > 100) {
    failure = "D3D_usage_down_threshold invalid\n";
  } else if (config.D3D_usage_CPU_bound_indicator > 100) {
    failure = "D3D_usage_CPU_bound_indicator invalid\n";
  } else if (config.kSleepTime < 100 || config.kSleepTime > 3000) {
    // Both ends are allowed: 100 and 3000 pass, 99 and 3001 fail.
    failure = "kSleepTime invalid\n";
  } else if (config.GPUTelemetryPeriod < 1 || config.GPUTelemetryPeriod > 1000) {
    failure = "GPUTelemetryPeriod invalid\n";
  } else if (!(config.kWindowSize >= 1.0)) {
    // The negated comparison also catches a NaN, which a plain `< 1.0` test would let through.
    failure = "kWindowSize invalid\n";
  } else if (config.process_name.empty()) {
    failure = "process_name invalid\n";
  } else if (FindModelLimits(config.Model) == nullptr) {
    failure = "model_name invalid\n";
  }
  if (failure == nullptr) return 0;
  WriteMessage(out, failure);
  return -1;
}

}  // namespace gearbox
