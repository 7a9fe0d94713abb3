// The frame-size rule, the capacity guard and their messages; the channel header's
// record as C sees it.
#include "channel/frame_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"

extern "C" size_t DmftRecordBytesSeenFromC(void);
extern "C" size_t DmftFrameOffsetSeenFromC(void);

namespace channel {
namespace {

TEST(ChannelHeader, CAndCxxAgreeOnTheRecord) {
  EXPECT_EQ(DmftRecordBytesSeenFromC(), sizeof(DMFTSharedData));
  EXPECT_EQ(DmftRecordBytesSeenFromC(), 4147224u);
  EXPECT_EQ(DmftFrameOffsetSeenFromC(), 24u);
}

TEST(FrameSize, RuleAndCapacity) {
  struct Case {
    FrameGeometry geometry;  // width, height, stride, format
    uint64_t frameBytes;
    bool knownFormat;
    bool fits;
  };
  const Case cases[] = {
      {{640, 480, 0, 2}, 614400, true, true},  // YUY2 ignores the stride for its size
      {{640, 480, 1280, 2}, 614400, true, true},
      {{1920, 1080, 1920, 1}, 3110400, true, true},
      {{1920, 1080, 1920, 7}, 3110400, false, true},  // unknown: taken as NV12
      {{1920, 1080, 3840, 2}, 4147200, true, true},   // exactly the capacity
      {{2560, 1080, 2560, 1}, 4147200, true, true},
      {{2561, 1080, 2561, 1}, 4148820, true, false},
      {{1920, 1080, 0, 1}, 0, true, true},  // stride 0: an empty frame, nothing to copy
      {{1920, 1081, 3840, 2}, 4151040, true, false},
      // Products that wrap in 32 bits to something small must still be refused.
      {{65535, 65535, 65535, 1}, 6442254337, true, false},
      {{65536, 65536, 65536, 1}, 6442450944, true, false},
      {{0x80000000u, 2, 0, 2}, 0x200000000ull, true, false},
      // Beyond even 64 bits: the size saturates.
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, UINT64_MAX, false, false},
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 1, 2}, UINT64_MAX, true, false},
      // A luma plane between UINT64_MAX / 3 and UINT64_MAX / 2 bytes: x 3 would wrap.
      {{1920, 4294901823u, 1431677590u, 1}, UINT64_MAX, true, false},
      // YUY2 is packed: its size and what it spans are width x height x 2, whatever the
      // stride.
      {{640, 480, 0xFFFFFFFFu, 2}, 614400, true, true},
      {{640, 480, 8641, 2}, 614400, true, true},
  };
  for (const Case& c : cases) {
    const FrameGeometry& g = c.geometry;
    SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(g.height) + " stride " +
                 std::to_string(g.stride) + " format " + std::to_string(g.mediaFormat));
    const FrameSizeCheck check = CheckFrameSize(g);
    EXPECT_EQ(check.frameBytes, c.frameBytes);
    EXPECT_EQ(check.knownFormat, c.knownFormat);
    EXPECT_EQ(check.fits, c.fits);
  }
}

uint64_t fakeNowMs = 0;
uint64_t FakeClock() { return fakeNowMs; }

class FrameSizeRuleTest : public ::testing::Test {
 protected:
  std::vector<std::wstring> Messages() { return log_.Texts(); }
  diagnostics::testing::DiagnosticModeScope mode_{1};
  diagnostics::testing::RecordingEventLog log_;
  FrameSizeRule rule_{FakeClock};
};

TEST_F(FrameSizeRuleTest, AnUnknownFormatIsReportedAndSizedAsNv12) {
  fakeNowMs = 1000;
  uint32_t size = 0;
  ASSERT_TRUE(rule_.Apply({1920, 1080, 1920, 7}, size));
  EXPECT_EQ(size, 3110400u);
  ASSERT_TRUE(rule_.Apply({1920, 1080, 1920, 7}, size));  // the same second: left out
  EXPECT_EQ(Messages(),
            std::vector<std::wstring>{L"Unknown Media Type=7. ww=1920, hh=1080, stride=1920\n"});
}

TEST_F(FrameSizeRuleTest, AFrameThatDoesNotFitIsRefusedAndReportedOncePerGeometry) {
  uint32_t size = 12345;
  const FrameGeometry tall{1920, 1081, 3840, 2};
  const FrameGeometry wide{2880, 1000, 2880, 1};
  fakeNowMs = 10000;
  EXPECT_FALSE(rule_.Apply(tall, size));
  EXPECT_FALSE(rule_.Apply(tall, size));
  fakeNowMs += 1000;
  EXPECT_FALSE(rule_.Apply(wide, size));
  EXPECT_FALSE(rule_.Apply(wide, size));
  EXPECT_EQ(size, 12345u);  // untouched on a refusal
  ASSERT_TRUE(rule_.Apply({640, 480, 1280, 2}, size));
  EXPECT_EQ(size, 614400u);
  fakeNowMs += 1000;
  EXPECT_FALSE(rule_.Apply(wide, size));  // after a good frame, a refusal is news again
  // A peer that changes the geometry with every request: one entry a second.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(rule_.Apply(i % 2 == 0 ? tall : wide, size));
  fakeNowMs += 1000;
  EXPECT_FALSE(rule_.Apply(tall, size));
  EXPECT_EQ(Messages(),
            (std::vector<std::wstring>{
                L"Frame refused: 4151040 bytes exceed the channel's 4147200. ww=1920, hh=1081, "
                L"stride=3840, MediaType=2. Answered unchanged.\n",
                L"Frame refused: 4320000 bytes exceed the channel's 4147200. ww=2880, hh=1000, "
                L"stride=2880, MediaType=1. Answered unchanged.\n",
                L"Frame refused: 4320000 bytes exceed the channel's 4147200. ww=2880, hh=1000, "
                L"stride=2880, MediaType=1. Answered unchanged.\n",
                L"Frame refused: 4151040 bytes exceed the channel's 4147200. ww=1920, hh=1081, "
                L"stride=3840, MediaType=2. Answered unchanged.\n(left out 10 times since it was "
                L"last written)\n"}));
}

// A refusal whose message the repeat rule held back (it came within a second of the one
// before) is reported at a later request of the same geometry: over ten seconds of it,
// exactly once.
TEST_F(FrameSizeRuleTest, ARefusalHeldBackByTheRepeatRuleIsReportedLater) {
  uint32_t size = 0;
  const FrameGeometry tall{1920, 1081, 3840, 2};
  const FrameGeometry wide{2880, 1000, 2880, 1};
  fakeNowMs = 50000;
  EXPECT_FALSE(rule_.Apply(tall, size));
  for (int i = 0; i < 300; ++i, fakeNowMs += 33) EXPECT_FALSE(rule_.Apply(wide, size));
  EXPECT_EQ(Messages(),
            (std::vector<std::wstring>{
                L"Frame refused: 4151040 bytes exceed the channel's 4147200. ww=1920, hh=1081, "
                L"stride=3840, MediaType=2. Answered unchanged.\n",
                L"Frame refused: 4320000 bytes exceed the channel's 4147200. ww=2880, hh=1000, "
                L"stride=2880, MediaType=1. Answered unchanged.\n(left out 31 times since it "
                L"was last written)\n"}));
}

}  // namespace
}  // namespace channel
