// The effects service's start and stop, with the SDK stand-in, the in-process channel and
// a recorded system: the order of the start and its messages, the early ends and what
// they release, and stops that cannot finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "channel/frame_channel.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/monitor/selection_watcher.h"
#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "os/shared_region.h"
#include "service/effects_service.h"

namespace {

using std::chrono::milliseconds;

class FakeHostSystem final : public service::HostSystem {
 public:
  bool ExecutableFolder(char (&folder)[service::kFolderChars], uint32_t& error) override {
    std::snprintf(folder, sizeof folder, "%s", executableFolder.c_str());
    error = executableError;
    return executableError == 0;
  }
  uint32_t SetCurrentFolder(const char* folder) override {
    currentFolder = folder;
    return setFolderError;
  }
  bool LocalApplicationDataFolder(char (&folder)[service::kFolderChars]) override {
    if (appData.empty()) return false;
    std::snprintf(folder, sizeof folder, "%s", appData.c_str());
    return true;
  }
  bool FolderExists(const char* folder) override {
    checkedFolder = folder;
    return cacheExists;
  }
  void ReadConfiguration(config::EffectConfiguration&) override { ++configurationReads; }

  std::string executableFolder = "C:\\lumora\\";
  uint32_t executableError = 0;
  uint32_t setFolderError = 0;
  std::string appData = "C:\\users\\svc\\AppData\\Local";
  bool cacheExists = false;

  std::string currentFolder;
  std::string checkedFolder;
  int configurationReads = 0;
};

// A watcher whose thread is only pretended: it ends when the test says so.
class FakeSelectionWatcher final : public engine::SelectionWatcher {
 public:
  bool Start(engine::EngineState&, uint32_t& error) override {
    error = watcherError;
    watcherStarted = watcherError == 0;
    return watcherStarted;
  }
  void RequestStop() override { ++stopRequests; }
  void Wake() override { ++watcherWakes; }
  bool WaitFor(milliseconds bound) override {
    if (watcherEnds.load() || !watcherStarted) return true;
    std::this_thread::sleep_for(bound);
    return false;
  }

  std::atomic<bool> watcherEnds{true};
  uint32_t watcherError = 0;
  bool watcherStarted = false;
  int stopRequests = 0;
  int watcherWakes = 0;
};

class SampleServiceTest : public ::testing::Test {
 protected:
  // A host state as a new process has it, for the next service.
  void NewHostState() {
    state_ = std::make_unique<frames::HostState>(engine::EngineServices{clock_, dumps_});
  }

  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& text : log_.Texts()) texts.emplace_back(text.begin(), text.end());
    return texts;
  }
  // Each of `expected` begins one of the texts, in this order.
  void ExpectInOrder(const std::vector<std::string>& expected) {
    const std::vector<std::string> texts = Texts();
    size_t at = 0;
    for (const std::string& prefix : expected) {
      while (at < texts.size() && texts[at].rfind(prefix, 0) != 0) ++at;
      ASSERT_LT(at, texts.size()) << "missing, or out of order: " << prefix;
      ++at;
    }
  }
  // The worker writes its first entry from its own thread.
  void AwaitWorker() {
    for (int i = 0; i < 5000 && Count("LumoraHostService ServiceWorkerEffectsThread starts.") == 0;
         ++i) {
      std::this_thread::sleep_for(milliseconds(1));
    }
  }
  size_t Count(const std::string& prefix) {
    size_t count = 0;
    for (const std::string& text : Texts()) count += text.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  engine::testing::FakeMediaClock clock_;
  engine::testing::RecordingFrameDumps dumps_;
  std::unique_ptr<frames::HostState> state_ =
      std::make_unique<frames::HostState>(engine::EngineServices{clock_, dumps_});
  FakeHostSystem system_;
  FakeSelectionWatcher watcher_;
};

