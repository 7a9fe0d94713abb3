// The quiet reading: a warm-up sets the service up for each of its selections in turn,
// then has the SDK recover once from a GPU reset made with an effect on;
// counts are taken only once the service has rested with no effect for a quiet second, a
// change meanwhile starts that second again and drops the counts taken, the reading is the
// lowest of its counts, and a service that is not set up or never rests, or a count that
// cannot be read, gives none within the bounds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quiet_reading.h"

namespace soak {
namespace {

ServiceView AtRest(uint64_t setups = 4) { return {true, 0, 0, false, setups}; }

// Looks every 20 ms from `fromMs` to `toMs` at `view`; the counts are taken from `counts`
// in turn, and when each was taken is kept.
struct Scripted {
  explicit Scripted(std::vector<uint32_t> warmUp = {},
                    std::optional<uint32_t> recoverWith = std::nullopt)
      : reading(0, std::move(warmUp), recoverWith) {}

  QuietReading reading;
  std::vector<int> counts;
  size_t next = 0;
  std::vector<uint64_t> countedAt;

  void Look(uint64_t fromMs, uint64_t toMs, const std::optional<ServiceView>& view) {
    for (uint64_t ms = fromMs; ms <= toMs && !reading.Done(); ms += 20) {
      reading.Look(ms, view, [&] {
        countedAt.push_back(ms);
        return next < counts.size() ? counts[next++] : counts.back();
      });
    }
  }
};

TEST(QuietReading, CountsComeAfterAQuietSecondAtRestAndTheLowestIsTheReading) {
  Scripted s;
  s.counts = {63, 61, 62, 61, 64};
  s.Look(0, 280, ServiceView{true, 0, 0x31, true, 3});  // the set-up to no effect runs
  s.Look(300, 5000, AtRest());
  ASSERT_TRUE(s.reading.Done());
  EXPECT_EQ(s.reading.Count(), 61);
  EXPECT_EQ(s.countedAt, (std::vector<uint64_t>{1300, 1500, 1700, 1900, 2100}));
}

// A set-up that starts and ends between two looks still shows, in the count of set-ups.
TEST(QuietReading, AChangeWhileCountingDropsTheCountsAndWaitsAQuietSecondAgain) {
  for (const ServiceView& change : {ServiceView{true, 0x1, 0, false, 4}, AtRest(5)}) {
    Scripted s;
    s.counts = {55, 55, 61};
    s.Look(0, 1320, AtRest());
    ASSERT_EQ(s.countedAt.size(), 2u);
    s.Look(1340, 1340, change);
    s.Look(1360, 6000, AtRest(change.setups));
    ASSERT_TRUE(s.reading.Done());
    EXPECT_EQ(s.reading.Count(), 61) << "the counts before the change are dropped";
    EXPECT_EQ(s.countedAt[2], 2360u);
  }
}

TEST(QuietReading, AServiceNotAtRestIsNeverCounted) {
  const std::optional<ServiceView> notAtRest[] = {
      std::nullopt,                         // the live state cannot be read
      ServiceView{false, 0, 0, false, 4},   // not running
      ServiceView{true, 0x1, 0, false, 4},  // an effect requested
      ServiceView{true, 0, 0x1, false, 4},  // an effect in force
      ServiceView{true, 0, 0, true, 4},     // a set-up running
  };
  for (const std::optional<ServiceView>& view : notAtRest) {
    Scripted s;
    s.counts = {61};
    s.Look(0, 19980, view);
    EXPECT_FALSE(s.reading.Done());
    s.Look(20000, 20000, view);
    EXPECT_TRUE(s.countedAt.empty());
    EXPECT_EQ(s.reading.Count(), std::nullopt);
    EXPECT_EQ(s.reading.Failure(), "the service did not come to rest with no effect within 20 s");
  }
}

TEST(QuietReading, AWarmUpSetsUpEachSelectionInTurnBeforeTheServiceRests) {
  Scripted s({0x1, 0x102});
  s.counts = {61};
  EXPECT_EQ(s.reading.Selection(), 0x1u);
  s.Look(0, 400, ServiceView{true, 0x1, 0, true, 1});  // its set-up runs
  s.Look(420, 420, ServiceView{true, 0x1, 0x1, true, 1});
  EXPECT_EQ(s.reading.Selection(), 0x1u) << "in force, but its set-up still runs";
  s.Look(440, 440, ServiceView{true, 0x1, 0x1, false, 1});
  EXPECT_EQ(s.reading.Selection(), 0x102u);
  s.Look(460, 900, ServiceView{true, 0x102, 0x1, true, 2});
  EXPECT_EQ(s.reading.Selection(), 0x102u);
  s.Look(920, 920, ServiceView{true, 0x102, 0x102, false, 2});
  EXPECT_EQ(s.reading.Selection(), 0u);
  s.Look(940, 4000, AtRest(3));
  ASSERT_TRUE(s.reading.Done());
  EXPECT_EQ(s.reading.Count(), 61);
  EXPECT_EQ(s.countedAt.front(), 1940u) << "a quiet second after the rest began";
}

TEST(QuietReading, ASelectionOfTheWarmUpNotSetUpWithinItsBoundIsNoReading) {
  Scripted s({0x1, 0x2});
  s.counts = {61};
  s.Look(0, 100, ServiceView{true, 0x1, 0x1, false, 1});
  s.Look(120, 5100, ServiceView{true, 0x2, 0x1, true, 2});
  ASSERT_TRUE(s.reading.Done());
  EXPECT_EQ(s.reading.Count(), std::nullopt);
  EXPECT_EQ(s.reading.Failure(), "the service was not set up for 0x2 within 5 s");
  EXPECT_TRUE(s.countedAt.empty());
}

// The reset is asked for once the recovery's selection is set up with the SDK ready, and
// only once; the warm-up goes on when the SDK is ready again with one recovery more.
TEST(QuietReading, AWarmUpEndsWithOneGpuResetAndWaitsForTheSdksRecovery) {
  Scripted s({0x1}, 0x21);
  s.counts = {64};
  s.Look(0, 20, ServiceView{true, 0x1, 0x1, false, 1});
  EXPECT_EQ(s.reading.Selection(), 0x21u);
  s.Look(40, 400, ServiceView{true, 0x21, 0x1, true, 2});
  EXPECT_FALSE(s.reading.TakeGpuReset()) << "asked for before the set-up ended";
  s.Look(420, 420, ServiceView{true, 0x21, 0x21, false, 2, false, 1});
  EXPECT_FALSE(s.reading.TakeGpuReset()) << "asked for while the SDK is not ready";
  s.Look(440, 440, ServiceView{true, 0x21, 0x21, false, 2, true, 1});
  EXPECT_TRUE(s.reading.TakeGpuReset());
  EXPECT_FALSE(s.reading.TakeGpuReset()) << "asked for twice";
  s.Look(460, 600, ServiceView{true, 0x21, 0x21, false, 2, false, 1});  // lost, recovering
  s.Look(620, 620, ServiceView{true, 0x21, 0x21, false, 2, true, 1});   // not yet seen lost
  EXPECT_EQ(s.reading.Selection(), 0x21u) << "no recovery counted yet";
  s.Look(640, 640, ServiceView{true, 0x21, 0x21, false, 2, true, 2});
  EXPECT_EQ(s.reading.Selection(), 0u);
  s.Look(660, 4000, ServiceView{true, 0, 0, false, 3, true, 2});
  ASSERT_TRUE(s.reading.Done());
  EXPECT_EQ(s.reading.Count(), 64);
  EXPECT_EQ(s.countedAt.front(), 1660u);
}

TEST(QuietReading, ARecoveryOfTheWarmUpNotSeenWithinItsBoundIsNoReading) {
  struct Case {
    const char* name;
    ServiceView view;
    std::string failure;
  };
  const Case cases[] = {
      {"never set up", ServiceView{true, 0x21, 0, true, 1},
       "the service was not set up for 0x21 with the SDK ready within 5 s"},
      {"never back", ServiceView{true, 0x21, 0x21, false, 1, false, 0},
       "the service was not set up for 0x21 with the SDK ready within 5 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted s({}, 0x21);
    s.counts = {61};
    s.Look(0, 5000, c.view);
    ASSERT_TRUE(s.reading.Done());
    EXPECT_EQ(s.reading.Failure(), c.failure);
    EXPECT_TRUE(s.countedAt.empty());
  }
  Scripted s({}, 0x21);
  s.counts = {61};
  s.Look(0, 0, ServiceView{true, 0x21, 0x21, false, 1, true, 3});
  ASSERT_TRUE(s.reading.TakeGpuReset());
  s.Look(20, 15000, ServiceView{true, 0x21, 0x21, false, 1, true, 3});
  ASSERT_TRUE(s.reading.Done());
  EXPECT_EQ(s.reading.Failure(),
            "the SDK was not brought up again within 15 s of the warm-up's GPU reset");
  EXPECT_TRUE(s.countedAt.empty());
}

TEST(QuietReading, ACountThatCannotBeReadIsNoReading) {
  Scripted s;
  s.counts = {61, -1};
  s.Look(0, 5000, AtRest());
  ASSERT_TRUE(s.reading.Done());
  EXPECT_EQ(s.reading.Count(), std::nullopt);
  EXPECT_EQ(s.reading.Failure(), "the handle count could not be read");
}

}  // namespace
}  // namespace soak
