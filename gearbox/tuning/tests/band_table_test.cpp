// The controller's decision table, sample by sample and over runs of samples.
#include "tuning/band_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace gearbox {
namespace {

// Checks DecideBand as a pure function of a sample and the previous state: the table calls it once
// per row, while the later tests feed newState back in as oldState. That returned state is the
// only memory between samples, so a caller that drops it restarts a band's count. The runs then
// show when a counting band acts rather than holds.
TEST(BandTable, DecidesEachBandFromEachKindOfState) {
  const struct {
    int64_t u;
    uint32_t oldState;
    uint32_t newState;
    TuningAction action;
  } kCases[] = {
      {79, 0, 8, ACTION_TO_MAX},  {0, 54, 8, ACTION_TO_MAX}, {-5, 8, 8, ACTION_TO_MAX},
      {101, 1, 8, ACTION_TO_MAX}, {80, 0, 7, ACTION_UP},     {84, 7, 7, ACTION_UP},
      {85, 0, 60, ACTION_HOLD},   {89, 60, 61, ACTION_HOLD}, {87, 61, 60, ACTION_UP},
      {88, 50, 60, ACTION_HOLD},  {90, 0, 50, ACTION_HOLD},  {93, 50, 51, ACTION_HOLD},
      {91, 53, 54, ACTION_HOLD},  {92, 54, 50, ACTION_UP},   {90, 61, 50, ACTION_HOLD},
      {94, 54, 4, ACTION_HOLD},   {94, 4, 4, ACTION_HOLD},   {95, 4, 30, ACTION_HOLD},
      {95, 33, 34, ACTION_HOLD},  {95, 34, 30, ACTION_DOWN}, {95, 20, 30, ACTION_HOLD},
      {96, 0, 20, ACTION_HOLD},   {97, 20, 21, ACTION_HOLD}, {96, 21, 20, ACTION_DOWN},
      {97, 34, 20, ACTION_HOLD},  {98, 0, 1, ACTION_DOWN},   {100, 1, 1, ACTION_DOWN},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "u=" << c.u << " old=" << c.oldState);
    // Samples in one band share a count: 89 moves 60 to 61, then 87 moves 61 to 60 and acts.
    // Entering from another band, as 88 does from 50, also gives 60 but holds.
    const BandDecision decision = DecideBand(c.u, c.oldState);
    EXPECT_EQ(decision.newState, c.newState);
    EXPECT_EQ(decision.action, c.action);
  }
}

// Runs `count` samples at `u` from `state` and lists the actions.
std::vector<TuningAction> RunSamples(int64_t u, uint32_t& state, int count) {
  std::vector<TuningAction> actions;
  for (int i = 0; i < count; ++i) {
    const BandDecision decision = DecideBand(u, state);
    // Stored through the reference, so the next sample counts on from here and the caller is left
    // with the last state.
    state = decision.newState;
    actions.push_back(decision.action);
  }
  return actions;
}

TEST(BandTable, CountingBandsActOnTheirWrap) {
  const auto H = ACTION_HOLD, D = ACTION_DOWN, U = ACTION_UP;
  const struct {
    int64_t u;
    std::vector<TuningAction> actions;
  } kCases[] = {
      {95, {H, H, H, H, H, D, H, H, H, H, D}},  // sixth, then every fifth
      {96, {H, H, D, H, D}},                    // third, then every second
      {91, {H, H, H, H, H, U, H, H, H, H, U}},
      {86, {H, H, U, H, U}},
      {99, {D, D, D}},
      {82, {U, U, U}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.u);
    // State 4 belongs to no counting band, so the first sample only enters at the base state. At
    // 96 the states run 20, 21, 20, which puts the first action on the third sample.
    uint32_t state = 4;  // coming from 94
    EXPECT_EQ(RunSamples(c.u, state, static_cast<int>(c.actions.size())), c.actions);
  }
}

TEST(BandTable, FiveSamplesAt95After94CountThroughTheirStates) {
  uint32_t state = DecideBand(94, 0).newState;
  std::vector<uint32_t> states;
  for (int i = 0; i < 6; ++i) {
    const BandDecision decision = DecideBand(95, state);
    state = decision.newState;
    states.push_back(state);
    EXPECT_EQ(decision.action, i < 5 ? ACTION_HOLD : ACTION_DOWN);
  }
  // State 30 appears on entry and again on the wrap; only the action tells the two apart.
  EXPECT_EQ(states, (std::vector<uint32_t>{30, 31, 32, 33, 34, 30}));
}

}  // namespace
}  // namespace gearbox