TEST_F(SampleServiceTest, StartBringsTheHostUpInOrderAndTheStopReleasesEverything) {
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_);
  service.HandleStart(0, nullptr);
  EXPECT_EQ(service.Status().dwCurrentState, 4u);
  EXPECT_EQ(service.Status().dwControlsAccepted, 5u);
  AwaitWorker();
  ExpectInOrder(
      {"LumoraSvc OnStart with isKoSDKSupportInitialized=0\n",
       "SetCurrentDirectory: C:\\lumora\\\n",
       "Set Cache Folder: C:\\users\\svc\\AppData\\Local\\Norvane\\kelpiehome\n",
       "Starting initializating KoSDK...\n", "Cache path doesn't exist. Creating cache files...\n",
       "\tLightingAdjustment isEnable=0", "Exist CreateSharedMemory function. ==> All OK.\n",
       "Setup_KOSDK_Effect_ThreadFunction, ServerStatus=1\n",
       "Lumora thread is monitoring registry change...",
       "LumoraHostService ServiceWorkerEffectsThread starts."});
  EXPECT_EQ(system_.currentFolder, "C:\\lumora\\");
  EXPECT_EQ(system_.checkedFolder, "C:\\users\\svc\\AppData\\Local\\Norvane\\kelpiehome");
  EXPECT_EQ(system_.configurationReads, 1);
  EXPECT_TRUE(watcher_.watcherStarted);
  DMFTSharedData* record = state_->Channel.pDMFTSharedData.load();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->dwServerStatus, 1u);

  // A DMFT's request is answered.
  kernel::Event start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  kernel::Event complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  record->dwCmd = CMD_INIT;
  start.Set();
  EXPECT_EQ(complete.Wait(5000), kernel::WaitResult::Signaled);

  log_.Clear();
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_EQ(service.Status().dwWin32ExitCode, 0u);
  ExpectInOrder({"LumoraSvc in OnStop", "LumoraHostService ServiceWorkerEffectsThread exists."});
  EXPECT_EQ(watcher_.watcherWakes, 1);
  EXPECT_EQ(state_->Channel.pDMFTSharedData.load(), nullptr);
  EXPECT_FALSE(state_->Channel.hEventStartProc);
  EXPECT_EQ(state_->Sdk.pKoRenderer.load(), nullptr);
  // The marker is gone: a new instance may start.
  EXPECT_FALSE(channel::CreateOneInstanceMarker().AlreadyExisted());
}

TEST_F(SampleServiceTest, FirstRunCachesAreCreatedOnlyWithoutTheCacheFolder) {
  struct Case {
    bool cacheExists;
    std::string appData;
    std::vector<std::string> expected;
  };
  const std::string on = "isEnable=1", off = "isEnable=0";
  const std::vector<std::string> disabling = {"\tSegementation " + off, "\tAutoFrame " + off,
                                              "\tFaceBeauty " + off, "\tLightingAdjustment " + off};
  std::vector<std::string> firstRun = {"Cache path doesn't exist. Creating cache files...\n",
                                       "\tSegementation " + on, "\tAutoFrame " + on,
                                       "\tFaceBeauty " + on};
  firstRun.insert(firstRun.end(), disabling.begin(), disabling.end());
  std::vector<std::string> laterRun = {"Cache path exists. Skipping create cache files.\n"};
  laterRun.insert(laterRun.end(), disabling.begin(), disabling.end());
  const Case cases[] = {
      {false, "C:\\users\\svc\\AppData\\Local", firstRun},
      {true, "C:\\users\\svc\\AppData\\Local", laterRun},
      // No application-data folder: the SDK gets no cache folder, which does not exist.
      {true, "", firstRun},
      // A path that would not fit whole is not cut into another folder's name.
      {true, "C:\\" + std::string(240, 'a'), firstRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appData.substr(0, 30) + (c.cacheExists ? " exists" : " missing"));
    log_.Clear();
    system_.cacheExists = c.cacheExists && !c.appData.empty() && c.appData.size() < 200;
    system_.appData = c.appData;
    {
      CSampleService service(L"LumoraSvc", *state_, system_, watcher_);
      service.HandleStart(0, nullptr);
      ExpectInOrder(c.expected);
      EXPECT_EQ(Count("\tSegementation " + on), c.expected == firstRun ? 1u : 0u);
      service.HandleStop();
      EXPECT_EQ(service.Status().dwCurrentState, 1u);
    }
    NewHostState();
  }
  EXPECT_EQ(Count("Cache folder C:\\aaaa"), 1u);
}

TEST_F(SampleServiceTest, AFolderThatCannotBeMadeCurrentIsReportedAndTheStartGoesOn) {
  system_.setFolderError = 5;
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_);
  service.HandleStart(0, nullptr);
  AwaitWorker();
  ExpectInOrder({"SetCurrentDirectory failed (5)\n", "SetCurrentDirectory: C:\\lumora\\\n",
                 "LumoraHostService ServiceWorkerEffectsThread starts."});
  EXPECT_EQ(service.Status().dwCurrentState, 4u);
  service.HandleStop();
}

