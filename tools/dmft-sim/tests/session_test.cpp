// dmft-sim's run against a scripted service in the same process: answers judged and
// counted, missing and extra completions, and a service that stops and comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "channel/dmft_channel.h"
#include "session.h"

namespace {

using dmft_sim::Geometry;

// What the scripted service does wrong, at `faultAtRequest` (and, frozen, after it).
enum class Fault {
  None,
  TearsTheFirstHalf,       // the first half of the frame still the request's input
  TearsMiddleRows,         // three middle luma rows the request's input
  TakesTheInputsChroma,    // the chroma plane the request's input
  AnswersOtherGeometry,    // the result kept for the other phase's geometry
  Freezes,                 // the result it holds then, for every frame after
  KeepsResultsAcrossInit,  // a result of the connection before, after CMD_INIT
};

// A service that answers at once, one frame behind: the frame before, darkened outside
// the stamp corners and edges, when it had the same geometry; else the input. CMD_INIT
// forgets the results. It keeps the peer's time too, which its waits move on.
class ScriptedService final : public dmft_sim::ChannelPeer, public dmft_sim::PeerClock {
 public:
  ScriptedService() : memory_(DMFT_SHARED_MEMORY_BYTES) {}

  bool Open() override {
    ++opens;
    if (opens <= unavailableOpens) return false;
    if (neverReady) {
      Record()->dwServerStatus = 0;
      return true;
    }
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
    const Geometry g{record->dwWidth, record->dwHeight, record->dwStride, record->dwMediaFormat};
    if (record->dwCmd == CMD_INIT) {
      ++inits;
      if (fault != Fault::KeepsResultsAcrossInit) results_.clear();
    }
    if (record->dwCmd == CMD_SETUP) setups.push_back(g);
    if (std::find(stopAtRequests.begin(), stopAtRequests.end(), requests) != stopAtRequests.end()) {
      record->dwServerStatus = 0;
      unavailableOpens = opens + 3;
      return;
    }
    if (requests == silentRequest) return;
    if (record->dwCmd == CMD_PROCESS) Answer(*record, g);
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
  std::string OpenFailure() const override { return openFailure; }
  void SleepMs(uint32_t milliseconds) override { now_ += uint64_t{milliseconds} * 1000; }
  uint64_t NowMicroseconds() override { return now_; }

  void Ready() { Record()->dwServerStatus = 1; }

  static constexpr uint64_t kNever = ~uint64_t{0};
  int opens = 0, unavailableOpens = 0, inits = 0;
  uint64_t requests = 0, silentRequest = kNever, extraCompletionBefore = kNever,
           faultAtRequest = kNever;
  std::vector<uint64_t> stopAtRequests;
  Fault fault = Fault::None;
  std::string openFailure;  // why an Open fails, as the named channel says it
  bool neverReady = false;  // the channel opens, but dwServerStatus stays 0
  std::vector<Geometry> setups;

 private:
  struct Result {
    Geometry geometry;
    std::vector<uint8_t> frame;
  };

  void Answer(DMFTSharedData& record, const Geometry& g) {
    const uint64_t bytes = dmft_sim::FrameBytes(g);
    const std::vector<uint8_t> input(record.frameData, record.frameData + bytes);
    const bool faulty = requests == faultAtRequest;
    const auto held = std::find_if(results_.begin(), results_.end(),
                                   [&g](const Result& r) { return r.geometry == g; });
    const auto other = std::find_if(results_.begin(), results_.end(),
                                    [&g](const Result& r) { return !(r.geometry == g); });
    if (faulty && fault == Fault::AnswersOtherGeometry && other != results_.end()) {
      std::copy_n(other->frame.begin(), std::min<uint64_t>(bytes, other->frame.size()),
                  record.frameData);
    } else if (held != results_.end() && held == Newest()) {
      std::copy(held->frame.begin(), held->frame.end(), record.frameData);
      const uint64_t luma = uint64_t{g.height} * g.stride;
      if (faulty && fault == Fault::TearsTheFirstHalf) {
        std::copy_n(input.begin(), bytes / 2, record.frameData);
      } else if (faulty && fault == Fault::TearsMiddleRows) {
        const uint64_t middle = uint64_t{g.height / 2 - 1} * g.stride;
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(middle), 3 * g.stride,
                    record.frameData + middle);
      } else if (faulty && fault == Fault::TakesTheInputsChroma) {
        std::copy(input.begin() + static_cast<std::ptrdiff_t>(luma), input.end(),
                  record.frameData + luma);
      }
    }
    if (fault == Fault::Freezes && requests > faultAtRequest) return;
    // The next answer: this frame darkened outside the stamp's corners and edges.
    std::vector<uint8_t> next = input;
    Darken(next, g);
    if (held != results_.end()) results_.erase(held);
    results_.push_back({g, std::move(next)});
  }

