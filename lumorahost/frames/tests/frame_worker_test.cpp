// The frame worker against an in-process DMFT; the test plays the processing thread where
// it must control when results are finished, a fake set-up run, a launcher that can be
// made to fail, and the clock of the repeating messages.
#include "frames/frame_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "channel/frame_channel.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/setup/setup_thread.h"
#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "os/event.h"
#include "os/thread_priority.h"

namespace frames {
namespace {

using Bytes = std::vector<uint8_t>;
using kernel::WaitResult;

// A set-up run that applies the requested selection once the test lets it.
std::atomic<int> setupRuns{0};
std::atomic<bool> setupReleased{true};
unsigned long InstantSetup(void* parameter) noexcept {
  engine::EngineState& state = static_cast<engine::SetupRun*>(parameter)->state;
  ++setupRuns;
  while (!setupReleased.load()) std::this_thread::yield();
  state.KoSDKEffectEnum.store(state.NewKoSDKEffectEnum.load());
  state.isKoSDKSetupDone.store(1);
  return 0;
}

// The clock of the worker's repeating messages, moved by hand.
std::atomic<uint64_t> messageClockMs{0};
uint64_t MessageClock() { return messageClockMs.load(); }

// The launcher as the worker sees it, or a thread that cannot be started.
class FailableStarter final : public SetupStarter {
 public:
  explicit FailableStarter(SetupLauncher& launcher) : launcher_(launcher) {}
  Outcome Start(uint32_t& error) override {
    ++attempts;
    if (const uint32_t code = failWith.load()) {
      error = code;
      return Outcome::Failed;
    }
    return launcher_.Start(error);
  }
  std::atomic<uint32_t> failWith{0};
  std::atomic<int> attempts{0};

 private:
  SetupLauncher& launcher_;
};

class FakeService final : public WorkerService {
 public:
  std::atomic<bool> exited{false};
  std::atomic<bool> exitsWrittenFirst{false};
  diagnostics::testing::RecordingEventLog* log = nullptr;
  void SignalWorkerExited() override {
    const auto entries = log->Texts();
    exitsWrittenFirst = !entries.empty() &&
                        entries.back() == L"LumoraHostService ServiceWorkerEffectsThread exists.";
    exited = true;
  }
  // The worker's priority when it said it starts.
  std::atomic<int> priorityAtStart{-100};
  void LogServiceInformation(const wchar_t* text) override {
    if (std::wstring_view(text) == L"LumoraHostService ServiceWorkerEffectsThread starts.")
      priorityAtStart = threads::CurrentThreadPriority();
    diagnostics::CurrentEventLog().WriteWide(
        L"LumoraSvc", {diagnostics::kEventInformation, 0, 0, L"LumoraSvc", text});
  }
};

const channel::FrameGeometry kVga{640, 480, 640, 1};
const channel::FrameGeometry kSmallPacked{64, 32, 128, 2};

uint32_t SizeOf(const channel::FrameGeometry& g) {
  return g.mediaFormat == 2 ? g.width * g.height * 2 : g.height * g.stride * 3 / 2;
}

class FrameWorkerTest : public ::testing::Test {
 protected:
  FrameWorkerTest() {
    service_.log = &log_;
    state_->isKoSDKSetupDone.store(1);
    EXPECT_TRUE(channel::CreateSharedMemory(state_->Channel));
    channel::CreateLocalEvents(state_->Channel);
    record_ = state_->Channel.pDMFTSharedData.load();
    start_ = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
    complete_ = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
    handedTaken_ = state_->Path.handedOver.load();
    uint32_t error = 0;
    setupRuns = 0;
    messageClockMs = 0;
    EXPECT_TRUE(worker_.Start(service_, *state_, starter_, error));
    // The worker's first entry; the channel's creation wrote one before.
    while (log_.Texts().back() != L"LumoraHostService ServiceWorkerEffectsThread starts.") {
      std::this_thread::yield();
    }
    log_.Clear();
  }
  ~FrameWorkerTest() override {
    StopWorker();
    setup_.StopAndWait();
    channel::CloseChannel(state_->Channel);
  }
  void StopWorker() {
    if (workerStopped_) return;
    workerStopped_ = true;
    worker_.RequestStop();
    state_->Channel.hEventStartProc.Set();
    worker_.Join();
  }

