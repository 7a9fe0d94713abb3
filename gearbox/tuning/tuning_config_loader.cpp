// Loading pnp_conf.json into the session's configuration and selecting the entry for
// the session's target.
#include "tuning/tuning_config_loader.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "messages/print_message.h"
#include "tuning/model_table.h"

// Even a patch-level change of the library stops the build here, so an upgrade has to change this
// check too.
static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR == 11 &&
                  NLOHMANN_JSON_VERSION_PATCH == 2,
              "the configuration reader is built and tested against nlohmann/json 3.11.2");

namespace gearbox {

TuningConfigState TuningState;

namespace {

// Fills the list from the stream; raises on the first error of any kind.
void ReadEntries(TuningConfigState& state, std::istream& file, std::ostream& out) {
  // With exceptions allowed, a syntax error or an empty stream raises and ends in
  // LoadTuningConfig's catch block.
  const auto root = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/true,
                                          /*ignore_comments=*/false);
  // Valid JSON that is not an array raises nothing: the list stays empty and the load fails later,
  // at the selection.
  if (!root.is_array()) return;
  for (const auto& element : root) {
    // The record joins the list before it is filled, so a raise below leaves a partial one there
    // for the caller to free.
    TuningConfig& config = *state.ConfigList.emplace_back(std::make_unique<TuningConfig>());
    ParseConfigEntry(element, config);
    // ValidateConfig has already written the specific message; the throw makes one bad entry
    // reject the whole file, even if it is not the target's.
    if (ValidateConfig(config, out) == -1)
      throw std::invalid_argument("validate json config error");
  }
}

TuningConfig* SelectConfig(const TuningConfigState& state, std::string_view targetName) {
  for (const auto& config : state.ConfigList) {
    if (config->process_name == targetName) return config.get();
  }
  return state.ConfigList.empty() ? nullptr : state.ConfigList.back().get();
}

}  // namespace

bool LoadTuningConfig(TuningConfigState& state, std::string_view targetName, std::istream& file,
                      std::ostream& out) {
  // This drops the list and the selection only; the three session values keep their old contents
  // until a load succeeds.
  FreeConfigList(state);
  WriteMessage(out, "Parse default json <pnp_conf.json> as config file...\n");
  try {
    ReadEntries(state, file, out);
  } catch (const std::exception&) {
    WriteMessage(out, "parse json config error\n");
    FreeConfigList(state);
    return false;
  }
  ApplyModelTable(state.ConfigList);
  state.SelectedConfig = SelectConfig(state, targetName);
  // Since a name without a match falls back to the last entry, null here means the list is empty,
  // as with a file holding `[]`.
  if (state.SelectedConfig == nullptr) {
    out << targetName << ": target process setting error" << std::endl;
    FreeConfigList(state);
    return false;
  }
  // These are copies, so they stay readable after FreeConfigList has destroyed the record.
  state.SampleSleepMs = state.SelectedConfig->kSleepTime;
  state.MetricsWindow = state.SelectedConfig->kWindowSize;
  state.TelemetryPeriod = state.SelectedConfig->GPUTelemetryPeriod;
  return true;
}

bool LoadTuningConfig(TuningConfigState& state, std::string_view targetName,
                      const std::filesystem::path& path, std::ostream& out) {
  std::ifstream file(path);
  return LoadTuningConfig(state, targetName, file, out);
}

bool LoadTuningConfig(std::string_view targetName) {
  return LoadTuningConfig(TuningState, targetName, std::filesystem::path(kConfigFileName),
                          std::cout);
}

void FreeConfigList(TuningConfigState& state) {
  // The pointer does not own its record, so it is cleared along with the list that does; otherwise
  // it would dangle.
  state.SelectedConfig = nullptr;
  state.ConfigList.clear();
}

void FreeConfigList() { FreeConfigList(TuningState); }

}  // namespace gearbox
