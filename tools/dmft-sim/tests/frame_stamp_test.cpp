// Stamps in both corners, read back through the service's scaling, and the judgement of
// answers.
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

const Geometry kGeometries[] = {
    {1920, 1080, 1920, 1}, {640, 480, 704, 1}, {640, 480, 1280, 2}, {64, 32, 64, 1}};

TEST(FrameStamp, BothCornersReadBackWhatWasWritten) {
  for (const Geometry& g : kGeometries) {
    for (uint32_t sequence : {0u, 1u, 254u, 255u, 65024u, dmft_sim::kLargestSequence}) {
      std::vector<uint8_t> frame = Frame(g, 77);
      const Stamp stamp{200, sequence};
      dmft_sim::WriteStamp(frame.data(), g, stamp);
      EXPECT_EQ(dmft_sim::ReadStamp(frame.data(), g, false), stamp) << g.width << " " << sequence;
      EXPECT_EQ(dmft_sim::ReadStamp(frame.data(), g, true), stamp) << g.width << " " << sequence;
      // Bytes 1 to 3 never all zero: the service would take the frame as empty.
      EXPECT_NE(frame[1] | frame[2] | frame[3], 0);
    }
  }
  EXPECT_FALSE(dmft_sim::CanStamp({48, 480, 48, 1}));
  EXPECT_FALSE(dmft_sim::CanStamp({640, 16, 640, 1}));
  EXPECT_FALSE(dmft_sim::ReadStamp(Frame(kGeometries[0], 0).data(), kGeometries[0], false));
}

// Nearest neighbour, luma only, as the service scales large frames for the SDK and back.
std::vector<uint8_t> ScaleLuma(const std::vector<uint8_t>& from, uint32_t w, uint32_t h,
                               uint32_t toW, uint32_t toH) {
  std::vector<uint8_t> to(uint64_t{toW} * toH * 3 / 2, 128);
  for (uint32_t y = 0; y < toH; ++y) {
    for (uint32_t x = 0; x < toW; ++x) to[y * toW + x] = from[(y * h / toH) * w + x * w / toW];
  }
  return to;
}

TEST(FrameStamp, SurvivesScalingDownAndBack) {
  const Geometry g{1920, 1080, 1920, 1};
  std::vector<uint8_t> frame = Frame(g, 90);
  dmft_sim::WriteStamp(frame.data(), g, {9, 123456});
  const std::vector<uint8_t> back =
      ScaleLuma(ScaleLuma(frame, 1920, 1080, 1280, 720), 1280, 720, 1920, 1080);
  EXPECT_EQ(dmft_sim::ReadStamp(back.data(), g, false), (Stamp{9, 123456}));
  EXPECT_EQ(dmft_sim::ReadStamp(back.data(), g, true), (Stamp{9, 123456}));
}

TEST(FrameStamp, AnswersAreJudgedByTheirBytesAndBothStamps) {
  const Geometry g{640, 480, 640, 1};
  const Stamp request{5, 10};
  std::vector<uint8_t> sent = Frame(g, 60);
  dmft_sim::WriteStamp(sent.data(), g, request);

  std::vector<uint8_t> earlier = Frame(g, 30);  // processed from request 7
  dmft_sim::WriteStamp(earlier.data(), g, {5, 7});
  std::vector<uint8_t> torn = earlier;  // the second half still the request's input
  std::copy(sent.begin() + static_cast<std::ptrdiff_t>(sent.size() / 2), sent.end(),
            torn.begin() + static_cast<std::ptrdiff_t>(torn.size() / 2));
  std::vector<uint8_t> otherGeometry = Frame(g, 30);
  dmft_sim::WriteStamp(otherGeometry.data(), g, {6, 7});
  std::vector<uint8_t> notYetSent = Frame(g, 30);
  dmft_sim::WriteStamp(notYetSent.data(), g, {5, 11});
  std::vector<uint8_t> changedInput = sent;  // processed from this very request
  changedInput[g.width * 100] ^= 1;

  struct Case {
    const char* name;
    const std::vector<uint8_t>& answer;
    AnswerKind kind;
  };
  const Case cases[] = {{"own input", sent, AnswerKind::OwnInput},
                        {"earlier frame", earlier, AnswerKind::Processed},
                        {"torn", torn, AnswerKind::Torn},
                        {"other geometry", otherGeometry, AnswerKind::Foreign},
                        {"not yet sent", notYetSent, AnswerKind::Foreign},
                        {"this request processed", changedInput, AnswerKind::Foreign}};
  for (const Case& c : cases) {
    EXPECT_EQ(dmft_sim::Judge(c.answer.data(), sent.data(), g, request).kind, c.kind) << c.name;
  }
  EXPECT_EQ(dmft_sim::Judge(earlier.data(), sent.data(), g, request).stamp, (Stamp{5, 7}));
}

}  // namespace