  // One request as a DMFT sends it; the answer's frame bytes.
  Bytes Request(uint32_t command, const channel::FrameGeometry& g, uint8_t value,
                uint8_t inner = 0xFF) {
    record_->dwWidth = g.width;
    record_->dwHeight = g.height;
    record_->dwStride = g.stride;
    record_->dwMediaFormat = g.mediaFormat;
    record_->dwCmd = command;
    const uint32_t size = SizeOf(g);
    std::memset(record_->frameData, value, size);
    std::memset(record_->frameData + 1, inner, 3);
    start_.Set();
    EXPECT_EQ(complete_.Wait(5000), WaitResult::Signaled) << "no completion";
    return Bytes(record_->frameData, record_->frameData + size);
  }
  Bytes Frame(const channel::FrameGeometry& g, uint8_t value, uint8_t inner = 0xFF) {
    Bytes bytes(SizeOf(g), value);
    std::fill_n(bytes.begin() + 1, 3, inner);
    return bytes;
  }
  // Plays the processing thread for one handed frame: waits for it, publishes a result
  // whose bytes all hold `value`, and ends the frame's set-up period.
  channel::FrameGeometry FinishHandedFrame(uint8_t value, bool valid = true) {
    EXPECT_EQ(state_->Channel.hLocalEventStartProc.Wait(5000), WaitResult::Signaled)
        << "nothing handed over";
    ++handedTaken_;
    const HandedFrame handed = state_->Path.handed;
    std::memset(state_->Path.results.WriteBuffer(), value, handed.frameSize);
    ResultTag tag;
    tag.valid = valid;
    tag.geometry = handed.geometry;
    tag.frameSize = handed.frameSize;
    state_->Path.results.Publish(tag);
    int32_t period = handed.setupPeriod;
    if (period != 0) state_->Frame.isSetupInProgress.compare_exchange_strong(period, 0);
    state_->Channel.hLocalEventCompleteProc.Set();
    return handed.geometry;
  }
  // The worker counts a frame handed over before the completion and sets the LOCAL start
  // event just after it: the count tells without a race.
  bool NothingHanded() {
    return state_->Path.handedOver.load() == handedTaken_ &&
           state_->Channel.hLocalEventStartProc.Wait(0) == WaitResult::TimedOut;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& text : log_.Texts()) texts.emplace_back(text.begin(), text.end());
    log_.Clear();
    return texts;
  }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  engine::testing::FakeMediaClock clock_;
  engine::testing::RecordingFrameDumps dumps_;
  const std::unique_ptr<HostState> state_ =
      std::make_unique<HostState>(engine::EngineServices{clock_, dumps_});
  FakeService service_;
  SetupLauncher setup_{*state_, InstantSetup};
  FailableStarter starter_{setup_};
  WorkerThread worker_{MessageClock};
  bool workerStopped_ = false;
  DMFTSharedData* record_ = nullptr;
  kernel::Event start_, complete_;
  uint64_t handedTaken_ = 0;  // frames handed over that this fixture took or expected
};

TEST_F(FrameWorkerTest, CommandsOtherThanFramesAreAnsweredWithoutTouchingTheFrame) {
  EXPECT_EQ(Request(CMD_INIT, kVga, 7), Frame(kVga, 7));
  EXPECT_EQ(Request(CMD_SETUP, kSmallPacked, 8), Frame(kSmallPacked, 8));
  EXPECT_EQ(state_->Frame.isSetupInProgress.load(), 1);
  EXPECT_EQ(Request(3, {320, 240, 320, 1}, 9), Frame({320, 240, 320, 1}, 9));
  // Every command replaced the geometry.
  EXPECT_EQ(state_->Frame.FrameWidth.load(), 320u);
  EXPECT_EQ(state_->Frame.FrameSize.load(), 320u * 240 * 3 / 2);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "Server: pDMFTSharedData->dwCmd=CMD_INIT.\n",
                "KoSDKServerImageEffectsThread, case CMD_SETUP: FrameMediaFormat=2, ww=64, hh=32, "
                "stride=128, isKoSDKSetupDone=1\n",
                "Server: Unknown cmd type, pDMFTSharedData->dwCmd=3.\n"}));
}

