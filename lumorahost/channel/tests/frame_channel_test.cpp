// Creation of the frame exchange channel: the record, the events, the re-create path
// when the region exists, stale signals, the LOCAL pair and the one-instance marker.
#include "channel/frame_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "os/system_error.h"

namespace channel {
namespace {

using kernel::Event;
using kernel::EventReset;
using kernel::SharedRegion;
using kernel::WaitResult;

class FrameChannelTest : public ::testing::Test {
 protected:
  ~FrameChannelTest() override { CloseChannel(channel_); }
  std::vector<std::wstring> Messages() { return log_.Texts(); }
  diagnostics::testing::DiagnosticModeScope mode_{1};

  diagnostics::testing::RecordingEventLog log_;
  FrameChannel channel_;
  std::vector<uint32_t> waits_;
};

const wchar_t kAllOk[] = L"Exist CreateSharedMemory function. ==> All OK.\n";
const wchar_t kRecreate[] = L">>>> CreateFileMapping returns ALREADY_EXISTS. Re-create it...\n";
const wchar_t kStillExists[] =
    L">>>> CreateFileMapping still returns ALREADY_EXISTS. Pleaser try to re-run Lumora later.\n";

TEST_F(FrameChannelTest, ANewRecordIsZeroExceptTheInitCommandAndItsEventsAreClear) {
  ASSERT_TRUE(CreateSharedMemory(channel_, [this](uint32_t ms) { waits_.push_back(ms); }));
  EXPECT_TRUE(waits_.empty());
  DMFTSharedData* record = channel_.pDMFTSharedData.load();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record, channel_.hSharedMemory.data());
  EXPECT_EQ(channel_.hSharedMemory.size(), 4147224u);
  EXPECT_EQ(record->dwCmd, static_cast<uint32_t>(CMD_INIT));
  record->dwCmd = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(DMFTSharedData), [](uint8_t b) { return b == 0; }));

  ASSERT_TRUE(channel_.hEventStartProc && channel_.hEventCompleteProc);
  EXPECT_EQ(channel_.hEventStartProc.Wait(0), WaitResult::TimedOut);
  EXPECT_EQ(channel_.hEventCompleteProc.Wait(0), WaitResult::TimedOut);
  EXPECT_EQ(Messages(), std::vector<std::wstring>{kAllOk});

  // A DMFT reaches all three by name.
  EXPECT_TRUE(SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, sizeof(DMFTSharedData)));
  Event start = Event::Open(DMFT_EVENT_START_PROCESS);
  ASSERT_TRUE(start && Event::Open(DMFT_EVENT_COMPLETE_PROCESS));
  start.Set();
  EXPECT_EQ(channel_.hEventStartProc.Wait(0), WaitResult::Signaled);
  EXPECT_EQ(channel_.hEventStartProc.Wait(0), WaitResult::TimedOut);  // automatic reset
}

// The dwServerStatus word of a region that a DMFT holds.
uint32_t& ServerStatusOf(const SharedRegion& region) {
  return static_cast<DMFTSharedData*>(region.data())->dwServerStatus;
}

// A region held by a DMFT whose service ended without its stop: dwServerStatus still 1.
SharedRegion HeldRegion() {
  SharedRegion holder = SharedRegion::Create(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
  if (holder) {
    ServerStatusOf(holder) = 1;
    static_cast<uint8_t*>(holder.data())[100] = 0x5A;
  }
  return holder;
}

TEST_F(FrameChannelTest, ARegionStillHeldAfterTheWaitLeavesTheServiceWithoutAChannel) {
  SharedRegion holder = HeldRegion();
  ASSERT_TRUE(holder);

  uint32_t error = 0;
  EXPECT_FALSE(CreateSharedMemory(
      channel_, [this](uint32_t ms) { waits_.push_back(ms); }, &error));
  EXPECT_EQ(error, kernel::kErrorAlreadyExists);
  EXPECT_EQ(waits_, std::vector<uint32_t>{3000});
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{kRecreate, kStillExists}));
  EXPECT_EQ(channel_.pDMFTSharedData.load(), nullptr);
  EXPECT_FALSE(channel_.hSharedMemory);
  EXPECT_FALSE(channel_.hEventStartProc);
  EXPECT_FALSE(channel_.hEventCompleteProc);
  // The holder was told that its service is gone, and nothing else of its region changed.
  EXPECT_EQ(ServerStatusOf(holder), 0u);
  EXPECT_EQ(static_cast<uint8_t*>(holder.data())[100], 0x5A);
}