TEST_F(SampleServiceTest, EarlyEndsFailTheStartAndReleaseWhatItCreated) {
  struct Case {
    const char* name;
    bool holdMarker;
    bool holdRegion;
    std::string message;
    bool sdkWasUp;
  };
  const Case cases[] = {
      {"another instance", true, false, "Lumora: It's already running. Exiting...\n", false},
      {"region held", false, true,
       ">>>> CreateFileMapping still returns ALREADY_EXISTS. Pleaser try to re-run Lumora later.\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    NewHostState();
    kernel::Event marker;
    if (c.holdMarker) marker = channel::CreateOneInstanceMarker();
    kernel::SharedRegion region;
    if (c.holdRegion) {
      region = kernel::SharedRegion::Create(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
    }
    CSampleService service(L"LumoraSvc", *state_, system_, watcher_);
    service.HandleStart(0, nullptr);

    EXPECT_EQ(service.Status().dwCurrentState, 1u);
    EXPECT_EQ(service.Status().dwWin32ExitCode, 183u);
    ExpectInOrder({c.message, "Service Start failed. failed w/err 0x000000b7"});
    EXPECT_EQ(Count("Lumora thread is monitoring"), 0u);
    EXPECT_EQ(Count("Starting initializating KoSDK"), c.sdkWasUp ? 1u : 0u);
    EXPECT_EQ(state_->Sdk.pKoRenderer.load(), nullptr);
    EXPECT_EQ(state_->Channel.pDMFTSharedData.load(), nullptr);
    // The other instance keeps its marker; a start that created the marker gave it up.
    EXPECT_EQ(channel::CreateOneInstanceMarker().AlreadyExisted(), c.holdMarker);
    if (c.holdMarker) {
      EXPECT_EQ(Count("LumoraSvc should be running with only one instance!"), 1u);
    }

    // A stop after it touches no record and waits for no worker.
    log_.Clear();
    service.HandleStop();
    EXPECT_EQ(service.Status().dwCurrentState, 1u);
    EXPECT_EQ(Count("LumoraSvc OnStop,"), 0u);
  }
}

TEST_F(SampleServiceTest, AStopGivesUpOnAThreadThatDoesNotEndAndALaterStopFinishes) {
  watcher_.watcherEnds = false;
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_, milliseconds(200));
  service.HandleStart(0, nullptr);
  DMFTSharedData* record = state_->Channel.pDMFTSharedData.load();
  ASSERT_NE(record, nullptr);

  log_.Clear();
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 4u);
  EXPECT_EQ(service.Status().dwCheckPoint, 0u);
  ExpectInOrder({"LumoraSvc in OnStop",
                 "LumoraSvc OnStop, MonitorRegistryKey has not ended within 200 ms: the "
                 "one-instance marker, the effects SDK and the channel stay open.\n",
                 "Service Stop failed w/err 0x000005b4"});
  EXPECT_EQ(Count("LumoraSvc OnStop, "), 1u);
  // Nothing a thread may still use is gone; the DMFT has been told to stop sending.
  EXPECT_NE(state_->Sdk.pKoRenderer.load(), nullptr);
  EXPECT_EQ(state_->Channel.pDMFTSharedData.load(), record);
  EXPECT_EQ(record->dwServerStatus, 0u);
  EXPECT_TRUE(service.ThreadsLeftRunning());

  watcher_.watcherEnds = true;
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_EQ(state_->Sdk.pKoRenderer.load(), nullptr);
  EXPECT_EQ(state_->Channel.pDMFTSharedData.load(), nullptr);
  EXPECT_FALSE(service.ThreadsLeftRunning());
}

// At a shutdown the framework reports the service stopped without its stop: the
// service's own shutdown runs the whole stop, so the DMFT is told, no thread outlives the
// service object, and the SDK and the channel are released before the report.
TEST_F(SampleServiceTest, AShutdownTellsTheDmftEndsEveryThreadAndReleasesEverything) {
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_);
  service.HandleStart(0, nullptr);
  AwaitWorker();
  const kernel::SharedRegion region =
      kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
  ASSERT_TRUE(region);
  const auto* record = static_cast<const DMFTSharedData*>(region.data());
  ASSERT_EQ(record->dwServerStatus, 1u);

  log_.Clear();
  service.HandleControl(service::kControlShutdown);
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_EQ(service.Status().dwWin32ExitCode, 0u);
  ExpectInOrder(
      {"LumoraSvc in OnShutdown", "LumoraHostService ServiceWorkerEffectsThread exists."});
  EXPECT_EQ(Count("LumoraSvc in OnStop"), 0u);
  EXPECT_EQ(record->dwServerStatus, 0u);
  EXPECT_EQ(watcher_.stopRequests, 1);
  EXPECT_EQ(state_->Sdk.pKoRenderer.load(), nullptr);
  EXPECT_EQ(state_->Channel.pDMFTSharedData.load(), nullptr);
  EXPECT_FALSE(channel::CreateOneInstanceMarker().AlreadyExisted());
  EXPECT_FALSE(service.ThreadsLeftRunning());
}