// A peer that sends the same command on every request: each command's message is
// written the first time, then at most once a second with the count of those left out.
TEST_F(FrameWorkerTest, ACommandSentOnEveryRequestIsWrittenAtMostOnceASecond) {
  struct Case {
    uint32_t command;
    std::string message;
  };
  const Case cases[] = {
      {CMD_INIT, "Server: pDMFTSharedData->dwCmd=CMD_INIT.\n"},
      {CMD_SETUP,
       "KoSDKServerImageEffectsThread, case CMD_SETUP: FrameMediaFormat=2, ww=64, hh=32, "
       "stride=128, isKoSDKSetupDone=1\n"},
      {7, "Server: Unknown cmd type, pDMFTSharedData->dwCmd=7.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    messageClockMs += 10000;
    for (int i = 0; i < 1000; ++i) Request(c.command, kSmallPacked, 5);
    messageClockMs += 1000;
    Request(c.command, kSmallPacked, 5);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              c.message, c.message + "(left out 999 times since it was last "
                                                     "written)\n"}));
  }
}

TEST_F(FrameWorkerTest, WithoutEffectsAFrameComesBackUnchanged) {
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 50), Frame(kVga, 50));
  EXPECT_TRUE(NothingHanded());
  EXPECT_EQ(setupRuns.load(), 0);
}

TEST_F(FrameWorkerTest, WithEffectsTheAnswerIsTheNewestResultOneFrameBehind) {
  state_->NewKoSDKEffectEnum.store(0x1);
  // The change of selection starts a set-up run; while it runs, and before any result,
  // the frame comes back as it was.
  setupReleased = false;
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 10), Frame(kVga, 10));
  for (int i = 0; i < 5000 && setupRuns.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(setupRuns.load(), 1);
  EXPECT_TRUE(NothingHanded());
  setupReleased = true;
  setup_.StopAndWait();  // the run has finished
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 11), Frame(kVga, 11));
  FinishHandedFrame(111);
  // The result of frame 11 answers frame 12, and again frame 13 while the processing
  // thread is busy with frame 12.
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 12), Frame(kVga, 111, 111));
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 13), Frame(kVga, 111, 111));
  FinishHandedFrame(112);
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 14), Frame(kVga, 112, 112));
}

TEST_F(FrameWorkerTest, EveryAnswerIsCountedByWhatItWas) {
  const WorkerCounters& counts = state_->Counters.worker;
  Request(CMD_INIT, kVga, 1);
  Request(CMD_PROCESS, kVga, 2);  // no effect: its own input
  state_->NewKoSDKEffectEnum.store(0x1);
  Request(CMD_PROCESS, kVga, 3);  // starts a set-up; its own input
  setup_.StopAndWait();
  Request(CMD_PROCESS, kVga, 4);  // handed over; its own input
  FinishHandedFrame(104);
  Request(CMD_PROCESS, kVga, 5);                // the result of 4
  Request(CMD_PROCESS, {640, 480, 640, 7}, 6);  // unknown format: refused
  record_->dwHeight = 5000;
  record_->dwMediaFormat = 2;
  record_->dwCmd = CMD_PROCESS;
  start_.Set();  // beyond the buffers: refused
  ASSERT_EQ(complete_.Wait(5000), WaitResult::Signaled);
  EXPECT_EQ(counts.requests.load(), 7u);
  EXPECT_EQ(counts.passedThrough.load(), 3u);
  EXPECT_EQ(counts.refused.load(), 2u);
  EXPECT_EQ(counts.setups.load(), 1u);
}

TEST_F(FrameWorkerTest, AfterCmdSetupTheInputComesBackUntilOneFrameIsProcessed) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  Request(CMD_PROCESS, kVga, 20);
  FinishHandedFrame(120);
  Request(CMD_SETUP, kVga, 0);
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 21), Frame(kVga, 21));
  FinishHandedFrame(121);
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 22), Frame(kVga, 121, 121));
}

// Each CMD_SETUP opens a set-up period of its own number, and a frame handed over carries
// the period in force, so the processing thread can tell a frame of the stream before a
// CMD_SETUP from one after it.
TEST_F(FrameWorkerTest, EachCmdSetupOpensAPeriodOfItsOwnThatHandedFramesCarry) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  Request(CMD_SETUP, kVga, 0);
  const int32_t first = state_->Frame.isSetupInProgress.load();
  Request(CMD_PROCESS, kVga, 20);
  Request(CMD_SETUP, kVga, 0);
  const int32_t second = state_->Frame.isSetupInProgress.load();
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  FinishHandedFrame(120);
  EXPECT_EQ(state_->Path.handed.setupPeriod, first);
  // The frame of the first period did not end the second: the next frame comes back as
  // it was, not as the result of the stream before.
  EXPECT_EQ(state_->Frame.isSetupInProgress.load(), second);
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 21), Frame(kVga, 21));
  FinishHandedFrame(121);
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 22), Frame(kVga, 121, 121));
}

