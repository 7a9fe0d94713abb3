// The repeat rule of the frame path's messages, on an injected clock.
#include "diagnostics/repeated_message.h"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"

namespace {

using diagnostics::RepeatedMessage;

TEST(RepeatedMessage, AdmitsTheFirstThenOnceASecondWithTheCountLeftOut) {
  struct Step {
    uint64_t nowMs;
    bool write;
    uint32_t leftOut;
  };
  const Step steps[] = {
      {5000, true, 0},   // first occurrence: as designed
      {5033, false, 1},  // repeats inside the second are counted
      {5066, false, 2}, {5999, false, 3},
      {6000, true, 3},  // a second after the last one written: written with the count
      {6500, false, 1}, {6501, false, 2},
      {7000, true, 2},  {9000, true, 0},  // nothing left out since: no count
  };
  RepeatedMessage place;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.nowMs));
    const auto decision = place.Admit(step.nowMs);
    EXPECT_EQ(decision.write, step.write);
    EXPECT_EQ(decision.leftOut, step.leftOut);
  }
}

uint64_t fakeNowMs = 0;
uint64_t FakeClock() { return fakeNowMs; }

// The same text each time, and a text that changes with every occurrence (a header's
// sizes): either way the first as it stands, then one a second with the count.
TEST(RepeatedMessage, WritesTheTextAsDesignedAndAppendsTheCount) {
  struct Case {
    int step;  // added to the number in the text with every occurrence
    const wchar_t* first;
    const wchar_t* second;
  };
  for (const Case c :
       {Case{0, L"Empty frame. ww=640\n",
             L"Empty frame. ww=640\n(left out 9 times since it was last written)\n"},
        Case{100, L"Empty frame. ww=640\n",
             L"Empty frame. ww=1640\n(left out 9 times since it was last written)\n"}}) {
    const diagnostics::testing::DiagnosticModeScope mode(1);
    diagnostics::testing::RecordingEventLog log;
    RepeatedMessage place(FakeClock);
    for (fakeNowMs = 0; fakeNowMs <= 1000; fakeNowMs += 100) {
      place.LogA("Empty frame. ww=%d\n", 640 + c.step * static_cast<int>(fakeNowMs / 100));
    }
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second, c.first);
    EXPECT_EQ(entries[1].second, c.second);
  }
}

}  // namespace
