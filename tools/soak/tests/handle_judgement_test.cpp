// The leak judgement: a run leaks when its end reading exceeds its settled one by more
// than the slack; a run without both readings is not judged, a failed reading is counted
// as such; the text names every run's readings in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handle_judgement.h"

namespace soak {
namespace {

constexpr int kSlack = 2;

TEST(HandleJudgement, ARunLeaksWhenItsEndExceedsItsSettledReadingByMoreThanTheSlack) {
  struct Case {
    const char* what;
    RunHandles run;
    std::string text;
    uint64_t leaks, failed;
  } const cases[] = {
      {"the same", {HandleReading::Of(61), HandleReading::Of(61)}, "61 -> 61", 0, 0},
      {"within the slack", {HandleReading::Of(61), HandleReading::Of(63)}, "61 -> 63", 0, 0},
      {"past the slack", {HandleReading::Of(61), HandleReading::Of(64)}, "61 -> 64 (LEAK)", 1, 0},
      {"fewer at the end", {HandleReading::Of(61), HandleReading::Of(50)}, "61 -> 50", 0, 0},
      {"too short to settle",
       {HandleReading::NotTaken("not settled"), HandleReading::Of(90)},
       "not settled -> 90",
       0,
       0},
      {"the end not read",
       {HandleReading::Of(61),
        HandleReading::NotTaken("not read: processing had not resumed after the GPU reset")},
       "61 -> not read: processing had not resumed after the GPU reset",
       0,
       0},
      {"a reading that failed",
       {HandleReading::Failed("not read: the handle count could not be read"),
        HandleReading::Of(90)},
       "not read: the handle count could not be read (FAILED) -> 90",
       0,
       1},
  };
  for (const Case& c : cases) {
    const HandleJudgement judgement = JudgeHandles({c.run}, kSlack);
    EXPECT_EQ(judgement.text, c.text) << c.what;
    EXPECT_EQ(judgement.leaks, c.leaks) << c.what;
    EXPECT_EQ(judgement.failedReadings, c.failed) << c.what;
  }
}

TEST(HandleJudgement, EveryRunIsNamedInOrder) {
  const HandleJudgement judgement =
      JudgeHandles({{HandleReading::Of(61), HandleReading::Of(61)},
                    {HandleReading::Of(60), HandleReading::Of(70)},
                    {HandleReading::Of(62), HandleReading::Failed("not read: no rest")}},
                   kSlack);
  EXPECT_EQ(judgement.text, "61 -> 61, 60 -> 70 (LEAK), 62 -> not read: no rest (FAILED)");
  EXPECT_EQ(judgement.leaks, 1u);
  EXPECT_EQ(judgement.failedReadings, 1u);
}

}  // namespace
}  // namespace soak