// A shutdown waits for the threads within its own, shorter bound; one that gives up is
// not reported stopped, and the process is left to the system.
TEST_F(SampleServiceTest, AShutdownGivesUpOnAThreadWithinItsOwnBound) {
  watcher_.watcherEnds = false;
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_, milliseconds(60000),
                         milliseconds(200));
  service.HandleStart(0, nullptr);

  log_.Clear();
  service.HandleControl(service::kControlShutdown);
  EXPECT_EQ(service.Status().dwCurrentState, 4u);
  ExpectInOrder({"LumoraSvc in OnShutdown",
                 "LumoraSvc OnShutdown, MonitorRegistryKey has not ended within 200 ms: the "
                 "one-instance marker, the effects SDK and the channel stay open.\n",
                 "Service Shutdown failed w/err 0x000005b4"});
  EXPECT_TRUE(service.ThreadsLeftRunning());
  EXPECT_NE(state_->Sdk.pKoRenderer.load(), nullptr);

  watcher_.watcherEnds = true;
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_FALSE(service.ThreadsLeftRunning());
}

// A DMFT that keeps sending through the stop, with blur on: every answer is whole, one
// frame's bytes and no other's (each request's frame is uniform, of a value of its own,
// and blur leaves a uniform frame as it is), either its own or an earlier request's
// result, and the stop releases the DMFT.
TEST_F(SampleServiceTest, AStopReleasesADmftThatKeepsSendingWithWholeAnswers) {
  state_->NewKoSDKEffectEnum.store(0x1);
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_);
  service.HandleStart(0, nullptr);
  // The DMFT's own view and events, which outlive the service's.
  kernel::SharedRegion region =
      kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
  ASSERT_TRUE(region);
  auto* record = static_cast<DMFTSharedData*>(region.data());
  kernel::Event start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  kernel::Event complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  const std::atomic_ref<uint32_t> status(record->dwServerStatus);
  constexpr size_t kFrameBytes = 64 * 32 * 3 / 2;

  std::atomic<int> answered{0};
  std::atomic<int> unanswered{0};
  std::atomic<int> processed{0};
  int broken = 0;
  std::thread dmft([&] {
    bool sent[256] = {};
    // Sends until the record says the service is gone, as a DMFT does. A request sent
    // just as the service stops may find the record already closed behind it; a DMFT
    // then reads the status again.
    for (int n = 0; status.load() == 1; ++n) {
      const auto value = static_cast<uint8_t>(16 + n % 200);
      sent[value] = true;
      record->dwWidth = 64;
      record->dwHeight = 32;
      record->dwStride = 64;
      record->dwMediaFormat = 1;
      record->dwCmd = CMD_PROCESS;
      std::memset(record->frameData, value, kFrameBytes);
      start.Set();
      if (complete.Wait(2000) != kernel::WaitResult::Signaled) {
        ++unanswered;
        EXPECT_EQ(status.load(), 0u) << "a request went unanswered while the service ran";
        return;
      }
      const uint8_t first = record->frameData[0];
      const bool whole =
          sent[first] && std::all_of(record->frameData, record->frameData + kFrameBytes,
                                     [first](uint8_t byte) { return byte == first; });
      if (!whole && broken++ == 0) ADD_FAILURE() << "request " << n << ": a broken answer";
      if (first != value) ++processed;
      ++answered;
    }
  });
  // The stop comes once answers have come from the SDK (a guard of a minute against a hang,
  // not a speed check: a slow build may answer many requests before the first result).
  for (int i = 0; i < 60000 && (answered.load() < 40 || processed.load() == 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  service.HandleStop();
  dmft.join();
  EXPECT_LE(unanswered.load(), 1);
  EXPECT_EQ(broken, 0);
  EXPECT_GT(processed.load(), 0) << "no answer came from the SDK";
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
}

TEST_F(SampleServiceTest, TheWorkerAnswersWhileTheEventLogHoldsItsMessages) {
  // The event log holds whoever writes the worker's CMD_INIT message until released: the
  // worker hands its messages to the service's writer and answers on.
  const std::string initText = "Server: pDMFTSharedData->dwCmd=CMD_INIT.\n";
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  log_.OnText(std::wstring(initText.begin(), initText.end()), [released] { released.wait(); });
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_);
  service.HandleStart(0, nullptr);
  AwaitWorker();
  DMFTSharedData* record = state_->Channel.pDMFTSharedData.load();
  ASSERT_NE(record, nullptr);
  kernel::Event start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  kernel::Event complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  int answered = 0;
  for (const uint32_t command : {uint32_t{CMD_INIT}, uint32_t{CMD_SETUP}, 3u}) {
    record->dwCmd = command;
    start.Set();
    if (complete.Wait(10000) == kernel::WaitResult::Signaled) ++answered;
  }
  release.set_value();
  EXPECT_EQ(answered, 3);

  // The stop writes what the worker said, all of it.
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_EQ(Count(initText), 1u);
  EXPECT_EQ(Count("KoSDKServerImageEffectsThread, case CMD_SETUP: "), 1u);
  EXPECT_EQ(Count("Server: Unknown cmd type, pDMFTSharedData->dwCmd=3.\n"), 1u);
}

