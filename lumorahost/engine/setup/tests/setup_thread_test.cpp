// The set-up thread on a thread of its own against the fake SDK: its steps and messages in
// order, the one reading of the requested selection, failures that do not stop it, the
// frame record's readiness, and a stop that overlaps it. No picture is read here: the
// first picture read of Debian's OpenCV registers GDAL's drivers, whose own locks are
// taken in an order that ThreadSanitizer reports; the runs that read one are in
// wallpaper_selection_test.cpp.
#include "engine/setup/setup_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "engine/setup/tests/setup_test_environment.h"

#ifdef _WIN32
#include <windows.h>
// The worker and the service's start run it through the system's thread API.
static_assert(
    std::is_convertible_v<decltype(&Setup_KOSDK_Effect_ThreadFunction), LPTHREAD_START_ROUTINE>);
#endif

namespace engine::testing {
namespace {

// One SetConfig as the tests compare it: the type and the enable byte of the payload
// (face beauty: whether id 0 carries the face count).
struct Sent {
  uint32_t type;
  int enabled;
  bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& sent, std::ostream* out) {
  *out << "{type " << sent.type << ", enabled " << sent.enabled << "}";
}

class SetupThread : public SetupTest {
 protected:
  // Runs one set-up on a thread of its own, as the frame worker does.
  void RunSetUp(uint32_t oldSelection, uint32_t newSelection) {
    KoSDKEffectEnum.store(oldSelection);
    NewKoSDKEffectEnum.store(newSelection);
    std::thread([this] { RunSetup(); }).join();
  }
  std::vector<Sent> SentConfigs() {
    std::vector<Sent> sent;
    for (const RecordedConfig& config : sdk_.configs) {
      const int enabled = config.header.type == kKoConfigFaceBeauty
                              ? int{config.faceBeautyEntries.at(0).value != 0}
                              : int{config.payload.at(0)};
      sent.push_back({config.header.type, enabled});
    }
    sdk_.configs.clear();
    return sent;
  }
};

TEST_F(SetupThread, RunsTheChangedSetUpsInOrderAndRecordsTheSelection) {
  MapRecord();
  clock_.readings = {50'000'000, 51'230'000};  // 123 ms apart
  RunSetUp(0x0, 0x10101);
  EXPECT_EQ(SentConfigs(), (std::vector<Sent>{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(KoSDKEffectEnum.load(), 0x10101u);
  EXPECT_EQ(isKoSDKSetupDone.load(), 1);
  EXPECT_EQ(Messages(),
            (Strings{"Setup_KOSDK_Effect_ThreadFunction, ServerStatus=1\n",
                     "Setup_KOSDK_Effect_ThreadFunction, >>>>>>> KoSDKEffectEnum changed. "
                     "Old=0x00000000, New=0x00010101, Diff=0x00010101\n",
                     "\tSegementation isEnable=1, bgEffectSliderValue=2, bgModeSliderValue=1, "
                     "bgBlurStrength=50\n",
                     "\tAutoFrame isEnable=1, AutoFrameType(autoframeSliderValue)=1, "
                     "autoframeScalingSliderValue=50, enable_rooms=0\n",
                     "\tFaceBeauty isEnable=1, fdfbMaxFaceCountValue=3\n",
                     "Setup_KOSDK_Effect_ThreadFunction, KoSDK setup new effect in 123 ms.\n"}));
}

TEST_F(SetupThread, AppliesTheFieldsOfTheSelectionBeforeTheSetUpsThatUseThem) {
  EffectParameters.bgBlurStrengthLevel3 = 77;
  RunSetUp(0x0, 0x39);
  ASSERT_EQ(sdk_.configs.size(), 1u);
  const auto segmentation = sdk_.configs[0].PayloadAs<KoSegmentationPayload>();
  EXPECT_EQ(segmentation.mode, 1);
  EXPECT_EQ(segmentation.effect, 2);
  EXPECT_EQ(segmentation.packedWord & 0xFFu, 77u);
  EXPECT_EQ(EffectParameters.bgBlurStrength, 77);
  sdk_.configs.clear();

  RunSetUp(0x10000, 0x50000);
  ASSERT_EQ(sdk_.configs.size(), 1u);
  EXPECT_EQ(sdk_.configs[0].faceBeautyEntries.at(2).value, config::kFaceBeautyLevel1[0]);
  EXPECT_EQ(EffectParameters.FaceBeautyCurrentSet, config::kFaceBeautyLevel1);
  const Strings messages = Messages();
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[messages.size() - 3],
            "SetFaceBeautyStrength, going to set face beauty strength 1.\n");
  EXPECT_EQ(messages[messages.size() - 2], "\tFaceBeauty isEnable=1, fdfbMaxFaceCountValue=3\n");
}

TEST_F(SetupThread, SelectionsWithoutSdkWorkOnlyRecordTheSelection) {
  RunSetUp(0x0, 0x80);
  EXPECT_EQ(SentConfigs(), std::vector<Sent>{});
  EXPECT_EQ(KoSDKEffectEnum.load(), 0x80u);

  RunSetUp(0x0, 0x1000000);
  EXPECT_EQ(SentConfigs(), std::vector<Sent>{});
  EXPECT_EQ(KoSDKEffectEnum.load(), 0x1000000u);
  const Strings messages = Messages();
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[3],
            "Setup_KOSDK_Effect_ThreadFunction, LightingAdjustment feature is not added. Not "
            "supposed to see this.\n");
}

TEST_F(SetupThread, FailedSetUpsDoNotStopTheRunNorTheRecord) {
  sdk_.statuses["SetConfig"] = -2;
  RunSetUp(0x0, 0x10101);
  EXPECT_EQ(SentConfigs(), (std::vector<Sent>{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(KoSDKEffectEnum.load(), 0x10101u);
  EXPECT_EQ(isKoSDKSetupDone.load(), 1);
}

TEST_F(SetupThread, WorksFromOneReadingOfTheRequestedSelection) {
  // Another thread requests 0x101 while the run configures segmentation for 0x1; the run
  // records 0x1, so 0x101 is a new difference for the worker's next comparison.
  std::promise<void> inSetConfig;
  std::promise<void> requested;
  std::thread monitor([&] {
    inSetConfig.get_future().wait();
    NewKoSDKEffectEnum.store(0x101);
    requested.set_value();
  });
  std::atomic<int32_t> doneDuringRun{-1};
  std::future<void> requestMade = requested.get_future();
  sdk_.onSetConfig = [&](const KoExpVimaConfig&) {
    doneDuringRun.store(isKoSDKSetupDone.load());
    inSetConfig.set_value();
    requestMade.wait();
  };
  isKoSDKSetupDone.store(1);
  RunSetUp(0x0, 0x1);
  monitor.join();
  EXPECT_EQ(doneDuringRun.load(), 0);
  EXPECT_EQ(SentConfigs(), (std::vector<Sent>{{1, 1}}));
  EXPECT_EQ(KoSDKEffectEnum.load(), 0x1u);
  EXPECT_EQ(NewKoSDKEffectEnum.load(), 0x101u);
  EXPECT_EQ(isKoSDKSetupDone.load(), 1);
}

TEST_F(SetupThread, MarksTheRecordReadyOnlyWhileItIsMappedAndNoStopHasBegun) {
  const std::string ready = "Setup_KOSDK_Effect_ThreadFunction, ServerStatus=1\n";
  struct Case {
    const char* what;
    bool mapped;
    bool stopping;
    uint32_t status;  // dwServerStatus afterwards
  };
  for (const Case& c : {Case{"mapped", true, false, 1}, Case{"stopping", true, true, 0},
                        Case{"not mapped", false, false, 0}}) {
    SCOPED_TRACE(c.what);
    state_->Channel.pDMFTSharedData.store(nullptr);
    DMFTSharedData* record = c.mapped ? &MapRecord() : nullptr;
    setupStop_.store(c.stopping ? 1 : 0);
    RunSetUp(0x0, 0x0);
    const Strings messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front() == ready, c.status == 1);
    if (record != nullptr) {
      EXPECT_EQ(record->dwServerStatus, c.status);
    }
    EXPECT_EQ(isKoSDKSetupDone.load(), 1);
  }
}

// The service's stop raises the run's stop signal and then writes 0. A stop that comes
// after the run found no stop and before it wrote 1 must still leave the record not
// ready: the run checks again after its write.
TEST_F(SetupThread, AStopBetweenTheCheckAndTheMarkLeavesTheRecordNotReady) {
  DMFTSharedData& record = MapRecord();
  const std::atomic_ref<uint32_t> serverStatus(record.dwServerStatus);
  setupStop_.store(0);
  serverStatus.store(0);
  SetupRun run{*state_, setupStop_, [&] {
                 setupStop_.store(1);
                 serverStatus.store(0);
               }};
  Setup_KOSDK_Effect_ThreadFunction(&run);
  EXPECT_EQ(serverStatus.load(), 0u);
}

// The SDK is configured only while the run holds the processing thread's idle token, so
// never beside a transform: a transform in progress is waited for, one that outlasts the
// bound is not, a stop that comes while the run waits configures nothing, and before the
// processing thread exists (the service's start) there is nothing to wait for.
TEST_F(SetupThread, ConfiguresTheSdkOnlyBetweenTransforms) {
  const std::string lost =
      "Setup_KOSDK_Effect_ThreadFunction, the frame transform has not ended within 50 ms: KoSDK "
      "is taken as lost.\n";
  const std::string stops =
      "Setup_KOSDK_Effect_ThreadFunction, the service stops: the new selection is not set up.\n";
  enum class Transform { None, EndsSoon, NeverEnds };
  struct Case {
    const char* what;
    bool tokenExists;
    Transform transform;
    int stopAfterMs;  // 0: no stop
    bool configured;
    const std::string* message;  // written besides the usual ones, if any
  };
  // A transform that does not end is a frame the SDK keeps: the SDK is taken as lost and
  // never configured beside it (the recovery then waits for the token, until the stop).
  const Case cases[] = {
      {"no transform", true, Transform::None, 0, true, nullptr},
      {"a transform in progress", true, Transform::EndsSoon, 0, true, nullptr},
      {"a transform that does not end", true, Transform::NeverEnds, 200, false, &lost},
      {"a stop while waiting", true, Transform::NeverEnds, 30, false, &stops},
      {"no processing thread yet", false, Transform::None, 0, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Sdk.health.Ready()) Sdk.health.MarkReady(Device(0, "Fake iGPU"));
    kernel::Event& token = state_->Channel.hLocalEventCompleteProc;
    token = c.tokenExists ? kernel::Event::CreateUnnamed(kernel::EventReset::Auto, true)
                          : kernel::Event();
    setupStop_.store(0);
    std::atomic<bool> transformRunning{false};
    int configsBeside = 0, configsWithTokenFree = 0;
    sdk_.onSetConfig = [&](const KoExpVimaConfig&) {
      if (transformRunning.load()) ++configsBeside;
      if (token && token.Wait(0) == kernel::WaitResult::Signaled) {
        ++configsWithTokenFree;
        token.Set();
      }
    };
    if (c.transform != Transform::None) {
      ASSERT_EQ(token.Wait(0), kernel::WaitResult::Signaled);  // the transform holds it
      transformRunning.store(true);
    }
    std::thread other([&] {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(c.stopAfterMs != 0 ? c.stopAfterMs : 30));
      if (c.stopAfterMs != 0) setupStop_.store(1);
      if (c.transform == Transform::EndsSoon) {
        transformRunning.store(false);
        token.Set();
      }
    });
    KoSDKEffectEnum.store(0x0);
    NewKoSDKEffectEnum.store(0x1);
    SetupRun run{*state_, setupStop_};
    run.transformWaitBound = std::chrono::milliseconds(50);
    std::thread([&] { Setup_KOSDK_Effect_ThreadFunction(&run); }).join();
    other.join();

    EXPECT_EQ(SentConfigs().size(), c.configured ? 1u : 0u);
    EXPECT_EQ(configsWithTokenFree, 0) << "configured while the token was free";
    if (c.transform == Transform::EndsSoon) {
      EXPECT_EQ(configsBeside, 0);
    }
    EXPECT_EQ(KoSDKEffectEnum.load(), c.configured ? 0x1u : 0x0u);
    EXPECT_EQ(isKoSDKSetupDone.load(), 1);
    EXPECT_EQ(Sdk.health.Ready(), c.transform != Transform::NeverEnds || c.stopAfterMs < 50);
    const Strings messages = Messages();
    if (c.message != nullptr) {
      EXPECT_EQ(std::count(messages.begin(), messages.end(), *c.message), 1);
    }
    // The run gives the token back; a transform that never ended still holds it.
    if (c.tokenExists) {
      EXPECT_EQ(token.Wait(0), c.transform == Transform::NeverEnds ? kernel::WaitResult::TimedOut
                                                                   : kernel::WaitResult::Signaled);
    }
  }
}

}  // namespace
}  // namespace engine::testing
