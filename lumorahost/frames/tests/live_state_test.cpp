// The live state: its sequence counter against a reader on another thread, and the
// publisher's record of a host's state, its region and a name already taken.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"
#include "frames/host_state.h"
#include "frames/live_state_access.h"
#include "frames/live_state_publisher.h"
#include "os/shared_region.h"
#include "os/system_error.h"

extern "C" size_t LiveStateBytesSeenFromC(void);
extern "C" size_t LiveStateGpuNameOffsetSeenFromC(void);
extern "C" size_t LiveStateWrittenMsOffsetSeenFromC(void);

namespace frames {
namespace {

TEST(LiveStateRecord, CAndCppSeeOneLayout) {
  EXPECT_EQ(LiveStateBytesSeenFromC(), sizeof(LumoraLiveState));
  EXPECT_EQ(LiveStateGpuNameOffsetSeenFromC(), offsetof(LumoraLiveState, gpuName));
  EXPECT_EQ(LiveStateWrittenMsOffsetSeenFromC(), offsetof(LumoraLiveState, writtenMs));
}

// A record whose every word but the sequence holds `value`: a copy that mixes two
// updates has words of both.
LumoraLiveState Uniform(uint32_t value) {
  std::array<uint32_t, live_state::kWords> words;
  words.fill(value);
  LumoraLiveState record;
  std::memcpy(&record, words.data(), sizeof record);
  return record;
}

bool IsUniform(const LumoraLiveState& record) {
  std::array<uint32_t, live_state::kWords> words;
  std::memcpy(words.data(), &record, sizeof record);
  for (size_t i = 0; i < words.size(); ++i) {
    if (i != live_state::kSequenceWord && words[i] != words[0]) return false;
  }
  return true;
}

TEST(LiveStateRecord, AReaderNeverTakesAHalfWrittenRecord) {
  alignas(8) std::array<uint32_t, live_state::kWords> shared{};
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (uint32_t value = 1; value <= 200000; ++value) {
      live_state::Write(shared.data(), Uniform(value));
    }
    writing.store(false);
  });
  uint64_t reads = 0, torn = 0, failed = 0;
  uint32_t last = 0, backwards = 0;
  while (writing.load()) {
    LumoraLiveState copy;
    if (!live_state::Read(shared.data(), copy)) {
      ++failed;
      continue;
    }
    ++reads;
    if (!IsUniform(copy)) ++torn;
    if (copy.version < last) ++backwards;
    last = copy.version;
  }
  writer.join();
  EXPECT_GT(reads, 0u);
  EXPECT_EQ(torn, 0u) << "of " << reads << " reads";
  EXPECT_EQ(backwards, 0u);
  // A writer that never pauses can keep a reader from any whole copy for its 100,000
  // attempts on a loaded machine; such a read gives up, which is no fault (the service
  // writes the record at most every 200 ms). A reader that never succeeds is one.
  EXPECT_LT(failed, reads) << "of " << reads + failed << " reads";
  // Each whole update moves the sequence on by two, and it ends even.
  EXPECT_EQ(shared[live_state::kSequenceWord], 400000u);
}

TEST(LiveStateRecord, AReaderGivesUpOnARecordLeftMidWrite) {
  alignas(8) std::array<uint32_t, live_state::kWords> shared{};
  live_state::Write(shared.data(), Uniform(7));
  LumoraLiveState copy{};
  ASSERT_TRUE(live_state::Read(shared.data(), copy));
  EXPECT_TRUE(IsUniform(copy));
  EXPECT_EQ(copy.version, 7u);
  shared[live_state::kSequenceWord] += 1;  // a writer that ended in the middle
  EXPECT_FALSE(live_state::Read(shared.data(), copy));
}

std::atomic<uint64_t> fakeNowMs{0};
uint64_t FakeNow() { return fakeNowMs.load(); }

class LiveStatePublisherTest : public ::testing::Test {
 protected:
  LiveStatePublisherTest()
      : state_(std::make_unique<HostState>(engine::EngineServices{clock_, dumps_, {}})) {
    fakeNowMs = 1000;
  }

  // The record as a reader finds it under the publisher's name.
  LumoraLiveState Record() {
    const kernel::SharedRegion region =
        kernel::SharedRegion::Open(kName, LUMORA_LIVE_STATE_BYTES, kernel::RegionAccess::ReadOnly);
    LumoraLiveState copy{};
    EXPECT_TRUE(region);
    if (region) {
      EXPECT_TRUE(live_state::Read(static_cast<const uint32_t*>(region.data()), copy));
    }
    return copy;
  }
  // The first record for which `done` holds, within 5 s (then the last one).
  template <typename Condition>
  LumoraLiveState AwaitRecord(Condition done) {
    LumoraLiveState record = Record();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A region that cannot be read gives an empty record, and the test fails on it.
    while (!done(record) && record.version == LUMORA_LIVE_STATE_VERSION &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      record = Record();
    }
    return record;
  }
  // A request as the worker counts it.
  void CountRequest() {
    Bump(state_->Counters.worker.requests);
    state_->Changes.NoteRequest();
  }

