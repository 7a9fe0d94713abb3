// For tests: the effects service stopped in the middle of a stream, as the control manager
// stops it while a camera sends frames. The service runs over a host state of its own with
// the SDK stand-in, whose frames can be slowed, and a DMFT streams on a thread of its own;
// the stop comes once the SDK has taken frames, so it finds a transform under way.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "channel/frame_size.h"
#include "engine/monitor/selection_watcher.h"
#include "frames/testing/dmft_stream.h"
#include "service/host_system.h"

namespace service::testing {

// Folders that exist; the configuration is what the host state already holds.
class SettledHostSystem final : public HostSystem {
 public:
  bool ExecutableFolder(char (&folder)[kFolderChars], uint32_t& error) override;
  uint32_t SetCurrentFolder(const char*) override { return 0; }
  bool LocalApplicationDataFolder(char (&folder)[kFolderChars]) override;
  bool FolderExists(const char*) override { return true; }
  void ReadConfiguration(config::EffectConfiguration&) override {}
};

// A selection that never changes: no watch runs. The stop's wake-up, which comes after it
// has set the frame path's events, runs `onWake` when a test gives one.
class StillSelection final : public engine::SelectionWatcher {
 public:
  bool Start(engine::EngineState&, uint32_t& error) override {
    error = 0;
    return true;
  }
  void RequestStop() override {}
  void Wake() override {
    if (onWake) onWake();
  }
  bool WaitFor(std::chrono::milliseconds) override { return true; }

  std::function<void()> onWake;
};

struct StreamLoad {
  channel::FrameGeometry geometry;
  uint32_t selection;         // the effects set up at the start
  uint32_t sdkDelayMs;        // how long each frame waits inside the SDK
  uint32_t framesBeforeStop;  // frames the SDK has taken when the stop comes
};

struct StopOutcome {
  bool served = false;          // the service started and the SDK took the frames before the stop
  uint32_t stateAfterStop = 0;  // the status the stop left (1: stopped)
  uint32_t exitCodeAfterStop = 0;
  frames::testing::DmftStream::Counts stream;
};

StopOutcome StopMidStream(const StreamLoad& load);

}  // namespace service::testing
