// The sampling loop of a tuning session: once per period, the target's frame-rate and GPU
// figures over the window, shown status, and one controller step.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "power/nexa_session.h"
#include "tuning/frame_metrics.h"
#include "tuning/power_sharing.h"
#include "tuning/session_stop.h"

namespace gearbox {

// What the loop reads besides its arguments; set, both pointers too, before it starts.
struct SamplingInputs {
  uint32_t TargetProcessId = 0;
  uint32_t SampleSleepMs = 0;
  double MetricsWindow = 0.0;
  const std::atomic<bool>* ExitRequested = nullptr;
  // Sleeps the period between samples, cut short when the session must end at once.
  SessionStop* Stop = nullptr;
};

// Runs until ExitRequested is seen after a sleep or after a sample's queries, a query
// reports that the process is gone, or the controller fails. Each step runs on the session of
// `nexa`, opened again first when it was closed. `showStatus` draws a non-zero query status. An
// exception of any kind ends the loop with one line on standard output; none leaves. Every argument
// is a reference, so calling it runs nothing that could raise outside that guard: what they refer
// to must outlive the call.
void SamplingThread(NexaSession& nexa, PowerSharing& powerSharing, const std::string& csvSwitch,
                    FrameMetrics& metrics, const SamplingInputs& inputs,
                    const std::function<void(FW_STATUS)>& showStatus) noexcept;

}  // namespace gearbox