  static constexpr char kName[] = "Global\\LumoraTest.LiveState";
  engine::testing::FakeMediaClock clock_;
  engine::testing::RecordingFrameDumps dumps_;
  std::unique_ptr<HostState> state_;
  LiveStatePublisher publisher_{kName, FakeNow};
};

TEST_F(LiveStatePublisherTest, TheRecordFollowsTheHostFromItsStartOn) {
  HostState& state = *state_;
  // Counts of an earlier start of the host are not this record's.
  Bump(state.Counters.worker.requests);
  Bump(state.Counters.processing.sdkFailures);
  state.Counters.processing.lastSdkError.store(-7);
  KoExpDeviceInfo device{};
  device.type = 1;
  std::memset(device.name, 'G', sizeof device.name);  // fills its field, no terminator
  state.Sdk.health.MarkReady(device);
  state.isKoSDKSetupDone.store(1);

  ASSERT_EQ(publisher_.Start(state, LUMORA_SERVICE_STARTING), 0u);
  LumoraLiveState record = Record();
  EXPECT_EQ(record.version, LUMORA_LIVE_STATE_VERSION);
  EXPECT_EQ(record.recordBytes, LUMORA_LIVE_STATE_BYTES);
  EXPECT_EQ(record.sequence % 2, 0u);
  EXPECT_EQ(record.serviceState, static_cast<uint32_t>(LUMORA_SERVICE_STARTING));
  EXPECT_EQ(record.requests, 0u);
  EXPECT_EQ(record.sdkFailures, 0u);
  EXPECT_EQ(record.lastSdkError, 0);
  EXPECT_EQ(record.dmftConnected, 0u);
  EXPECT_EQ(record.frameWidth, 0u) << "no geometry before the first request";
  EXPECT_EQ(record.gpuType, 1);
  EXPECT_EQ(std::string(record.gpuName), std::string(LUMORA_LIVE_STATE_GPU_NAME_BYTES - 1, 'G'));
  EXPECT_EQ(record.sdkHealth, static_cast<uint32_t>(LUMORA_SDK_READY));
  EXPECT_EQ(record.sdkNotReadySinceMs, 0u);
  EXPECT_EQ(record.writtenMs, fakeNowMs.load());

  state.KoSDKEffectEnum.store(0x21);
  state.NewKoSDKEffectEnum.store(0x10121);
  state.isKoSDKSetupDone.store(0);
  state.Frame.FrameWidth.store(640);
  state.Frame.FrameHeight.store(480);
  state.Frame.FrameStride.store(640);
  state.Frame.FrameMediaFormat.store(DMFT_FORMAT_YUY2);
  for (int i = 0; i < 5; ++i) CountRequest();
  for (int i = 0; i < 3; ++i) Bump(state.Counters.worker.passedThrough);
  Bump(state.Counters.worker.refused);
  Bump(state.Counters.worker.setups);
  Bump(state.Counters.processing.processed);
  Bump(state.Counters.processing.processed);
  Bump(state.Counters.processing.sdkFailures);
  state.Counters.processing.lastSdkError.store(-3);
  publisher_.SetPhase(LUMORA_SERVICE_RUNNING);
  record = AwaitRecord([](const LumoraLiveState& r) {
    return r.serviceState == LUMORA_SERVICE_RUNNING && r.requests == 5;
  });
  EXPECT_EQ(record.serviceState, static_cast<uint32_t>(LUMORA_SERVICE_RUNNING));
  EXPECT_EQ(record.selectionInForce, 0x21u);
  EXPECT_EQ(record.selectionRequested, 0x10121u);
  EXPECT_EQ(record.setupRunning, 1u);
  EXPECT_EQ(record.dmftConnected, 1u);
  EXPECT_EQ(record.frameWidth, 640u);
  EXPECT_EQ(record.frameHeight, 480u);
  EXPECT_EQ(record.frameStride, 640u);
  EXPECT_EQ(record.frameFormat, static_cast<uint32_t>(DMFT_FORMAT_YUY2));
  EXPECT_EQ(record.requests, 5u);
  EXPECT_EQ(record.passedThrough, 3u);
  EXPECT_EQ(record.refused, 1u);
  EXPECT_EQ(record.setups, 1u);
  EXPECT_EQ(record.processed, 2u);
  EXPECT_EQ(record.sdkFailures, 1u);
  EXPECT_EQ(record.lastSdkError, -3);

  // No request for longer than the bound: the DMFT has gone; its last geometry stays.
  fakeNowMs += kConnectedWithinMs;
  const uint32_t atTheBound = Record().sequence;
  EXPECT_EQ(
      AwaitRecord([&](const LumoraLiveState& r) { return r.sequence != atTheBound; }).dmftConnected,
      1u);
  fakeNowMs += 1;
  record = AwaitRecord([](const LumoraLiveState& r) { return r.dmftConnected == 0; });
  EXPECT_EQ(record.dmftConnected, 0u);
  EXPECT_EQ(record.frameWidth, 640u);

  // The SDK's health: lost, not ready with its next try, ready again after a recovery.
  state.Sdk.health.MarkLost(engine::SdkFailure::FramesFailing, -2, 5000);
  state.Sdk.health.MarkRecovering();
  state.Sdk.health.MarkNotReady(engine::SdkFailure::CreateDevice, -5, 6000, 8000);
  record =
      AwaitRecord([](const LumoraLiveState& r) { return r.sdkHealth == LUMORA_SDK_NOT_READY; });
  EXPECT_EQ(record.sdkHealth, static_cast<uint32_t>(LUMORA_SDK_NOT_READY));
  EXPECT_EQ(record.sdkFailure, static_cast<uint32_t>(LUMORA_SDK_FAILURE_CREATE_DEVICE));
  EXPECT_EQ(record.sdkFailureStatus, -5);
  EXPECT_EQ(record.sdkTries, 1u);
  EXPECT_EQ(record.sdkNotReadySinceMs, 5000u);
  EXPECT_EQ(record.sdkNextTryMs, 8000u);
  EXPECT_EQ(record.gpuType, -1) << "no GPU while it is not ready";
  state.Sdk.health.MarkReady(device);
  record = AwaitRecord([](const LumoraLiveState& r) { return r.sdkHealth == LUMORA_SDK_READY; });
  EXPECT_EQ(record.sdkHealth, static_cast<uint32_t>(LUMORA_SDK_READY));
  EXPECT_EQ(record.sdkRecoveries, 1u);
  EXPECT_EQ(record.sdkNextTryMs, 0u);
  EXPECT_EQ(record.gpuType, 1);

  publisher_.Stop();
  EXPECT_FALSE(
      kernel::SharedRegion::Open(kName, LUMORA_LIVE_STATE_BYTES, kernel::RegionAccess::ReadOnly));
}

