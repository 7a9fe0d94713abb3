// Fuzz target: arbitrary bytes as pnp_conf.json through the whole configuration loader.
//
// Every input must end either in a selected, valid entry or in the loader's failure
// messages with nothing kept; anything else aborts.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tuning/tuning_config_loader.h"

namespace {

// Each input becomes the configuration stream of a fresh loader state, and the loader's return
// value picks the check. After success, CheckSelected goes through the kept entries, the selection
// and the session values; after failure nothing may be kept and IsFailureOutput must recognise the
// printed text. The strings here are compared exactly, so a reworded loader message aborts the run
// until it is changed here too.
constexpr std::string_view kTarget = "Spaceship.exe";
constexpr std::string_view kHeader = "Parse default json <pnp_conf.json> as config file...\n";
constexpr std::string_view kParseError = "parse json config error\n";
constexpr std::array<std::string_view, 8> kRuleMessages = {
    "D3D_usage_up_threshold invalid\n",
    "D3D_usage_down_threshold invalid\n",
    "D3D_usage_CPU_bound_indicator invalid\n",
    "kSleepTime invalid\n",
    "GPUTelemetryPeriod invalid\n",
    "kWindowSize invalid\n",
    "process_name invalid\n",
    "model_name invalid\n"};

void Fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "tuning config fuzzer: %s\noutput:\n%s\n", what, output.c_str());
  std::abort();
}

// The whole output is compared, not searched, so two rule messages in a row, or text after the
// parse error, match none of the three accepted forms.
bool IsFailureOutput(const std::string& output) {
  if (output == std::string(kHeader) + std::string(kTarget) + ": target process setting error\n") {
    return true;
  }
  if (output == std::string(kHeader) + std::string(kParseError)) return true;
  for (const auto rule : kRuleMessages) {
    if (output == std::string(kHeader) + std::string(rule) + std::string(kParseError)) return true;
  }
  return false;
}

void CheckSelected(const gearbox::TuningConfigState& state, const std::string& output) {
  if (output != kHeader) Fail("success with more than the header", output);
  const gearbox::TuningConfig* selected = state.SelectedConfig;
  bool inList = false;
  bool firstMatch = true;
  for (const auto& config : state.ConfigList) {
    std::ostringstream sink;
    if (gearbox::ValidateConfig(*config, sink) != 0) Fail("an invalid entry was kept", output);
    // The model table's rows share the upper bound 10000 and have nonzero steps, so other values
    // cannot have come from a row.
    if (config->pref_max_upper != 10000 || config->up_step == 0)
      Fail("model table not applied", output);
    if (config.get() == selected) inList = true;
    // inList is updated first, so the selected entry does not count against itself and later
    // matches are ignored. With matches at positions 1 and 3 and the third selected, position 1
    // clears firstMatch.
    if (!inList && config->process_name == kTarget) firstMatch = false;
  }
  // This must come before the checks below: it rules out a null selection and an empty list, for
  // which back() would be undefined.
  if (selected == nullptr || !inList) Fail("selection is not an entry of the list", output);
  if (selected->process_name != kTarget && selected != state.ConfigList.back().get()) {
    Fail("without a match the last entry must be selected", output);
  }
  if (selected->process_name == kTarget && !firstMatch) Fail("not the first match", output);
  if (state.SampleSleepMs != selected->kSleepTime ||
      state.TelemetryPeriod != selected->GPUTelemetryPeriod ||
      state.MetricsWindow != selected->kWindowSize) {
    Fail("session values differ from the selection", output);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gearbox::TuningConfigState state;
  // The explicit size keeps zero bytes inside the input; without it the text would end at the
  // first one.
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  const bool loaded = gearbox::LoadTuningConfig(state, kTarget, file, out);
  const std::string output = out.str();
  if (loaded) {
    CheckSelected(state, output);
  } else {
    if (!state.ConfigList.empty() || state.SelectedConfig != nullptr)
      Fail("failure kept entries", output);
    if (!IsFailureOutput(output)) Fail("unexpected failure output", output);
  }
  return 0;
}