  std::vector<Result>::iterator Newest() { return results_.end() - 1; }

  static void Darken(std::vector<uint8_t>& frame, const Geometry& g) {
    const uint32_t step = g.format == 2 ? 2 : 1;
    const uint32_t pitch = g.format == 2 ? g.width * 2 : g.stride;
    const uint32_t edge = dmft_sim::kStampEdge * step;
    const uint32_t rowEnd = g.width * step - edge;
    const auto halve = [&](uint64_t row) {
      for (uint32_t x = edge; x < rowEnd; ++x) frame[row * pitch + x] /= 2;
    };
    for (uint32_t y = dmft_sim::kStampBlock; y < g.height - dmft_sim::kStampBlock; ++y) halve(y);
    if (g.format != 2) {
      for (uint32_t y = 0; y < g.height / 2; ++y) halve(g.height + y);
    }
  }

  std::vector<uint8_t> memory_;
  std::vector<Result> results_;  // the newest last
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

// With a bound above the answer time-out: a missed answer makes no stale result.
RunResult RunAgainst(ScriptedService& service, uint64_t frames, uint32_t maxAnswerAgeMs = 3000,
                     bool stamped = true) {
  std::vector<std::string> lines;
  dmft_sim::SessionSettings settings = Settings(frames);
  settings.maxAnswerAgeMs = maxAnswerAgeMs;
  settings.stamped = stamped;
  dmft_sim::Session session(service, service, settings, Grey,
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

TEST(Session, ARaisedStopEndsTheRunBeforeItsNextFrame) {
  ScriptedService service;
  service.Ready();
  std::atomic<bool> stop{false};
  dmft_sim::SessionSettings settings = Settings(1000);
  settings.stop = &stop;
  dmft_sim::Session session(
      service, service, settings,
      [&stop](uint8_t* frame, const Geometry& g, uint64_t index) {
        Grey(frame, g, index);
        if (index == 5) stop.store(true);
      },
      [](const std::string&) {});
  EXPECT_TRUE(session.Run());
  // INIT and SETUP, then frames 0 to 5.
  EXPECT_EQ(session.Tally().Requests(), 8u);
  EXPECT_EQ(session.Tally().Failures(), 0u);
}

TEST(Session, TornAnswersAndMissingOrExtraCompletionsAreFailures) {
  ScriptedService service;
  service.Ready();
  service.fault = Fault::TearsTheFirstHalf;
  service.faultAtRequest = 5;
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
  service.stopAtRequests = {6};
  const RunResult run = RunAgainst(service, 10);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.tally.Restarts(), 1u);
  EXPECT_EQ(run.tally.Failures(), 0u);  // the request at the stop went unanswered, as allowed
  EXPECT_EQ(service.inits, 2);
  EXPECT_EQ(run.lines[1], "dmft-sim: the service stopped; waiting for it to come back");
  EXPECT_EQ(run.lines[2], "dmft-sim: connected to the service");
}

TEST(Session, AnswersTornOrOfAnotherFrameAnywhereAreFailures) {
  // Request 5 is a frame of the first phase (NV12 320x240), 15 one of the second (YUY2
  // 160x120) after the first phase's results.
  struct Case {
    Fault fault;
    uint64_t atRequest;
    uint64_t (dmft_sim::RunTally::*count)() const;
  };
  for (const Case c : {Case{Fault::TearsMiddleRows, 5, &dmft_sim::RunTally::Torn},
                       Case{Fault::TearsMiddleRows, 16, &dmft_sim::RunTally::Torn},
                       Case{Fault::TakesTheInputsChroma, 5, &dmft_sim::RunTally::Torn},
                       Case{Fault::AnswersOtherGeometry, 15, &dmft_sim::RunTally::Torn}}) {
    ScriptedService service;
    service.Ready();
    service.fault = c.fault;
    service.faultAtRequest = c.atRequest;
    const RunResult run = RunAgainst(service, 10);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ((run.tally.*c.count)(), 1u) << static_cast<int>(c.fault);
    EXPECT_EQ(run.tally.Failures(), 1u) << static_cast<int>(c.fault);
  }
}

TEST(Session, ARepeatedResultIsTakenUntilItIsOlderThanTheBound) {
  ScriptedService service;
  service.Ready();
  service.fault = Fault::Freezes;
  service.faultAtRequest = 5;  // holds the result of request 5 from then on
  // Frames 33.3 ms apart, a bound of 200 ms: request 5's result answers request 6, is
  // repeated for 7 to 10, and is over 200 ms old at 11 and 12 (the second phase's frames
  // pass through).
  const RunResult run = RunAgainst(service, 10, 200);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.tally.Repeated(), 4u);
  EXPECT_EQ(run.tally.Stale(), 2u);
  EXPECT_EQ(run.tally.Failures(), 2u);
  EXPECT_NE(run.tally.Summary().find(
                "4 repeated; stale 2, torn 0, foreign 0, missing 0, extra 0; round trip median"),
            std::string::npos)
      << run.tally.Summary();
}

TEST(Session, WithoutStampsAnswersArePassedThroughOrProcessedAndRepeatsAreSeen) {
  ScriptedService service;
  service.Ready();
  service.fault = Fault::Freezes;
  service.faultAtRequest = 5;
  service.silentRequest = 16;
  // The first phase: request 3 passes through, 4 to 6 are processed, 7 to 12 repeat 6's
  // answer (never stale: there is no stamp to age). The second phase passes through, the
  // frozen service holding no result of its geometry; one of its answers is missing.
  const RunResult run = RunAgainst(service, 10, 200, false);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.tally.PassedThrough(), 10u);
  EXPECT_EQ(run.tally.Processed(), 3u);
  EXPECT_EQ(run.tally.Repeated(), 6u);
  EXPECT_EQ(run.tally.Missing(), 1u);
  EXPECT_EQ(run.tally.Failures(), 1u);
}

TEST(Session, AResultOfAnEarlierConnectionIsForeign) {
  ScriptedService service;
  service.Ready();
  service.fault = Fault::KeepsResultsAcrossInit;
  service.stopAtRequests = {6};
  const RunResult run = RunAgainst(service, 10);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.tally.Restarts(), 1u);
  EXPECT_EQ(run.tally.Foreign(), 1u);
  EXPECT_EQ(run.tally.Failures(), 1u);
}

