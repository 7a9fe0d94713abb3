// The sampling loop of a tuning session.
#include "tuning/sampling_thread.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

#include "messages/exception_report.h"
#include "messages/print_message.h"

namespace gearbox {
namespace {

// More swap chains than any process shows; a larger count is not believed, and the API
// is then told only of the records the array has.
constexpr uint32_t kMaxSwapChains = 1024;

void RunSampling(NexaSession& nexa, PowerSharing& powerSharing, const std::string& csvSwitch,
                 FrameMetrics& metrics, const SamplingInputs& inputs,
                 const std::function<void(FW_STATUS)>& showStatus) {
  auto gpu = std::make_unique<GpuRecord>();  // zeroed once; the API's later figures stay
  uint32_t swapChainCount = 1;
  metrics.SetMetricsOffset(0.0);
  // Zeroed, so a sample whose query failed hands the controller zeros, not leftovers.
  std::vector<FpsRecord> fps(1, FpsRecord{});

  // True when the loop must end on this status.
  auto processGone = [&](FW_STATUS status) {
    if (status == FW_STATUS_SUCCESS) return false;
    showStatus(status);
    return status == FW_STATUS_PROCESS_NOT_EXIST;
  };

  for (;;) {
    inputs.Stop->SleepPeriod(std::chrono::milliseconds(inputs.SampleSleepMs));
    // A session that must end at once cuts the sleep short: no framework call after it.
    if (inputs.ExitRequested->load()) break;
    if (processGone(metrics.GetFramesPerSecondData(inputs.TargetProcessId, fps.data(),
                                                   inputs.MetricsWindow, &swapChainCount))) {
      break;
    }
    if (processGone(metrics.GetGpuData(inputs.TargetProcessId, gpu.get(), inputs.MetricsWindow)))
      break;
    if (inputs.ExitRequested->load()) break;

    if (nexa.Handle() == kNoSession && nexa.Open() != kNexaSuccess) {
      std::cerr << "NEXA_Get_Session failed when call NexaCore_Init()\n" << std::flush;
    }
    if (powerSharing.action(nexa.Handle(), *gpu, fps.data(), csvSwitch) == -1) {
      PrintMessage("powerSharing.action return error\n");
      break;
    }
    if (swapChainCount > fps.size()) {
      if (swapChainCount <= kMaxSwapChains) {
        fps.assign(swapChainCount, FpsRecord{});
      } else {
        swapChainCount = static_cast<uint32_t>(fps.size());
      }
    }
  }
}

}  // namespace

void SamplingThread(NexaSession& nexa, PowerSharing& powerSharing, const std::string& csvSwitch,
                    FrameMetrics& metrics, const SamplingInputs& inputs,
                    const std::function<void(FW_STATUS)>& showStatus) noexcept {
  try {
    RunSampling(nexa, powerSharing, csvSwitch, metrics, inputs, showStatus);
  } catch (...) {
    // The frame-metrics library raised, or memory for the array ran out: sampling ends
    // and the session tears down as after Ctrl-C.
    ReportCaughtException(std::cout, "SamplingThread");
  }
}

}  // namespace gearbox
