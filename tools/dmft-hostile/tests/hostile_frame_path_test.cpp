// The hostile DMFT's groups against the service's whole frame path in this process (the
// worker, the processing thread and the SDK stand-in with effects on), so that a read or
// a write outside any buffer is caught by the sanitizer of the build, and a data race by
// ThreadSanitizer. The dying peers need processes of their own: the Windows test runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frames/testing/running_frame_path.h"
#include "hostile_run.h"
#include "koexp_standin_faults.h"

namespace {

// The DMFT's side of the in-process channel. After each answer it waits for the processing
// thread to be idle again (taking its idle token and putting it back), so that the worker
// hands every frame it may hand over to the transform and no hostile header escapes it.
class InProcessPeer final : public dmft_sim::ChannelPeer, public dmft_sim::PeerClock {
 public:
  explicit InProcessPeer(frames::testing::RunningFramePath& path) : path_(path) {}

  bool Open() override { return path_.Running(); }
  void Close() override {}
  DMFTSharedData* Record() override { return path_.record; }
  bool TakePendingCompletion() override {
    return path_.complete.Wait(0) == kernel::WaitResult::Signaled;
  }
  void SignalStart() override { path_.start.Set(); }
  bool WaitForCompletion(uint32_t timeoutMs) override {
    if (path_.complete.Wait(timeoutMs) != kernel::WaitResult::Signaled) return false;
    kernel::Event& idle = path_.State().Channel.hLocalEventCompleteProc;
    if (idle.Wait(timeoutMs) == kernel::WaitResult::Signaled) idle.Set();
    return true;
  }
  void SleepMs(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  uint64_t NowMicroseconds() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }

 private:
  frames::testing::RunningFramePath& path_;
};

TEST(HostileFramePath, EveryGroupIsAnsweredWithinTheFrameAndTheNextStreamServed) {
  koexp_standin::StandinFaults faults;
  frames::testing::RunningFramePath path(0x10031);  // blur at level 3 and beauty
  ASSERT_TRUE(path.Running());
  InProcessPeer peer(path);
  std::vector<std::string> lines;
  dmft_hostile::HostileRun run(peer, peer, 5000,
                               [&lines](const std::string& l) { lines.push_back(l); });
  ASSERT_TRUE(run.Connect(5000));
  for (const dmft_hostile::GroupReport& report :
       {run.Headers(dmft_hostile::ExtremeHeaders()), run.CommandsOutOfOrder(),
        run.UnknownCommands(3), run.PaddedYuy2(10)}) {
    EXPECT_EQ(report.Failures(), 0u) << report.Line();
  }
  EXPECT_TRUE(lines.empty()) << lines.front();
}

}  // namespace
