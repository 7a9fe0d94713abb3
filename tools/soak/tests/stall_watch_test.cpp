// The stall rule: the bound is counted from the later of the newest processed answer's
// advance and the moment processing was expected from (a GPU fault's end, for one), only
// while processing should advance; a stall is said once per bound.
#include <gtest/gtest.h>

#include "stall_watch.h"

namespace soak {
namespace {

constexpr uint64_t kBoundMs = 10000;

TEST(StallWatch, TheBoundRunsFromTheLaterOfTheLastAdvanceAndTheExpectedMoment) {
  struct Case {
    const char* what;
    uint64_t expectedFrom, advancedAt, now;
    bool shouldAdvance, stalled;
  } const cases[] = {
      {"10 s after the fault's end, no advance since", 3000, 500, 13000, true, false},
      {"just past 10 s after the fault's end", 3000, 500, 13001, true, true},
      {"an advance after the fault's end counts from there", 3000, 12000, 21000, true, false},
      {"10 s past that advance", 3000, 12000, 22001, true, true},
      {"an advance before the fault's end is no resumption", 3000, 2999, 13001, true, true},
      {"not expected to advance (fault on, no effect, DMFT away)", 3000, 500, 60000, false, false},
  };
  for (const Case& c : cases) {
    StallWatch watch(kBoundMs, 0);
    watch.ExpectFrom(c.expectedFrom);
    EXPECT_EQ(watch.Stalled(c.now, c.advancedAt, c.shouldAdvance), c.stalled) << c.what;
  }
}

TEST(StallWatch, AStallIsSaidOncePerBound) {
  StallWatch watch(kBoundMs, 0);
  watch.ExpectFrom(3000);
  EXPECT_TRUE(watch.Stalled(13001, 0, true));
  EXPECT_FALSE(watch.Stalled(13002, 0, true));
  EXPECT_FALSE(watch.Stalled(23001, 0, true));
  EXPECT_TRUE(watch.Stalled(23002, 0, true));
}

}  // namespace
}  // namespace soak
