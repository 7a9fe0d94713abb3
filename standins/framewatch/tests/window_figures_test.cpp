// Frame rate, 1% low and GPU utilisation over a window, from reported frames. The clock
// runs at 1000 ticks a second here, so a tick is a millisecond.
#include "window_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace framewatch_standin {
namespace {

// Builds short lists of frames with known lengths and GPU times and compares the computed figures
// with values worked out by hand. Steady and WithStutters make the frames; FrameRateOver and
// GpuUtilizationOver are then given a window directly, while the WindowOf tests check how such a
// window is derived from the frames and the current time. With a millisecond per tick, the numbers
// in the tables can be read as times.
constexpr int64_t kTicksPerSecond = 1000;

// `count` frames of `frameMs` each, busy `gpuMs`, the last presented at `lastEnd`.
std::vector<FrameSample> Steady(int count, int64_t frameMs, int64_t gpuMs, int64_t lastEnd,
                                uint32_t chain = 0) {
  std::vector<FrameSample> frames;
  // Counting down puts the oldest frame first and the last one exactly on `lastEnd`: 3 frames of
  // 10 ms ending at 30 are presented at 10, 20 and 30.
  for (int i = count - 1; i >= 0; --i)
    frames.push_back({lastEnd - i * frameMs, frameMs, gpuMs, chain});
  return frames;
}

// Steady 10 ms frames with the given frames made slow; presents follow each other.
std::vector<FrameSample> WithStutters(int count, std::vector<int> slowAt, int64_t slowMs) {
  std::vector<FrameSample> frames;
  int64_t end = 0;
  for (int i = 0; i < count; ++i) {
    const bool slow = std::find(slowAt.begin(), slowAt.end(), i) != slowAt.end();
    const int64_t length = slow ? slowMs : 10;
    // A slow frame pushes back all later presents, so 99 frames of 10 ms and one of 50 end at
    // 1040, and with two slow ones the end is 1080.
    end += length;
    frames.push_back({end, length, 5, 0});
  }
  return frames;
}

TEST(WindowFigures, FiguresOfFrameSequences) {
  struct Case {
    const char* what;
    std::vector<FrameSample> frames;
    TickWindow window;
    double fpsAvg, fpsLow, utilization;
    bool valid;
  };
  // The rate is frames over window length: 50 presents in the 600 ms after 600 give 83.3 fps. Of
  // 100 frames, one of 50 ms does not touch the 1% low, but a second brings it to 1000 / 50 = 20.
  // Each stutter case has 100 * 5 = 500 ms of GPU time. A single frame still yields figures, only
  // marked as not valid.
  const Case cases[] = {
      {"100 fps, GPU busy 7 of 10 ms",
       Steady(300, 10, 7, 3000),
       {2000, 3000},
       100.0,
       100.0,
       70.0,
       true},
      {"GPU bound at 12 ms",
       Steady(100, 12, 12, 1200),
       {600, 1200},
       1000.0 / 12,
       1000.0 / 12,
       100.0,
       true},
      {"one stutter in 100 frames leaves the 1% low",
       WithStutters(100, {40}, 50),
       {0, 1040},
       100 / 1.04,
       100.0,
       500.0 * 100 / 1040,
       true},
      {"two stutters in 100 frames set the 1% low",
       WithStutters(100, {40, 70}, 50),
       {0, 1080},
       100 / 1.08,
       20.0,
       500.0 * 100 / 1080,
       true},
      {"a single frame is not enough", Steady(1, 10, 10, 100), {0, 100}, 10.0, 100.0, 10.0, false},
      {"no frame in the window", Steady(5, 10, 10, 50), {100, 200}, 0.0, 0.0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameRateFigures rate = FrameRateOver(c.frames, 0, c.window, kTicksPerSecond);
    const GpuFigures gpu = GpuUtilizationOver(c.frames, c.window);
    EXPECT_NEAR(rate.fpsAvg, c.fpsAvg, 1e-9);
    EXPECT_NEAR(rate.fpsLow, c.fpsLow, 1e-9);
    EXPECT_NEAR(gpu.utilization, c.utilization, 1e-9);
    EXPECT_EQ(rate.valid, c.valid);
    EXPECT_EQ(gpu.valid, c.valid);
  }
}

TEST(WindowFigures, APresentOnTheStartEdgeIsOutsideOnTheEndEdgeInside) {
  const std::vector<FrameSample> frames = Steady(3, 10, 0, 30);  // presents at 10, 20, 30
  EXPECT_EQ(FrameRateOver(frames, 0, {10, 30}, kTicksPerSecond).frames, 2u);
  EXPECT_EQ(FrameRateOver(frames, 0, {0, 30}, kTicksPerSecond).frames, 3u);
  // Ending one tick earlier drops the present at 30, and the one at 10 lies on the open start
  // edge, which leaves only the one at 20.
  EXPECT_EQ(FrameRateOver(frames, 0, {10, 29}, kTicksPerSecond).frames, 1u);
}

TEST(WindowFigures, GpuTimeOfAFrameAcrossTheStartCountsByItsShareInside) {
  // Busy its whole 20 ms from -10 to 10: half of it lies in (0, 100].
  const std::vector<FrameSample> frames{{10, 20, 20, 0}, {100, 90, 0, 0}};
  // The first frame adds 20 * 10 / 20 = 10 ms and the second adds none, so 10 of 100 ms are busy.
  EXPECT_NEAR(GpuUtilizationOver(frames, {0, 100}).utilization, 10.0, 1e-9);
}

TEST(WindowFigures, UtilisationNeverExceedsAHundred) {
  // Two swap chains each claiming the GPU for the whole frame.
  std::vector<FrameSample> frames = Steady(10, 10, 10, 100, 0);
  const std::vector<FrameSample> second = Steady(10, 10, 10, 100, 1);
  frames.insert(frames.end(), second.begin(), second.end());
  // The two chains add up to 200 ms of GPU time in a 100 ms window, which has to be capped.
  EXPECT_DOUBLE_EQ(GpuUtilizationOver(frames, {0, 100}).utilization, 100.0);
}

TEST(WindowFigures, EachSwapChainHasItsOwnRate) {
  std::vector<FrameSample> frames = Steady(100, 10, 5, 1000, 0);
  const std::vector<FrameSample> overlay = Steady(25, 40, 0, 1000, 1);
  frames.insert(frames.end(), overlay.begin(), overlay.end());
  // The overlay's 25 frames of 40 ms fill the same second as the 100 frames of chain 0. A rate
  // over both would be 125, so frames must be filtered by chain; chain 2 has none and counts 0.
  EXPECT_DOUBLE_EQ(FrameRateOver(frames, 0, {0, 1000}, kTicksPerSecond).fpsAvg, 100.0);
  EXPECT_DOUBLE_EQ(FrameRateOver(frames, 1, {0, 1000}, kTicksPerSecond).fpsAvg, 25.0);
  EXPECT_EQ(FrameRateOver(frames, 2, {0, 1000}, kTicksPerSecond).frames, 0u);
}

TEST(WindowOf, EndsAtTheNewestPresentNotLaterThanNowLessTheOffset) {
  const RingCopy ring{Steady(3, 100, 0, 300), false};  // presents at 100, 200, 300
  struct Case {
    int64_t now;
    double windowMs, offsetMs;
    // The third case looks no later than 350 - 60 = 290, so the window ends at the present at 200
    // and starts at 100. In the last case a present exactly at `now` still counts. The start may
    // lie before the oldest present, as 50 does in the second.
    int64_t start, end;
  } const cases[] = {
      {350, 100.0, 0.0, 200, 300},
      {350, 250.0, 0.0, 50, 300},
      {350, 100.0, 60.0, 100, 200},
      {300, 1.0, 0.0, 299, 300},
  };
  for (const Case& c : cases) {
    const auto window = WindowOf(ring, c.now, c.windowMs, c.offsetMs, kTicksPerSecond);
    ASSERT_TRUE(window.has_value()) << c.now << " " << c.windowMs << " " << c.offsetMs;
    EXPECT_EQ(window->startTicks, c.start);
    EXPECT_EQ(window->endTicks, c.end);
  }
}

TEST(WindowOf, NoWindowWithoutARecentPresentOrWithABadLength) {
  const RingCopy ring{Steady(3, 100, 0, 300), false};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(WindowOf(RingCopy{}, 350, 100.0, 0.0, kTicksPerSecond)) << "no frames";
  // The gap of 400 - 300 = 100 ticks equals the window length, which is already too old; at 350
  // the same ring gives a window.
  EXPECT_FALSE(WindowOf(ring, 400, 100.0, 0.0, kTicksPerSecond)) << "last present a window ago";
  EXPECT_FALSE(WindowOf(ring, 90, 100.0, 0.0, kTicksPerSecond)) << "every present after now";
  // 1e300 is finite, but its tick count does not fit in 64 bits, so a check for finite values
  // alone would not reject it.
  for (const double bad : {0.0, -1.0, nan, inf, 1e300}) {
    EXPECT_FALSE(WindowOf(ring, 350, bad, 0.0, kTicksPerSecond)) << "window " << bad;
  }
  for (const double bad : {-1.0, nan, inf}) {
    EXPECT_FALSE(WindowOf(ring, 350, 100.0, bad, kTicksPerSecond)) << "offset " << bad;
  }
}

TEST(WindowOf, AfterLostFramesStartsAtTheOldestFrameKept) {
  const RingCopy ring{Steady(5, 10, 0, 100),
                      true};  // presents 60 to 100; the oldest frame began at 50
  // The window would start at 100 - 1000 = -900, but frames before 50 were lost, and counting that
  // time as empty would make the rate too low.
  const auto window = WindowOf(ring, 100, 1000.0, 0.0, kTicksPerSecond);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->startTicks, 50);
  EXPECT_EQ(window->endTicks, 100);
  // The same frames without the loss flag keep the full length, since nothing is missing from the
  // earlier time.
  const auto whole = WindowOf(RingCopy{ring.frames, false}, 100, 1000.0, 0.0, kTicksPerSecond);
  EXPECT_EQ(whole->startTicks, -900);
}

}  // namespace
}  // namespace framewatch_standin
