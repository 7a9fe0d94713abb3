// For tests and benchmarks: the service's frame path running whole in this process, as its
// start brings it up (the SDK stand-in, the channel, a first set-up of `selection`, the
// processing thread, the worker), with the DMFT's side of the channel to send requests,
// and taken down again in the stop's order.
#pragma once

#include <atomic>
#include <cstdint>

#include "channel/dmft_channel.h"
#include "channel/frame_size.h"
#include "frames/frame_worker.h"
#include "frames/processing_thread.h"
#include "frames/setup_launcher.h"
#include "os/event.h"

namespace frames::testing {

class RunningFramePath {
 public:
  explicit RunningFramePath(uint32_t selection);
  ~RunningFramePath();
  RunningFramePath(const RunningFramePath&) = delete;
  RunningFramePath& operator=(const RunningFramePath&) = delete;

  // Whether everything came up.
  bool Running() const { return running_; }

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
    std::atomic<bool> stop{false};
    bool StopRequested() const override { return stop.load(); }
    void SignalWorkerExited() override {}
    void LogServiceInformation(const wchar_t*) override {}
  };

  bool running_ = false;
  QuietService service_;
  SetupLauncher setup_;
  ProcessingThread processing_;
  WorkerThread worker_;
};

}  // namespace frames::testing
