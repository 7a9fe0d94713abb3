// The tuning controller and its CSV log.
#include "tuning/power_sharing.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>

#include "messages/print_message.h"
#include "power/platform_commands.h"
#include "tuning/csv_log.h"
#include "tuning/prefmax_restore.h"
#include "tuning/safe_number.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox {
namespace {

// Names tried for one log before giving up: the plain one, then "-2" up to this.
constexpr int kMaxLogNameAttempts = 100;

// Works only from its arguments, so DecideStep can preview a target and ApplyAction can work it
// out again with the same result. ACTION_HOLD, like a value outside the enum, leaves `current` as
// it is.
uint32_t TargetOf(TuningAction decision, uint32_t current, const TuningConfig& config) {
  switch (decision) {
    // With lower 2350 and step 196 the threshold is 2546: from 2500 the target is 2350, from 2600
    // it is 2404.
    case ACTION_DOWN:
      // Only the lower bound applies: from below it, a step down lands on it.
      return current <= config.pref_max_lower + config.down_step ? config.pref_max_lower
                                                                 : current - config.down_step;
    case ACTION_UP: {
      // The sum is 64 bits wide so that a large `current` cannot wrap round and pass the upper
      // check. With upper 10000 and step 196, 9900 gives 10096 and is cut to 10000; a `current`
      // already above the bound is brought down to it.
      const uint64_t raised = uint64_t{current} + config.up_step;
      return raised > config.pref_max_upper ? config.pref_max_upper : static_cast<uint32_t>(raised);
    }
    case ACTION_TO_MAX:
      return config.pref_max_upper;
    case ACTION_HOLD:
      break;
  }
  return current;
}

}  // namespace

StepDecision DecideStep(const TuningConfig& config, int64_t utilization, uint32_t oldState,
                        uint32_t current) {
  const BandDecision band = DecideBand(utilization, oldState);
  return {band.newState, band.action, TargetOf(band.action, current, config)};
}

// Members initialise in declaration order, startTicks before clock, so the tick is read through
// the parameter and not through the still unbound member.
PowerSharing::PowerSharing(const NexaInterface& framework, TuningClock& tuningClock,
                           PrefMaxRestore* prefMaxRestore)
    : startTicks(tuningClock.TickCount()),
      clock(tuningClock),
      nexa(framework),
      restore(prefMaxRestore) {
  std::cout << startTicks << std::endl;
}

void PowerSharing::OpenCsvLog(std::string processName, std::string csvSwitch) {
  if (csvSwitch != "1") return;
  std::tm local{};
  if (!clock.LocalTime(local)) {
    PrintMessage("Unable to open csv file");
    std::cout << std::endl;
    return;
  }
  try {
    for (int attempt = 1; attempt <= kMaxLogNameAttempts; ++attempt) {
      const std::string name = CsvLogName(processName, local, attempt);
      const CsvFile::CreateResult result = csvFile.CreateNew(name);
      // Only a taken name moves on to the next suffix; another failure, a failed header write
      // included, ends the search.
      if (result == CsvFile::CreateResult::NameTaken) continue;
      if (result == CsvFile::CreateResult::Created && csvFile.Write(kCsvHeader)) {
        csvPath = name;
        return;
      }
      break;
    }
  } catch (const std::exception& error) {
    // Closing makes IsOpen false, so later samples are decided without logging.
    csvFile.Close();
    PrintMessage("a standard exception was caught, with message '");
    PrintMessage(error.what());
    PrintMessage("'");
    std::cout << std::endl;
    return;
  }
  csvFile.Close();
  PrintMessage("Unable to open csv file");
  std::cout << std::endl;
}

void PowerSharing::LoadConfig() {
  // A copy: later edits of the selected entry reach the controller only through another call. With
  // nothing selected, the present values stay.
  if (TuningState.SelectedConfig != nullptr) config = *TuningState.SelectedConfig;
}

std::string PowerSharing::ApplyAction(NexaSessionHandle session, uint32_t oldState,
                                      uint32_t newState, uint32_t current, uint32_t& target,
                                      TuningAction decision) {
  target = TargetOf(decision, current, config);
  std::ostringstream text;
  // Covers a hold and also a step that its bound absorbs, such as up from 10000 with upper 10000;
  // the platform is not called.
  if (target == current) {
    text << "old_state(" << oldState << ")->new_state(" << newState << "):NO_ACTION/NO_CHANGE";
  } else if (SetPrefMax(session, target)) {
    text << "old_state(" << oldState << ")->new_state(" << newState << "):action OK:"
         << "before_pref_max=" << current << "after_pref_max=" << target;
  } else {
    text << oldState << ":ERROR:" << target;
  }
  return text.str();
}

bool PowerSharing::SetPrefMax(NexaSessionHandle session, uint32_t target) {
  // Wrapped in a callable so that the restore can run the write under its own lock.
  const auto set = [&] { return SetPlatformPrefMax(nexa, session, target) == kNexaSuccess; };
  return restore != nullptr ? restore->WriteUnlessRestored(set) : set();
}

int32_t PowerSharing::action(NexaSessionHandle session, const GpuRecord& gpu, const FpsRecord* fps,
                             std::string csvSwitch) {
  uint32_t current = 0;
  if (GetPlatformPrefMax(nexa, session, &current) != kNexaSuccess) {
    std::cerr << "failed to GetPlatformPrefMax\n" << std::flush;
    return -1;
  }
  uint32_t target = current;
  const double utilization = gpu.gpu_utilization;
  // A utilisation that is no number is no measurement.
  if (gpu.gpu_valid == 0 || std::isnan(utilization)) return 1;

  // The fraction is dropped before the bands are consulted: 94.9 counts as 94 and holds.
  const int64_t u = TruncateSaturated(utilization);
  const uint32_t oldState = state;
  const StepDecision decision = DecideStep(config, u, oldState, current);
  // Stored before PrefMax is set, so the state advances even when the platform refuses the change.
  state = decision.newState;
  std::string text =
      ApplyAction(session, oldState, decision.newState, current, target, decision.action);

  if (csvSwitch == "1" && csvFile.IsOpen()) {
    CsvRow row;
    // Unsigned subtraction stays right across one wrap of the tick counter: start 0xFFFFFFF0 and
    // now 0x10 give 32.
    row.timeStamp = clock.TickCount() - startTicks;
    row.fpsValid = fps != nullptr && fps->fps_valid != 0;
    row.fpsAvg = fps != nullptr ? fps->fps_avg : 0.0;
    row.fpsLow = fps != nullptr ? fps->fps_low : 0.0;
    row.gpuValid = true;
    row.gpuUtilization = u;
    row.currentPrefMax = current;
    row.targetPrefMax = target;
    row.action = std::move(text);
    std::ostringstream line;
    WriteCsvRow(line, row);
    csvFile.Write(line.str());
  }
  return 0;
}

// Calls the platform directly, not through WriteUnlessRestored: PrefMaxRestore::Restore calls this
// while holding its non-recursive mutex, and locking it again would deadlock.
void ResetPrefMax(const NexaSession& nexa) {
  if (SetPlatformPrefMax(nexa.Interface(), nexa.Handle(), kPrefMaxHighest) != kNexaSuccess) {
    char line[64];
    std::snprintf(line, sizeof line, "failed to set %d value of prefmax\n",
                  static_cast<int>(kPrefMaxHighest));
    std::cerr << line << std::flush;
  }
}

}  // namespace gearbox
