// For tests and benchmarks: the service's frame path running whole in this process over a
// host state of its own, as the service's start brings it up (the SDK stand-in, the
// channel, a first set-up of `selection`, the processing thread, the worker), with the
// DMFT's side of the channel to send requests, and taken down again in the stop's order.
// The transform takes `transform`'s settings (a test shortens the sync's bound with them).
#pragma once

#include <cstdint>
#include <memory>

#include "channel/dmft_channel.h"
#include "channel/frame_size.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "frames/frame_worker.h"
#include "frames/host_state.h"
#include "frames/processing_thread.h"
#include "frames/setup_launcher.h"
#include "os/event.h"

namespace frames::testing {

class RunningFramePath {
 public:
  explicit RunningFramePath(uint32_t selection, const engine::TransformSettings& transform = {});
  ~RunningFramePath();
  RunningFramePath(const RunningFramePath&) = delete;
  RunningFramePath& operator=(const RunningFramePath&) = delete;

  // Whether everything came up.
  bool Running() const { return running_; }
  HostState& State() { return *state_; }

  // Writes the header of a request (the frame is the caller's to write into
  // record->frameData before Send).
  void Header(const channel::FrameGeometry& geometry, uint32_t command);
  // Sets the start event and waits up to `timeoutMs` for the completion.
  bool Send(uint32_t timeoutMs = 5000);

  DMFTSharedData* record = nullptr;
  kernel::Event start;
  kernel::Event complete;

 private:
  class QuietService final : public WorkerService {
   public:
    void SignalWorkerExited() override {}
    void LogServiceInformation(const wchar_t*) override {}
  };

  // Messages are formatted, then dropped, while the path runs.
  diagnostics::testing::DiagnosticModeScope mode_{2};
  bool running_ = false;
  std::unique_ptr<HostState> state_;
  QuietService service_;
  SetupLauncher setup_;
  ProcessingThread processing_;
  WorkerThread worker_;
};

}  // namespace frames::testing
