// The column-plan cache keeps the pairs of widths used most recently: a pair found again
// while held is the plan built before, and a new pair is built over the one left unused
// longest, so the two plans a stream's frames use every time stay while others come and go.
#include "engine/scaler/column_plan_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ColumnPlanCache, ANewPairReplacesTheLeastRecentlyUsed) {
  scaler::ColumnPlanCache plans;
  constexpr auto kSlots = static_cast<int32_t>(scaler::ColumnPlanCache::kSlots);
  std::vector<const scaler::ColumnPlan*> held;
  for (int32_t i = 0; i < kSlots; ++i) held.push_back(&plans.Find(100 + i, 64));
  // Pair 0 used again: pair 1 is now the one left unused longest.
  EXPECT_EQ(&plans.Find(100, 64), held[0]);
  const scaler::ColumnPlan& newcomer = plans.Find(300, 64);
  EXPECT_EQ(&newcomer, held[1]);
  EXPECT_EQ(newcomer.luma.offsets[63], 63 * (300 * 65536 / 64 + 1) >> 16);
  for (int32_t i = 0; i < kSlots; ++i) {
    if (i != 1) {
      EXPECT_EQ(&plans.Find(100 + i, 64), held[i]) << "pair " << i;
    }
  }
}

}  // namespace
