// The effects service stopped in the middle of a stream.
#include "service/testing/stop_under_load.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "koexp_standin_faults.h"
#include "os/media_clock.h"
#include "service/effects_service.h"

namespace service::testing {

bool SettledHostSystem::ExecutableFolder(char (&folder)[kFolderChars], uint32_t& error) {
  std::snprintf(folder, sizeof folder, "C:\\lumora\\");
  error = 0;
  return true;
}

bool SettledHostSystem::LocalApplicationDataFolder(char (&folder)[kFolderChars]) {
  std::snprintf(folder, sizeof folder, "C:\\cache");
  return true;
}

namespace {

// Waits until the SDK has taken `frames` frames, or the stream has ended; true when it has.
bool AwaitSdkFrames(const koexp_standin::StandinFaults& faults, uint32_t frames,
                    frames::testing::DmftStream& stream) {
  // Gives up after 10000 sleeps of at least 1 ms, so ten seconds or more.
  for (int i = 0; i < 10000; ++i) {
    if (faults.Calls("ProcessingFrame.Submitted") >= frames) return true;
    if (stream.Result().unanswered != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

StopOutcome StopMidStream(const StreamLoad& load) {
  // Messages are formatted, then dropped.
  diagnostics::testing::DiagnosticModeScope mode(2);
  koexp_standin::StandinFaults faults;
  faults.SetFrameDelayMs(load.sdkDelayMs);
  engine::testing::RecordingFrameDumps dumps;
  const auto state = std::make_unique<frames::HostState>(
      engine::EngineServices{engine::SystemMediaClock(), dumps});
  // Stored before the start; SettledHostSystem reads no configuration, so it does not replace this
  // selection.
  state->NewKoSDKEffectEnum.store(load.selection);
  SettledHostSystem system;
  StillSelection watcher;
  // Declared after everything it refers to, so it is destroyed first.
  CSampleService service(L"LumoraSvc", *state, system, watcher);

  StopOutcome outcome;
  service.HandleStart(0, nullptr);
  {
    frames::testing::DmftStream stream(load.geometry);
    // HandleStart lets no failure out, so the state (4, running) tells whether it worked. The
    // checks short-circuit: without a running service or an open stream there is no wait.
    outcome.served = service.Status().dwCurrentState == 4 && stream.Opened() &&
                     AwaitSdkFrames(faults, load.framesBeforeStop, stream);
    // The stream is still sending here; stopping it first would leave the service nothing to
    // interrupt.
    service.HandleStop();
    stream.Stop();
    outcome.stream = stream.Result();
  }
  outcome.stateAfterStop = service.Status().dwCurrentState;
  // A failed stop also leaves 0 here, so only the state tells it from a finished one.
  outcome.exitCodeAfterStop = service.Status().dwWin32ExitCode;
  return outcome;
}

}  // namespace service::testing
