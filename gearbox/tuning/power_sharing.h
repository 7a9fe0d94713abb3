// The tuning controller: one decision per telemetry sample, applied to PrefMax through the
// platform, and the CSV log of every decision.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "power/nexa_records.h"
#include "power/nexa_session.h"
#include "tuning/band_table.h"
#include "tuning/csv_file.h"
#include "tuning/telemetry_records.h"
#include "tuning/tuning_clock.h"
#include "tuning/tuning_config.h"

namespace gearbox {

class PrefMaxRestore;

// What one sample decides before anything is applied: the band table's new state and action
// for the truncated utilisation `utilization` from `oldState`, and the PrefMax target worked
// out from `current` under `config`. The controller's step decides through it; it needs no
// platform, so a recorded sample can be decided again on its own.
struct StepDecision {
  uint32_t newState;
  TuningAction action;
  uint32_t target;
};
StepDecision DecideStep(const TuningConfig& config, int64_t utilization, uint32_t oldState,
                        uint32_t current);

class PowerSharing {
 public:
  // Takes the start tick and prints it with a line end. PrefMax is read and set through the
  // slots of `nexa`, which must outlive the controller. With `restore`, each change of
  // PrefMax goes through it, so that none follows a restore for the end of the process.
  explicit PowerSharing(const NexaInterface& nexa, TuningClock& clock = SystemTuningClock(),
                        PrefMaxRestore* restore = nullptr);
  PowerSharing(const PowerSharing&) = delete;
  PowerSharing& operator=(const PowerSharing&) = delete;

  // With `csvSwitch` "1": creates "<process>_<local date and time>.csv" in the current
  // folder (another name with a suffix when that one is taken; an earlier log is never
  // replaced) and writes the header. A log that cannot be created is reported.
  void OpenCsvLog(std::string processName, std::string csvSwitch);
  // Copies the selected configuration entry.
  void LoadConfig();
  // One sample: -1 when PrefMax cannot be read, 1 when the GPU sample is not valid,
  // 0 when a decision was made (and logged with `csvSwitch` "1").
  int32_t action(NexaSessionHandle session, const GpuRecord& gpu, const FpsRecord* fps,
                 std::string csvSwitch);
  // Works out the target of `decision` from `current`, sets it when it differs and
  // returns the decision's text. A change that the restore holds back reads as refused.
  std::string ApplyAction(NexaSessionHandle session, uint32_t oldState, uint32_t newState,
                          uint32_t current, uint32_t& target, TuningAction decision);

  uint32_t State() const { return state; }
  const std::string& CsvPath() const { return csvPath; }
  const TuningConfig& Config() const { return config; }

 private:
  bool SetPrefMax(NexaSessionHandle session, uint32_t target);

  CsvFile csvFile;
  TuningConfig config;
  uint32_t state = 0;
  uint32_t startTicks = 0;
  TuningClock& clock;
  const NexaInterface& nexa;
  PrefMaxRestore* const restore;
  std::string csvPath;
};

// PrefMax back to 10000 on the framework session `nexa`; a refusal is reported on standard
// error.
void ResetPrefMax(const NexaSession& nexa);

}  // namespace gearbox