TEST_F(FrameWorkerTest, AnEmptyFrameIsNotHandedOverAndAnEmptyAnswerFallsBackToTheLastInput) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 30), Frame(kVga, 30));
  FinishHandedFrame(0);  // an empty result
  // Bytes 1 to 3 zero, byte 0 set: empty, so not handed over; the empty result falls back
  // to the frame last handed over.
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 9, 0), Frame(kVga, 30));
  EXPECT_TRUE(NothingHanded());
  const auto messages = Messages();
  EXPECT_EQ(messages, (std::vector<std::string>{"Server: ==> An empty input frame, skip it...\n",
                                                "KoSDKServerImageEffectsThread ==> An empty frame "
                                                "returning! Copy original input frame...\n"}));
  // The idle token went back: the next frame is handed over.
  Request(CMD_PROCESS, kVga, 31);
  EXPECT_EQ(FinishHandedFrame(131), kVga);
}

// After a frame the SDK kept, the processing thread names the other input buffer: the
// next frame goes there, the kept one stays as it was, and an empty answer falls back to
// the frame last handed over, wherever it is.
TEST_F(FrameWorkerTest, AFrameGoesIntoTheInputBufferTheProcessingThreadNames) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  std::fill_n(state_->Buffers.InputFrameBuffer.begin(), SizeOf(kVga), 0x44);
  state_->Path.nextInput.store(1);
  Request(CMD_PROCESS, kVga, 90);
  FinishHandedFrame(0);  // an empty result
  EXPECT_EQ(state_->Path.handed.input, 1u);
  const Bytes spare(state_->Path.SpareInputBuffer.begin(),
                    state_->Path.SpareInputBuffer.begin() + SizeOf(kVga));
  EXPECT_EQ(spare, Frame(kVga, 90));
  EXPECT_TRUE(std::all_of(state_->Buffers.InputFrameBuffer.begin(),
                          state_->Buffers.InputFrameBuffer.begin() + SizeOf(kVga),
                          [](uint8_t b) { return b == 0x44; }));
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 9, 0), Frame(kVga, 90));
}

TEST_F(FrameWorkerTest, AResultOfAnotherGeometryIsNeverTheAnswer) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  Request(CMD_PROCESS, kVga, 40);
  FinishHandedFrame(140);
  const channel::FrameGeometry hd{1280, 720, 1280, 1};
  EXPECT_EQ(Request(CMD_PROCESS, hd, 41), Frame(hd, 41));
  FinishHandedFrame(141);
  // Back to the first size: the newest result is of the other one.
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 42), Frame(kVga, 42));
  // An empty request of another size than the frame last handed over keeps its bytes.
  FinishHandedFrame(142);
  EXPECT_EQ(Request(CMD_PROCESS, kSmallPacked, 0, 0), Frame(kSmallPacked, 0, 0));
}

TEST_F(FrameWorkerTest, AnUnknownFormatIsAnsweredWithItsOwnInputAndNeverHandedOver) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  const channel::FrameGeometry unknown{640, 480, 640, 7};
  EXPECT_EQ(Request(CMD_PROCESS, unknown, 60), Frame(unknown, 60));
  EXPECT_TRUE(NothingHanded());
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Unknown Media Type=7. ww=640, hh=480, stride=640\n"});
}

TEST_F(FrameWorkerTest, AFrameBeyondTheBuffersIsAnsweredUntouched) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  record_->frameData[5] = 0x77;
  record_->dwWidth = 640;
  record_->dwHeight = 480;
  record_->dwStride = 9000;
  record_->dwMediaFormat = 2;
  record_->dwCmd = CMD_PROCESS;
  start_.Set();
  ASSERT_EQ(complete_.Wait(5000), WaitResult::Signaled);
  EXPECT_EQ(record_->frameData[5], 0x77);
  EXPECT_TRUE(NothingHanded());
}

TEST_F(FrameWorkerTest, OnlyASignalledPollMeansIdle) {
  state_->NewKoSDKEffectEnum.store(0x1);
  state_->KoSDKEffectEnum.store(0x1);
  state_->Channel.hLocalEventCompleteProc = kernel::Event();  // every poll fails
  EXPECT_EQ(Request(CMD_PROCESS, kVga, 70), Frame(kVga, 70));
  EXPECT_TRUE(NothingHanded());
}