TEST(Session, AStreamBegunAgainSetsUpTheCurrentPhaseAndOutlivesAStopInItsSetUp) {
  ScriptedService service;
  service.Ready();
  // A stop in the second phase (request 16), then another in the set-up after it (18).
  service.stopAtRequests = {16, 18};
  const RunResult run = RunAgainst(service, 10);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.tally.Restarts(), 2u);
  EXPECT_EQ(run.tally.Failures(), 0u);
  EXPECT_EQ(service.inits, 3);
  const Geometry second = Settings(1).phases[1].geometry;
  ASSERT_EQ(service.setups.size(), 4u);
  EXPECT_EQ(service.setups[2], second);
  EXPECT_EQ(service.setups[3], second);
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{"dmft-sim: connected to the service",
                                      "dmft-sim: the service stopped; waiting for it to come back",
                                      "dmft-sim: the service stopped; waiting for it to come back",
                                      "dmft-sim: connected to the service"}));
}

TEST(Session, NoServiceEndsTheRunAfterTheWait) {
  ScriptedService service;
  service.unavailableOpens = 1000000;
  const RunResult run = RunAgainst(service, 10);
  EXPECT_FALSE(run.ran);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"dmft-sim: no service was ready within 5000 ms"}));
  EXPECT_EQ(run.tally.Requests(), 0u);
}

// The last try's reason ends the line: the channel's own (an object it could not open, with
// the system's code and text), or a channel whose service never said it was ready.
TEST(Session, NoServiceSaysWhyTheLastTryFound) {
  const struct {
    std::string openFailure;
    bool neverReady;
    std::string line;
  } cases[] = {
      {"the region Global\\KVR_DMFT_MySharedMemory cannot be opened: error 5 (Access is denied.)",
       false,
       "dmft-sim: no service was ready within 5000 ms: the region "
       "Global\\KVR_DMFT_MySharedMemory cannot be opened: error 5 (Access is denied.)"},
      {"", true,
       "dmft-sim: no service was ready within 5000 ms: the channel is there, but its service is "
       "not ready (dwServerStatus 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptedService service;
    service.unavailableOpens = c.neverReady ? 0 : 1000000;
    service.neverReady = c.neverReady;
    service.openFailure = c.openFailure;
    const RunResult run = RunAgainst(service, 10);
    EXPECT_FALSE(run.ran);
    EXPECT_EQ(run.lines, (std::vector<std::string>{c.line}));
    EXPECT_EQ(run.tally.Requests(), 0u);
  }
}

}  // namespace
