// Stops of the effects service while frames go through the SDK. While a transform runs,
// the processing thread holds the idle token (the LOCAL completion event); a stop that
// handed it out would let a worker answering one last request copy the next frame over
// the one the SDK reads, which ThreadSanitizer reports.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "channel/frame_channel.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "frames/testing/dmft_stream.h"
#include "koexp_standin_faults.h"
#include "os/event.h"
#include "os/media_clock.h"
#include "service/effects_service.h"
#include "service/testing/stop_under_load.h"

namespace {

using frames::testing::DmftStream;
using service::testing::StopMidStream;
using service::testing::StreamLoad;

const channel::FrameGeometry kVgaNv12{640, 480, 640, DMFT_FORMAT_NV12};
const channel::FrameGeometry kVgaYuy2{640, 480, 1280, DMFT_FORMAT_YUY2};

// Waits for `done`, at most 10 s; whether it came.
template <typename Condition>
bool AwaitCondition(Condition done) {
  for (int i = 0; i < 10000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// The stop comes with a frame in the SDK whose sync does not end until the test lets it,
// so the transform is under way for certain when the stop has set every event (the
// watcher's wake-up comes after them): the token must not be there to take.
TEST(StopUnderLoad, TheStopLeavesTheIdleTokenToTheProcessingThread) {
  diagnostics::testing::DiagnosticModeScope mode(2);
  koexp_standin::StandinFaults faults;
  engine::testing::RecordingFrameDumps dumps;
  engine::TransformSettings transform;
  transform.syncLimitMs = 600000;  // only the test ends the sync
  const auto state = std::make_unique<frames::HostState>(
      engine::EngineServices{engine::SystemMediaClock(), dumps, transform});
  state->NewKoSDKEffectEnum.store(0x1);
  service::testing::SettledHostSystem system;
  service::testing::StillSelection watcher;
  const kernel::Event& idle = state->Channel.hLocalEventCompleteProc;
  std::atomic<int> tokenAtWake{-1};
  watcher.onWake = [&] { tokenAtWake = idle.Wait(0) == kernel::WaitResult::Signaled ? 1 : 0; };
  CSampleService service(L"LumoraSvc", *state, system, watcher);
  service.HandleStart(0, nullptr);
  ASSERT_EQ(service.Status().dwCurrentState, 4u);
  ASSERT_TRUE(idle);

  faults.SetStatus("SyncOperation", 1);
  {
    DmftStream stream(kVgaNv12);
    ASSERT_TRUE(stream.AwaitAnswers(1));
  }
  ASSERT_TRUE(AwaitCondition([&] { return faults.Calls("ProcessingFrame.Submitted") >= 1; }));

  std::thread stop([&] { service.HandleStop(); });
  const bool woken = AwaitCondition([&] { return tokenAtWake.load() != -1; });
  faults.SetStatus("SyncOperation", 0);
  stop.join();
  ASSERT_TRUE(woken);
  EXPECT_EQ(tokenAtWake.load(), 0) << "the stop handed out the idle token";
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_EQ(service.Status().dwWin32ExitCode, 0u);
}

// Stops in the middle of a stream with effects on and a slow SDK, repeated: each ends
// cleanly, every answer is the request's own frame or the whole frame of an earlier one
// (the stream marks every band of rows of each frame with its request's number), answers
// came back blurred before the stop, and ThreadSanitizer sees no transform raced. Blur at
// levels 1 and 2, beside face beauty and framing.
TEST(StopUnderLoad, AStopMidStreamEndsCleanlyAndRacesNoTransform) {
  const StreamLoad loads[] = {{kVgaNv12, 0x1, 15, 3},
                              {kVgaYuy2, 0x1, 15, 3},
                              {kVgaNv12, 0x10021, 15, 3},
                              {kVgaYuy2, 0x121, 15, 3}};
  for (const StreamLoad& load : loads) {
    for (int run = 0; run < 4; ++run) {
      SCOPED_TRACE(testing::Message() << "format " << load.geometry.mediaFormat << ", selection "
                                      << load.selection << ", run " << run);
      const service::testing::StopOutcome outcome = StopMidStream(load);
      ASSERT_TRUE(outcome.served);
      EXPECT_EQ(outcome.stateAfterStop, 1u);
      EXPECT_EQ(outcome.exitCodeAfterStop, 0u);
      EXPECT_GT(outcome.stream.answered, 0u);
      EXPECT_EQ(outcome.stream.torn, 0u);
      EXPECT_GT(outcome.stream.processed, 0u);
    }
  }
}

}  // namespace