// A DMFT that follows the channel's protocol lets the region go once it reads
// dwServerStatus 0, as the start writes it before its wait: the start then creates the
// channel afresh, as after a crash of the service that left the DMFT streaming.
TEST_F(FrameChannelTest, ADmftThatReadsTheServiceGoneLetsGoDuringTheWaitAndTheRegionIsNew) {
  SharedRegion holder = HeldRegion();
  ASSERT_TRUE(holder);

  ASSERT_TRUE(CreateSharedMemory(channel_, [&](uint32_t ms) {
    waits_.push_back(ms);
    if (ServerStatusOf(holder) == 0) holder = SharedRegion();
  }));
  EXPECT_FALSE(holder);
  EXPECT_EQ(waits_, std::vector<uint32_t>{3000});
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{kRecreate, kAllOk}));
  DMFTSharedData* record = channel_.pDMFTSharedData.load();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->frameData[100 - 24], 0);
  EXPECT_EQ(record->dwCmd, static_cast<uint32_t>(CMD_INIT));
}

// A region of that name too small for the header (not a DMFT's) is not written to.
TEST_F(FrameChannelTest, AHeldRegionTooSmallForTheHeaderIsLeftAlone) {
  SharedRegion squatter = SharedRegion::Create(DMFT_SHARED_MEMORY_NAME, 8);
  ASSERT_TRUE(squatter);
  std::fill_n(static_cast<uint8_t*>(squatter.data()), 8, uint8_t{0xA5});

  EXPECT_FALSE(CreateSharedMemory(channel_, [this](uint32_t ms) { waits_.push_back(ms); }));
  EXPECT_EQ(waits_, std::vector<uint32_t>{3000});
  const auto* bytes = static_cast<const uint8_t*>(squatter.data());
  EXPECT_TRUE(std::all_of(bytes, bytes + 8, [](uint8_t b) { return b == 0xA5; }));
}

TEST_F(FrameChannelTest, ChannelEventsKeptByADmftLoseTheirStaleSignals) {
  Event keptStart = Event::Create(DMFT_EVENT_START_PROCESS, EventReset::Auto);
  Event keptComplete = Event::Create(DMFT_EVENT_COMPLETE_PROCESS, EventReset::Auto);
  keptStart.Set();
  keptComplete.Set();
  ASSERT_TRUE(CreateSharedMemory(channel_));
  EXPECT_EQ(channel_.hEventStartProc.Wait(0), WaitResult::TimedOut);
  EXPECT_EQ(channel_.hEventCompleteProc.Wait(0), WaitResult::TimedOut);
  // Still the DMFT's events: its next request gets through.
  keptStart.Set();
  EXPECT_EQ(channel_.hEventStartProc.Wait(0), WaitResult::Signaled);
}

TEST_F(FrameChannelTest, TheLocalPairStartsIdle) {
  EXPECT_EQ(CreateLocalEvents(channel_), 0u);
  ASSERT_TRUE(channel_.hLocalEventStartProc && channel_.hLocalEventCompleteProc);
  EXPECT_EQ(channel_.hLocalEventStartProc.Wait(0), WaitResult::TimedOut);
  EXPECT_EQ(channel_.hLocalEventCompleteProc.Wait(0), WaitResult::Signaled);
  EXPECT_EQ(channel_.hLocalEventCompleteProc.Wait(0), WaitResult::TimedOut);
  EXPECT_TRUE(Messages().empty());
}

// The LOCAL pair has no name: nobody outside the service can open it to set the idle
// signal, and an event that another party made under the names it once had neither
// stops the pair from being made nor reaches it.
TEST_F(FrameChannelTest, TheLocalPairHasNoNameAnotherPartyCanReach) {
  const char* const formerNames[] = {"Global\\KVR_DMFT_LOCAL_EventStartProcess",
                                     "Global\\KVR_DMFT_LOCAL_EventCompleteProcess"};
  std::vector<Event> squatters;
  for (const char* name : formerNames) squatters.push_back(Event::Create(name, EventReset::Auto));
  ASSERT_EQ(CreateLocalEvents(channel_), 0u);
  for (const Event& squatter : squatters) {
    EXPECT_FALSE(squatter.AlreadyExisted());
    squatter.Set();
  }
  EXPECT_EQ(channel_.hLocalEventStartProc.Wait(0), WaitResult::TimedOut);
  EXPECT_EQ(channel_.hLocalEventCompleteProc.Wait(0), WaitResult::Signaled);
  EXPECT_EQ(channel_.hLocalEventCompleteProc.Wait(0), WaitResult::TimedOut);
  squatters.clear();
  for (const char* name : formerNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Event::Open(name).Error(), kernel::kErrorFileNotFound);
  }
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace channel
