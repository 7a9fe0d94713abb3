// The yardstick's copies: over a stream's requests, exactly its hand-overs and processed
// frames are copied, whatever their share, by the scaler or plainly; a processed frame the
// SDK takes at its own size costs no scaled copies.
#include <gtest/gtest.h>

#include <thread>

#include "engine/transform/processing_size.h"
#include "service/bench/frame_copies.h"

namespace service::bench {
namespace {

uint64_t Nv12Bytes(int32_t width, int32_t height) {
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 / 2;
}

TEST(FrameCopies, EachRequestAnswersAndTheHandOversAndProcessedFramesAreSpreadOverThem) {
  struct Geometry {
    int32_t width, height;
  };
  // A frame scaled for the SDK (taller than 720 rows: half size) and one it takes as it is.
  const Geometry geometries[] = {{16, 730}, {16, 8}};
  const CopyCounts counts[] = {{12, 12, 12}, {12, 6, 5}, {7, 3, 2},
                               {10, 0, 0},   {1, 1, 1},  {0, 0, 0}};
  for (const Geometry g : geometries) {
    const engine::ProcessingSize size = engine::NV12ProcessingSize(g.width, g.height);
    const uint64_t frame = Nv12Bytes(g.width, g.height);
    const uint64_t scaled = size.scaled ? Nv12Bytes(size.width, size.height) + frame : 0;
    for (const ScaledCopies kind : {ScaledCopies::ByTheScaler, ScaledCopies::Plain}) {
      for (const CopyCounts& c : counts) {
        SCOPED_TRACE(testing::Message()
                     << g.width << "x" << g.height << (kind == ScaledCopies::Plain ? " plain" : "")
                     << ", " << c.requests << " requests, " << c.handedOver << " handed over, "
                     << c.processed << " processed");
        FrameCopies copies(g.width, g.height, c, kind);
        uint64_t handed = 0, processed = 0;
        for (uint64_t i = 0; i < c.requests; ++i) {
          const uint64_t before = copies.WrittenBytes();
          copies.Round(i);
          const uint64_t round = copies.WrittenBytes() - before;
          ASSERT_GE(round, frame) << "every request is answered";
          // Besides its answer: nothing, a hand-over (a frame), a processed frame's scaled
          // copies, or both; their sizes differ in these geometries.
          const uint64_t extra = round - frame;
          const bool hand = extra == frame || extra == frame + scaled;
          const bool proc = scaled != 0 && (extra == scaled || extra == frame + scaled);
          EXPECT_TRUE(extra == 0 || hand || proc) << "round " << i << " wrote " << round;
          handed += hand ? 1 : 0;
          processed += proc ? 1 : 0;
        }
        EXPECT_EQ(handed, c.handedOver);
        if (size.scaled) {
          EXPECT_EQ(processed, c.processed);
        }
        EXPECT_EQ(copies.WrittenBytes(),
                  (c.requests + c.handedOver) * frame + (size.scaled ? c.processed * scaled : 0));
      }
    }
  }
}

// The rounds run on a thread of their own, between its two calls, every one of them.
TEST(FrameCopies, RunCopiesMakesEveryRoundOnAThreadOfItsOwn) {
  const CopyCounts counts{9, 5, 4};
  FrameCopies copies(16, 730, counts, ScaledCopies::ByTheScaler);
  FrameCopies alone(16, 730, counts, ScaledCopies::ByTheScaler);
  for (uint64_t i = 0; i < counts.requests; ++i) alone.Round(i);
  std::thread::id copier;
  uint64_t atStart = 1, atEnd = 0;
  RunCopies(
      copies, counts.requests, 1000,
      [&] {
        copier = std::this_thread::get_id();
        atStart = copies.WrittenBytes();
      },
      [&] { atEnd = copies.WrittenBytes(); });
  EXPECT_NE(copier, std::thread::id());
  EXPECT_NE(copier, std::this_thread::get_id());
  EXPECT_EQ(atStart, 0u);
  EXPECT_EQ(atEnd, alone.WrittenBytes());
  EXPECT_EQ(copies.WrittenBytes(), alone.WrittenBytes());
}

}  // namespace
}  // namespace service::bench
