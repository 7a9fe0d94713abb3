// dmft-sim's run against a scripted service in the same process: answers judged and
// counted, missing and extra completions, and a service that stops and comes back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "channel/dmft_channel.h"
#include "session.h"

namespace {

using dmft_sim::Geometry;

// A service that answers at once, one frame behind: the frame before, with its luma
// darkened outside the stamp corners, when it had the same geometry; else the input. It
// keeps the peer's time too, which its waits move on.
class ScriptedService final : public dmft_sim::ChannelPeer, public dmft_sim::PeerClock {
 public:
  ScriptedService() : memory_(DMFT_SHARED_MEMORY_BYTES) {}

  bool Open() override {
    ++opens;
    if (opens <= unavailableOpens) return false;
    // A service that went away is back once it can be opened again.
    Record()->dwServerStatus = 1;
    return true;
  }
  void Close() override {}
  DMFTSharedData* Record() override { return reinterpret_cast<DMFTSharedData*>(memory_.data()); }
  bool TakePendingCompletion() override {
    const bool pending = completion_ || extraCompletionBefore == requests;
    completion_ = false;
    return pending;
  }
  void SignalStart() override {
    ++requests;
    DMFTSharedData* record = Record();
    if (record->dwCmd == CMD_INIT) ++inits;
    if (requests == stopAtRequest) {
      record->dwServerStatus = 0;
      unavailableOpens = opens + 3;
      return;
    }
    if (requests == silentRequest) return;
    if (record->dwCmd == CMD_PROCESS) Answer(*record);
    completion_ = true;
  }
  bool WaitForCompletion(uint32_t timeoutMs) override {
    if (!completion_) {
      now_ += uint64_t{timeoutMs} * 1000;
      return false;
    }
    completion_ = false;
    now_ += 300;
    return true;
  }
  void SleepMs(uint32_t milliseconds) override { now_ += uint64_t{milliseconds} * 1000; }
  uint64_t NowMicroseconds() override { return now_; }

  void Ready() { Record()->dwServerStatus = 1; }

  static constexpr uint64_t kNever = ~uint64_t{0};
  int opens = 0, unavailableOpens = 0, inits = 0;
  uint64_t requests = 0, stopAtRequest = kNever, silentRequest = kNever,
           extraCompletionBefore = kNever, tearAtRequest = kNever;

 private:
  void Answer(DMFTSharedData& record) {
    const Geometry g{record.dwWidth, record.dwHeight, record.dwStride, record.dwMediaFormat};
    const uint64_t bytes = dmft_sim::FrameBytes(g);
    std::vector<uint8_t> input(record.frameData, record.frameData + bytes);
    if (previousGeometry_ == g) {
      if (requests == tearAtRequest) {
        std::memcpy(record.frameData, previous_.data(), bytes / 2);
      } else {
        std::memcpy(record.frameData, previous_.data(), bytes);
      }
    }
    // The next answer: this frame with its middle rows darkened.
    for (uint64_t i = bytes / 4; i < bytes / 2; ++i) input[i] = static_cast<uint8_t>(input[i] / 2);
    previous_ = std::move(input);
    previousGeometry_ = g;
  }

  std::vector<uint8_t> memory_;
  std::vector<uint8_t> previous_;
  Geometry previousGeometry_{};
  bool completion_ = false;
  uint64_t now_ = 0;
};

dmft_sim::SessionSettings Settings(uint64_t frames) {
  dmft_sim::SessionSettings settings;
  settings.phases.push_back({{320, 240, 320, 1}, frames, 30, false});
  settings.phases.push_back({{160, 120, 320, 2}, frames, 30, true});
  settings.serviceWaitMs = 5000;
  return settings;
}

void Grey(uint8_t* frame, const Geometry& g, uint64_t index) {
  std::memset(frame, static_cast<int>(40 + index % 100), dmft_sim::FrameBytes(g));
}

struct RunResult {
  bool ran;
  dmft_sim::RunTally tally;
  std::vector<std::string> lines;
};

RunResult RunAgainst(ScriptedService& service, uint64_t frames) {
  std::vector<std::string> lines;
  dmft_sim::Session session(service, service, Settings(frames), Grey,
                            [&lines](const std::string& line) { lines.push_back(line); });
  const bool ran = session.Run();
  return {ran, session.Tally(), lines};
}

TEST(Session, EveryAnswerIsJudgedAndCounted) {
  ScriptedService service;
  service.Ready();
  const RunResult run = RunAgainst(service, 20);
  ASSERT_TRUE(run.ran);
  // INIT and SETUP, then the frames; a SETUP before the second phase. Each phase's first
  // frame passes through and the rest come back processed, one behind.
  EXPECT_EQ(run.tally.Requests(), 43u);
  EXPECT_EQ(run.tally.PassedThrough(), 2u);
  EXPECT_EQ(run.tally.Processed(), 38u);
  EXPECT_EQ(run.tally.Failures(), 0u);
  EXPECT_EQ(service.inits, 1);
}

TEST(Session, TornAnswersAndMissingOrExtraCompletionsAreFailures) {
  ScriptedService service;
  service.Ready();
  service.tearAtRequest = 5;
  service.silentRequest = 8;
  service.extraCompletionBefore = 12;
  const RunResult run = RunAgainst(service, 10);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.tally.Torn(), 1u);
  EXPECT_EQ(run.tally.Missing(), 1u);
  EXPECT_EQ(run.tally.Extra(), 1u);
  EXPECT_EQ(run.tally.Failures(), 3u);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"dmft-sim: connected to the service",
                                                 "dmft-sim: no answer within 2000 ms"}));
}

TEST(Session, AServiceThatStopsIsFollowedUntilItIsBack) {
  ScriptedService service;
  service.Ready();
  service.stopAtRequest = 6;
  const RunResult run = RunAgainst(service, 10);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.tally.Restarts(), 1u);
  EXPECT_EQ(run.tally.Failures(), 0u);  // the request at the stop went unanswered, as allowed
  EXPECT_EQ(service.inits, 2);
  EXPECT_EQ(run.lines[1], "dmft-sim: the service stopped; waiting for it to come back");
  EXPECT_EQ(run.lines[2], "dmft-sim: connected to the service");
}

TEST(Session, NoServiceEndsTheRunAfterTheWait) {
  ScriptedService service;
  service.unavailableOpens = 1000000;
  const RunResult run = RunAgainst(service, 10);
  EXPECT_FALSE(run.ran);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"dmft-sim: no service was ready within 5000 ms"}));
  EXPECT_EQ(run.tally.Requests(), 0u);
}

}  // namespace
