// The hostile DMFT's run against scripted services in the same process: a service that
// keeps the contract passes every group, and each way of breaking it is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "channel/dmft_channel.h"
#include "hostile_run.h"

namespace {

using dmft_hostile::GroupReport;
using dmft_hostile::Header;

// SignalStart picks the tearing faults with `>=`, so the order matters: any fault placed after
// TearsTheTopHalf is handled by AnswerBehind.
enum class Fault {
  None,
  WritesPastTheFrame,
  ChangesTheHeader,
  IgnoresUnknownCommands,
  WritesIntoUnknownFormats,  // processes a frame of an unknown format as NV12
  // The tearing faults, last: one frame behind, the frame before of the same geometry with
  // a part of the input.
  TearsTheTopHalf,
  // Both corner stamps stay those of the earlier frame and agree, so only the edge digits can show
  // this tear.
  TearsMiddleRows,
  TearsTheChroma,
};

// A service that answers every request at once with the frame as it came, unless told to
// break the contract one way.
class ScriptedService final : public dmft_sim::ChannelPeer, public dmft_sim::PeerClock {
 public:
  // Status 1 is what Connect waits for, so its first attempt succeeds.
  explicit ScriptedService(Fault fault) : fault_(fault), memory_(DMFT_SHARED_MEMORY_BYTES) {
    Record()->dwServerStatus = 1;
  }

  bool Open() override { return true; }
  void Close() override {}
  DMFTSharedData* Record() override { return reinterpret_cast<DMFTSharedData*>(memory_.data()); }
  // Taking the completion clears it, so one answer can satisfy only one wait.
  bool TakePendingCompletion() override { return std::exchange(completion_, false); }
  // Does the service's whole work inside the call, so the answer is already in the record when the
  // peer starts to wait.
  void SignalStart() override {
    DMFTSharedData& record = *Record();
    const bool known = record.dwCmd <= CMD_INIT;
    // Leaves `completion_` unset, which the peer sees as a time-out.
    if (!known && fault_ == Fault::IgnoresUnknownCommands) return;
    completion_ = true;
    if (record.dwCmd != CMD_PROCESS) return;
    const uint64_t writable = dmft_hostile::WritableBytes(
        {record.dwWidth, record.dwHeight, record.dwStride, record.dwMediaFormat});
    const dmft_sim::Geometry g{record.dwWidth, record.dwHeight, record.dwStride,
                               record.dwMediaFormat};
    // The bound keeps the index inside frameData when the frame fills it. For a refused header
    // `writable` is 0, and the first byte of the refused frame is flipped.
    if (fault_ == Fault::WritesPastTheFrame && writable < DMFT_MAX_FRAME_BYTES) {
      record.frameData[writable] ^= 0xff;
    } else if (fault_ == Fault::ChangesTheHeader) {
      // Shows up only if the request's stride was not 0, which holds for every entry of kHeaders.
      record.dwStride = 0;
    } else if (fault_ == Fault::WritesIntoUnknownFormats && g.format != DMFT_FORMAT_NV12 &&
               g.format != DMFT_FORMAT_YUY2 && g.height * uint64_t{g.stride} > 0 &&
               dmft_sim::FrameBytes({g.width, g.height, g.stride, 1}) <= DMFT_MAX_FRAME_BYTES) {
      // Of kHeaders, {3, 3, 2, 7} gets here: counted as NV12 it is 3 * 2 * 3 / 2 = 9 bytes, which
      // fits, while its format allows no writes at all.
      record.frameData[0] ^= 0xff;
    } else if (writable > 0 && fault_ >= Fault::TearsTheTopHalf) {
      AnswerBehind(record, g, writable);
    }
  }
  bool WaitForCompletion(uint32_t timeoutMs) override {
    // Time is simulated: an answer costs 300 microseconds, and a missing one the full time-out,
    // 100000 for 100 ms. The flag must be read here, before the exchange clears it.
    now_ += completion_ ? 300 : uint64_t{timeoutMs} * 1000;
    return std::exchange(completion_, false);
  }
  // Moving the clock on lets a polling loop reach its deadline without really sleeping.
  void SleepMs(uint32_t milliseconds) override { now_ += uint64_t{milliseconds} * 1000; }
  uint64_t NowMicroseconds() override { return now_; }

