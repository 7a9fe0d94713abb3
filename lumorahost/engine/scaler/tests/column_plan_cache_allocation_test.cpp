// A column-plan cache allocates when it is made and never again: plans of any widths, up to
// the widest rows and through more pairs than it holds, are built into its reserved tables.
// Every allocation of the process is counted while the cache finds plans.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/scaler/column_plan_cache.h"
#include "engine/scaler/nv12_scaler.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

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
  allocations = 0;
  counting = true;
  for (int round = 0; round < 2; ++round) {
    for (const auto& pair : pairs) plans.Find(pair.source, pair.destination);
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0u);
}

}  // namespace
