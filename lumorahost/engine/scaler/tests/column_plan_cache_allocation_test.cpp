// A column-plan cache allocates when it is made and never again: plans of any widths, up to
// the widest rows and through more pairs than it holds, are built into its reserved tables.
// Every allocation of the process is counted while the cache finds plans.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/scaler/column_plan_cache.h"
#include "engine/scaler/nv12_scaler.h"
#include "os/testing/counted_allocations.h"

namespace {

TEST(ColumnPlanCacheAllocations, NoneForAnyWidths) {
  constexpr int32_t kMax = kMaxScaledDimension;
  // Every row method at the widest rows and at the transform's sizes; ten pairs, more than
  // the cache holds.
  const struct {
    int32_t source, destination;
  } pairs[] = {
      {kMax, kMax},       // 16-byte shuffles over the widest row
      {kMax - 1, 32767},  // halving
      {kMax, 43690},      // 3:2 down: 32-byte shuffles
      {2, kMax},          // the narrowest source over the widest row: gathers
      {kMax, 8},          // the widest source, one block
      {kMax, 6000},       // large downscale: gathers
      {1920, 1280},      {1280, 1920}, {1600, 800}, {800, 1600},
  };
  scaler::ColumnPlanCache plans;
  kernel::testing::StartCountingAllocations();
  for (int round = 0; round < 2; ++round) {
    for (const auto& pair : pairs) plans.Find(pair.source, pair.destination);
  }
  EXPECT_EQ(kernel::testing::StopCountingAllocations(), 0u);
}

}  // namespace