// A shutdown has a short budget; the event log that holds the frame threads' messages must
// not hold the shutdown beyond it. The log is released once the shutdown has returned, or
// after 5 s by a timer, which then means the shutdown waited for it.
TEST_F(SampleServiceTest, AShutdownWritesTheFrameThreadsMessagesOnlyWithinItsBound) {
  const std::string initText = "Server: pDMFTSharedData->dwCmd=CMD_INIT.\n";
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  log_.OnText(std::wstring(initText.begin(), initText.end()), [released] { released.wait(); });
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_, milliseconds(60000),
                         milliseconds(300));
  service.HandleStart(0, nullptr);
  AwaitWorker();
  DMFTSharedData* record = state_->Channel.pDMFTSharedData.load();
  ASSERT_NE(record, nullptr);
  kernel::Event start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  kernel::Event complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  record->dwCmd = CMD_INIT;
  start.Set();
  ASSERT_EQ(complete.Wait(10000), kernel::WaitResult::Signaled);

  std::atomic<bool> shutdownReturned{false};
  std::atomic<bool> releasedByTimer{false};
  std::thread timer([&] {
    for (int i = 0; i < 500 && !shutdownReturned.load(); ++i) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    releasedByTimer = !shutdownReturned.load();
    release.set_value();
  });
  service.HandleControl(service::kControlShutdown);
  shutdownReturned = true;
  timer.join();
  EXPECT_FALSE(releasedByTimer.load()) << "the shutdown waited for the event log beyond its bound";
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
}

TEST_F(SampleServiceTest, ARequestThatCameAfterTheWorkerLeftIsAnsweredByTheStop) {
  watcher_.watcherEnds = false;
  CSampleService service(L"LumoraSvc", *state_, system_, watcher_, milliseconds(100));
  service.HandleStart(0, nullptr);
  kernel::SharedRegion region =
      kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
  ASSERT_TRUE(region);
  kernel::Event start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  kernel::Event complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  AwaitWorker();

  // The first stop ends the worker and gives up on the watcher; the channel stays open.
  service.HandleStop();
  ASSERT_EQ(service.Status().dwCurrentState, 4u);
  ASSERT_EQ(complete.Wait(0), kernel::WaitResult::Signaled) << "the worker's last completion";

  auto* record = static_cast<DMFTSharedData*>(region.data());
  std::memset(record->frameData, 0x5A, 64);
  record->dwCmd = CMD_PROCESS;
  start.Set();
  EXPECT_EQ(complete.Wait(100), kernel::WaitResult::TimedOut);

  watcher_.watcherEnds = true;
  service.HandleStop();
  EXPECT_EQ(service.Status().dwCurrentState, 1u);
  EXPECT_EQ(complete.Wait(0), kernel::WaitResult::Signaled);
  EXPECT_EQ(record->frameData[0], 0x5A);
  EXPECT_EQ(complete.Wait(0), kernel::WaitResult::TimedOut) << "one completion only";
}

}  // namespace
