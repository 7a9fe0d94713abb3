// The process-wide tuning configuration of a session: every entry of pnp_conf.json, the
// one selected for the session's target, and the session values copied from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "tuning/tuning_config.h"

namespace gearbox {

inline constexpr std::string_view kConfigFileName = "pnp_conf.json";

struct TuningConfigState {
  // Every entry of the file, in file order; owns the records.
  std::vector<std::unique_ptr<TuningConfig>> ConfigList;
  // The entry that governs the session; points into ConfigList, null when none.
  TuningConfig* SelectedConfig = nullptr;
  std::uint32_t SampleSleepMs = 0;
  std::uint32_t TelemetryPeriod = 0;
  double MetricsWindow = 0.0;
};

// The configuration of the current tuning session.
extern TuningConfigState TuningState;

// Reads every entry of `file` (the content of pnp_conf.json) into `state`, completes
// each from the model table and selects the entry for `targetName`: the first whose
// process_name equals it, else the last one. Returns true with SelectedConfig and the
// session values set; on any failure writes its message to `out`, leaves ConfigList
// empty and SelectedConfig null, and returns false. Whatever `state` held before is
// dropped first. Raises nothing.
bool LoadTuningConfig(TuningConfigState& state, std::string_view targetName, std::istream& file,
                      std::ostream& out);

// The same, reading the file at `path`; a file that cannot be opened fails to parse.
bool LoadTuningConfig(TuningConfigState& state, std::string_view targetName,
                      const std::filesystem::path& path, std::ostream& out);

// The session's form: pnp_conf.json in the current directory into TuningState, messages
// to standard output.
bool LoadTuningConfig(std::string_view targetName);

// Frees every record, empties the list and clears the selection (session teardown).
void FreeConfigList(TuningConfigState& state);
void FreeConfigList();

}  // namespace gearbox