 private:
  // The tearing faults: the frame before of this geometry, with the part of the input the
  // fault leaves.
  void AnswerBehind(DMFTSharedData& record, const dmft_sim::Geometry& g, uint64_t bytes) {
    std::vector<uint8_t> input(record.frameData, record.frameData + bytes);
    const auto before = std::find_if(frames_.begin(), frames_.end(),
                                     [&g](const Frame& f) { return f.geometry == g; });
    if (before == frames_.end()) {
      frames_.push_back({g, std::move(input)});
      return;
    }
    std::vector<uint8_t> answer = before->bytes;
    // A YUY2 frame's rows are packed, whatever its stride.
    const uint64_t pitch = g.format == DMFT_FORMAT_YUY2 ? uint64_t{g.width} * 2 : g.stride;
    const uint64_t luma = uint64_t{g.height} * pitch;
    if (fault_ == Fault::TearsTheTopHalf) {
      std::copy_n(input.begin(), bytes / 2, answer.begin());
    } else if (fault_ == Fault::TearsMiddleRows) {
      const auto middle = static_cast<std::ptrdiff_t>(g.height / 2 * pitch);
      std::copy_n(input.begin() + middle, 2 * pitch, answer.begin() + middle);
    } else if (fault_ == Fault::TearsTheChroma && g.format == DMFT_FORMAT_YUY2) {
      for (uint64_t i = 1; i < bytes; i += 2) answer[i] = input[i];
    } else if (fault_ == Fault::TearsTheChroma) {
      std::copy(input.begin() + static_cast<std::ptrdiff_t>(luma), input.end(),
                answer.begin() + static_cast<std::ptrdiff_t>(luma));
    }
    std::copy(answer.begin(), answer.end(), record.frameData);
    before->bytes = std::move(input);
  }

  // The last input of one geometry; `frames_` holds at most one entry for each.
  struct Frame {
    dmft_sim::Geometry geometry;
    std::vector<uint8_t> bytes;
  };

  Fault fault_;
  std::vector<Frame> frames_;
  std::vector<uint8_t> memory_;
  bool completion_ = false;
  uint64_t now_ = 0;
};

const std::vector<Header> kHeaders = {
    {640, 480, 640, 1}, {1920, 1080, 3840, 2}, {0xFFFFFFFF, 2, 0xFFFFFFFF, 1},
    {3, 3, 2, 7},       {2, 0xFFFFFFFF, 8, 2}, {1921, 1081, 1921, 0}};

std::vector<GroupReport> RunAll(Fault fault, std::vector<std::string>& lines) {
  ScriptedService service(fault);
  dmft_hostile::HostileRun run(service, service, 100,
                               [&lines](const std::string& l) { lines.push_back(l); });
  EXPECT_TRUE(run.Connect(1000));
  return {run.Headers(kHeaders), run.CommandsOutOfOrder(), run.UnknownCommands(3),
          run.PaddedYuy2(2), run.DyingPeers([](dmft_hostile::Death) { return true; })};
}

TEST(HostileRun, AServiceThatKeepsTheContractPassesEveryGroup) {
  std::vector<std::string> lines;
  const std::vector<GroupReport> reports = RunAll(Fault::None, lines);
  for (const GroupReport& report : reports) {
    EXPECT_EQ(report.Failures(), 0u) << report.Line();
    // A group that sent nothing would have no failures either.
    EXPECT_GT(report.requests, 0u) << report.name;
  }
  EXPECT_EQ(reports[0].Line(),
            "headers: 6 requests, 0 unanswered, 0 wrote outside the frame, 0 torn or foreign; "
            "the next well-formed stream served");
  // Five unknown codes, three times each.
  EXPECT_EQ(reports[2].requests, 15u);
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST(HostileRun, EachBreachOfTheContractIsCaught) {
  struct Case {
    Fault fault;
    size_t group;
    uint64_t GroupReport::*count;
  };
  for (const Case c : {Case{Fault::WritesPastTheFrame, 0, &GroupReport::wroteOutside},
                       Case{Fault::ChangesTheHeader, 0, &GroupReport::wroteOutside},
                       Case{Fault::IgnoresUnknownCommands, 2, &GroupReport::unanswered},
                       Case{Fault::WritesIntoUnknownFormats, 0, &GroupReport::wroteOutside},
                       Case{Fault::TearsTheTopHalf, 1, &GroupReport::wrongAnswers},
                       Case{Fault::TearsMiddleRows, 1, &GroupReport::wrongAnswers},
                       Case{Fault::TearsTheChroma, 1, &GroupReport::wrongAnswers},
                       Case{Fault::TearsMiddleRows, 3, &GroupReport::wrongAnswers}}) {
    std::vector<std::string> lines;
    const std::vector<GroupReport> reports = RunAll(c.fault, lines);
    EXPECT_GT(reports[c.group].*c.count, 0u) << reports[c.group].Line();
    EXPECT_FALSE(lines.empty());
  }
}

TEST(HostileRun, WritableBytesFollowTheChannelsRule) {
  struct Case {
    Header header;
    uint64_t bytes;
  };
  for (const Case c :
       {Case{{1920, 1080, 1920, 1}, 3110400}, Case{{1920, 1080, 3840, 2}, 4147200},
        Case{{1920, 1080, 3841, 2}, 4147200}, Case{{1920, 1081, 1, 2}, 0},
        Case{{641, 480, 700, 9}, 0}, Case{{640, 480, 640, 0}, 0}, Case{{1, 3, 1, 1}, 4},
        Case{{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1}, 0}, Case{{0x80000000, 2, 4, 2}, 0}}) {
    EXPECT_EQ(dmft_hostile::WritableBytes(c.header), c.bytes)
        << c.header.width << "x" << c.header.height << " " << c.header.stride;
  }
  EXPECT_EQ(dmft_hostile::ExtremeHeaders().size(), 9u * 8u * 4u * 5u);
}

}  // namespace