// With no request and no change the publisher sleeps: the record is not rewritten. The
// first request after the quiet spell wakes it, the DMFT stops counting as connected two
// seconds after its last request with one more record, and then none comes; a change of
// the SDK's health is published at once.
TEST_F(LiveStatePublisherTest, AnIdlePublisherWakesOnlyForAChange) {
  const auto quiet = [this] {
    const uint32_t before = Record().sequence;
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kPublishIntervalMs));
    return Record().sequence == before;
  };
  ASSERT_EQ(publisher_.Start(*state_, LUMORA_SERVICE_RUNNING), 0u);
  EXPECT_TRUE(quiet()) << "rewritten with nothing new";

  CountRequest();
  LumoraLiveState record = AwaitRecord([](const LumoraLiveState& r) { return r.requests == 1; });
  EXPECT_EQ(record.requests, 1u);
  EXPECT_EQ(record.dmftConnected, 1u);
  fakeNowMs += kConnectedWithinMs + 1;
  record = AwaitRecord([](const LumoraLiveState& r) { return r.dmftConnected == 0; });
  EXPECT_EQ(record.dmftConnected, 0u);
  EXPECT_TRUE(quiet()) << "rewritten after the DMFT went";

  state_->Sdk.health.MarkLost(engine::SdkFailure::FrameKept, 1, fakeNowMs.load());
  record = AwaitRecord([](const LumoraLiveState& r) { return r.sdkHealth == LUMORA_SDK_LOST; });
  EXPECT_EQ(record.sdkHealth, static_cast<uint32_t>(LUMORA_SDK_LOST));
  EXPECT_TRUE(quiet());
}

TEST_F(LiveStatePublisherTest, ARegionOfTheNameIsRefusedAndLeftAsItWas) {
  kernel::SharedRegion earlier = kernel::SharedRegion::Create(kName, LUMORA_LIVE_STATE_BYTES);
  ASSERT_TRUE(earlier);
  std::memset(earlier.data(), 0x5A, LUMORA_LIVE_STATE_BYTES);

  EXPECT_EQ(publisher_.Start(*state_, LUMORA_SERVICE_STARTING), kernel::kErrorAlreadyExists);
  EXPECT_FALSE(publisher_.Publishing());
  publisher_.SetPhase(LUMORA_SERVICE_RUNNING);
  const auto* bytes = static_cast<const uint8_t*>(earlier.data());
  for (size_t i = 0; i < LUMORA_LIVE_STATE_BYTES; ++i) ASSERT_EQ(bytes[i], 0x5A) << i;

  // Once it has gone, the next start publishes.
  earlier = kernel::SharedRegion();
  EXPECT_EQ(publisher_.Start(*state_, LUMORA_SERVICE_STARTING), 0u);
  EXPECT_TRUE(publisher_.Publishing());
  EXPECT_EQ(Record().version, LUMORA_LIVE_STATE_VERSION);
}

}  // namespace
}  // namespace frames
