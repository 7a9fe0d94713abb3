// Stamps in both corners and both edges, read back through the service's scaling, and the
// judgement of answers.
#include <gtest/gtest.h>

#include <vector>

#include "frame_stamp.h"

namespace {

using dmft_sim::AnswerKind;
using dmft_sim::Geometry;
using dmft_sim::Stamp;

std::vector<uint8_t> Frame(const Geometry& g, uint8_t fill) {
  return std::vector<uint8_t>(dmft_sim::FrameBytes(g), fill);
}

// Width, height, stride and format (1 is NV12, 2 is YUY2): NV12 without padding, NV12 with 64
// bytes of padding a row, YUY2 at two bytes a pixel, and a frame close to the smallest that can be
// stamped.
const Geometry kGeometries[] = {
    {1920, 1080, 1920, 1}, {640, 480, 704, 1}, {640, 480, 1280, 2}, {80, 32, 80, 1}};

TEST(FrameStamp, BothCornersAndBothEdgesReadBackWhatWasWritten) {
  for (const Geometry& g : kGeometries) {
    for (uint32_t sequence : {0u, 1u, 254u, 255u, 65024u, dmft_sim::kLargestSequence}) {
      std::vector<uint8_t> frame = Frame(g, 77);
      const Stamp stamp{200, sequence};
      dmft_sim::WriteStamp(frame.data(), g, stamp);
      // The last argument picks the corner, so the two calls show that each corner alone gives the
      // whole stamp.
      EXPECT_EQ(dmft_sim::ReadStamp(frame.data(), g, false), stamp) << g.width << " " << sequence;
      EXPECT_EQ(dmft_sim::ReadStamp(frame.data(), g, true), stamp) << g.width << " " << sequence;
      EXPECT_TRUE(dmft_sim::EdgesHold(frame.data(), g, stamp)) << g.width << " " << sequence;
      // Either edge tells the stamp from one whose last or middle digit differs.
      for (uint32_t other : {sequence ^ 1u, sequence ^ 256u}) {
        // Flipping a clear bit raises the number (254 ^ 1 is 255), which near the top of the range
        // can pass the largest sequence; no frame carries such a number.
        if (other > dmft_sim::kLargestSequence) continue;
        EXPECT_FALSE(dmft_sim::EdgesHold(frame.data(), g, {200, other}))
            << sequence << " " << other;
      }
      // Bytes 1 to 3 never all zero: the service would take the frame as empty.
      EXPECT_NE(frame[1] | frame[2] | frame[3], 0);
    }
  }
  // Too narrow twice, then too low. 78 is just under the 80 that the last of kGeometries is
  // stamped at, and 16 is half its height.
  EXPECT_FALSE(dmft_sim::CanStamp({48, 480, 48, 1}));
  EXPECT_FALSE(dmft_sim::CanStamp({78, 480, 78, 1}));
  EXPECT_FALSE(dmft_sim::CanStamp({640, 16, 640, 1}));
  // A blank frame reads as having no stamp, not as one with the number 0.
  EXPECT_FALSE(dmft_sim::ReadStamp(Frame(kGeometries[0], 0).data(), kGeometries[0], false));
}

// Nearest neighbour, both NV12 planes, as the service scales large frames for the SDK and
// back.
std::vector<uint8_t> ScaleNv12(const std::vector<uint8_t>& from, uint32_t w, uint32_t h,
                               uint32_t toW, uint32_t toH) {
  // Both sizes are taken as unpadded and even: the width serves as the stride, and the chroma
  // plane has half the rows.
  std::vector<uint8_t> to(uint64_t{toW} * toH * 3 / 2);
  for (uint32_t y = 0; y < toH; ++y) {
    // The division rounds down. From 1920 to 1280, columns 0, 1, 2 read 0, 1, 3, so column 2 is
    // lost; on the way back columns 0 to 3 show the original 0, 0, 1, 3.
    for (uint32_t x = 0; x < toW; ++x) to[y * toW + x] = from[(y * h / toH) * w + x * w / toW];
  }
  const uint8_t* fromChroma = from.data() + uint64_t{w} * h;
  uint8_t* toChroma = to.data() + uint64_t{toW} * toH;
  for (uint32_t y = 0; y < toH / 2; ++y) {
    for (uint32_t x = 0; x < toW / 2; ++x) {
      // x counts chroma pairs and is doubled after scaling, which keeps the source on the first
      // byte of a pair. From 1920 to 1280, pair 2 reads pair 3: bytes 6 and 7 go to 4 and 5.
      // Scaling byte offsets instead could swap the two samples.
      const uint64_t source = uint64_t{y * h / toH} * w + uint64_t{x * w / toW} * 2;
      toChroma[y * toW + 2 * x] = fromChroma[source];
      toChroma[y * toW + 2 * x + 1] = fromChroma[source + 1];
    }
  }
  return to;
}

TEST(FrameStamp, SurvivesScalingDownAndBack) {
  const Geometry g{1920, 1080, 1920, 1};
  std::vector<uint8_t> frame = Frame(g, 90);
  // 123456 needs more than 16 bits, so the highest part of the number has to survive the scaling
  // too.
  dmft_sim::WriteStamp(frame.data(), g, {9, 123456});
  // Ratios of 1.5 and 2: one drops every third row and column, the other every second.
  for (const auto& [w, h] : {std::pair{1280u, 720u}, std::pair{960u, 540u}}) {
    const std::vector<uint8_t> back =
        ScaleNv12(ScaleNv12(frame, 1920, 1080, w, h), w, h, 1920, 1080);
    EXPECT_EQ(dmft_sim::ReadStamp(back.data(), g, false), (Stamp{9, 123456})) << w;
    EXPECT_EQ(dmft_sim::ReadStamp(back.data(), g, true), (Stamp{9, 123456})) << w;
    EXPECT_TRUE(dmft_sim::EdgesHold(back.data(), g, {9, 123456})) << w;
  }
}

// Rows [first, end) of each plane's rows (NV12 chroma rows after the luma rows) copied
// from `from` into `into`.
std::vector<uint8_t> WithRows(std::vector<uint8_t> into, const std::vector<uint8_t>& from,
                              const Geometry& g, uint32_t first, uint32_t end) {
  // Rows are counted through both planes: at 640x480, 0 to 479 are luma and 480 to 719 chroma.
  // `into` is a copy, so the caller's frame stays as it was for the next case.
  std::copy(from.begin() + first * g.stride, from.begin() + end * g.stride,
            into.begin() + first * g.stride);
  return into;
}

TEST(FrameStamp, AnswersAreJudgedByTheirBytesAndTheWholeStamp) {
  const Geometry g{640, 480, 640, 1};
  const Stamp request{5, 10};
  std::vector<uint8_t> sent = Frame(g, 60);
  dmft_sim::WriteStamp(sent.data(), g, request);

  std::vector<uint8_t> earlier = Frame(g, 30);  // processed from request 7
  dmft_sim::WriteStamp(earlier.data(), g, {5, 7});
  std::vector<uint8_t> later = Frame(g, 31);  // processed from request 8
  dmft_sim::WriteStamp(later.data(), g, {5, 8});
  // The pixels equal those of `earlier`; only the stamp's first number differs, so that number
  // alone must make the answer foreign.
  std::vector<uint8_t> otherGeometry = Frame(g, 30);
  dmft_sim::WriteStamp(otherGeometry.data(), g, {6, 7});
  std::vector<uint8_t> notYetSent = Frame(g, 30);
  dmft_sim::WriteStamp(notYetSent.data(), g, {5, 11});
  std::vector<uint8_t> changedInput = sent;  // processed from this very request
  // One bit in the first byte of row 100, which lies in the left edge. The answer no longer equals
  // the input, yet the stamp still reads as request 10, which is not an earlier frame.
  changedInput[g.width * 100] ^= 1;
  std::vector<uint8_t> wrapped = Frame(g, 30);  // sent before the numbers ran over
  dmft_sim::WriteStamp(wrapped.data(), g, {5, dmft_sim::kLargestSequence});

  struct Case {
    const char* name;
    std::vector<uint8_t> answer;
    // The connection's first number. A stamp from before it belongs to an earlier connection: with
    // 8, the answer made from 7 is foreign, though 7 comes before request 10.
    uint32_t firstSequence;
    AnswerKind kind;
  };
  // The torn cases mix frames that would each be accepted whole. Rows 238 to 240 and 100 to 379
  // lie clear of the corners, so the edges have to give them away, and the chroma case leaves the
  // luma plane whole.
  const Case cases[] = {
      {"own input", sent, 0, AnswerKind::OwnInput},
      {"earlier frame", earlier, 0, AnswerKind::Processed},
      {"second half still the input", WithRows(earlier, sent, g, 360, 720), 0, AnswerKind::Torn},
      {"three middle rows of the input", WithRows(earlier, sent, g, 238, 241), 0, AnswerKind::Torn},
      {"luma rows 100 to 379 of another frame", WithRows(earlier, later, g, 100, 380), 0,
       AnswerKind::Torn},
      {"chroma plane of another frame", WithRows(later, earlier, g, 480, 720), 0, AnswerKind::Torn},
      {"other geometry", otherGeometry, 0, AnswerKind::Foreign},
      {"not yet sent", notYetSent, 0, AnswerKind::Foreign},
      {"this request processed", changedInput, 0, AnswerKind::Foreign},
      {"earlier connection", earlier, 8, AnswerKind::Foreign},
      {"sent before the numbers ran over", wrapped, dmft_sim::kLargestSequence - 3,
       AnswerKind::Processed},
  };
  for (const Case& c : cases) {
    // A start above 10 means the numbers ran over since, so the request becomes 2: the largest
    // sequence then lies between the start and the request, although it is the greater number.
    const Stamp asked = c.firstSequence > request.sequence ? Stamp{5, 2} : request;
    EXPECT_EQ(dmft_sim::Judge(c.answer.data(), sent.data(), g, asked, c.firstSequence).kind, c.kind)
        << c.name;
  }
  // The verdict carries the stamp of the source frame, 7, not the request's 10; PairSaver in
  // dmft_sim_main.cpp finds the matching input by it.
  EXPECT_EQ(dmft_sim::Judge(earlier.data(), sent.data(), g, request, 0).stamp, (Stamp{5, 7}));
}

}  // namespace