// A set-up that does not start leaves the done mark set, so the next frame tries again. A
// thread that cannot be started is reported with the system's reason, at most once a
// second; a start refused because the stop has begun is no failure and says nothing.
// Each answer holds up a camera: the worker runs above the process's other threads.
TEST_F(FrameWorkerTest, TheWorkerRunsAboveNormalPriority) {
  uint32_t error = 0;
  std::thread([&error] { error = threads::RaiseCurrentThreadPriority(); }).join();
  if (threads::PriorityRightMissing(error))
    GTEST_SKIP() << "the system refuses to raise a thread's priority here (" << error << ")";
  EXPECT_EQ(service_.priorityAtStart.load(), threads::kRaisedPriority);
}

TEST_F(FrameWorkerTest, ASetupThatDoesNotStartIsTriedAgainAndOnlyAFailureIsReported) {
  const std::string failed =
      "KoSDKServerImageEffectsThread, CreateThread of Setup_KOSDK_Effect_ThreadFunction failed "
      "with 8\n";
  struct Case {
    const char* name;
    bool stopRequested;  // else the thread cannot be started (8: not enough memory)
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"stop requested", true, {}},
      {"thread not started",
       false,
       {failed, failed + "(left out 1 times since it was last written)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stopRequested) {
      setup_.RequestStop();
      starter_.failWith = 0;
    } else {
      starter_.failWith = 8;
    }
    starter_.attempts = 0;
    // Blur asked for while no effect is in force: the SDK is set up for none.
    ASSERT_EQ(state_->KoSDKEffectEnum.load(), 0u);
    state_->NewKoSDKEffectEnum.store(0x1);
    // Two frames in the same second, then one a second later, each answered with its own
    // input and none handed over to an SDK that would only copy it.
    EXPECT_EQ(Request(CMD_PROCESS, kVga, 80), Frame(kVga, 80));
    EXPECT_EQ(Request(CMD_PROCESS, kVga, 81), Frame(kVga, 81));
    messageClockMs += 1000;
    EXPECT_EQ(Request(CMD_PROCESS, kVga, 82), Frame(kVga, 82));
    EXPECT_TRUE(NothingHanded());
    EXPECT_EQ(starter_.attempts.load(), 3);
    EXPECT_EQ(state_->isKoSDKSetupDone.load(), 1);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(setupRuns.load(), 0);
  }
}

TEST_F(FrameWorkerTest, TheStopGivesOneMoreCompletionWithoutTouchingTheRecord) {
  // A result of this geometry is there to answer with, so a worker that answered the
  // request the stop wakes it for would write that result over the frame.
  state_->NewKoSDKEffectEnum.store(0x1);
  setupReleased = true;
  Request(CMD_PROCESS, kVga, 10);
  for (int i = 0; i < 5000 && setupRuns.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  setup_.StopAndWait();
  Request(CMD_PROCESS, kVga, 11);
  FinishHandedFrame(111);
  ASSERT_EQ(Request(CMD_PROCESS, kVga, 12), Frame(kVga, 111, 111));
  FinishHandedFrame(112);
  std::memset(record_->frameData, 0x5A, SizeOf(kVga));
  StopWorker();
  // Woken in its wait, the worker signals once more. Should it find the flag before its
  // wait, it leaves with the start signal still set, which the service's stop answers.
  const bool completed = complete_.Wait(0) == WaitResult::Signaled;
  const bool startLeft = state_->Channel.hEventStartProc.Wait(0) == WaitResult::Signaled;
  EXPECT_NE(completed, startLeft);
  EXPECT_EQ(complete_.Wait(0), WaitResult::TimedOut) << "one completion at most";
  EXPECT_TRUE(service_.exited.load());
  EXPECT_TRUE(service_.exitsWrittenFirst.load());
  EXPECT_EQ(Bytes(record_->frameData, record_->frameData + SizeOf(kVga)), Frame(kVga, 0x5A, 0x5A));
  EXPECT_EQ(record_->dwCmd, static_cast<uint32_t>(CMD_PROCESS));
  EXPECT_EQ(record_->dwWidth, kVga.width);
  EXPECT_EQ(log_.Texts().back(), L"LumoraHostService ServiceWorkerEffectsThread exists.");
}

}  // namespace
}  // namespace frames
