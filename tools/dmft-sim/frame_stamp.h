// The stamp dmft-sim writes into every frame it sends, and what it makes of an answer.
// A stamp is four luma blocks of 16 x 16 pixels in a row at the picture's top-left corner,
// and the same four at its bottom-right corner: the geometry's number, then the frame's
// sequence number in three digits of base 255, each block holding one byte from 1 to
// 255. Blocks survive the service's scaling of large frames, and the SDK stand-in leaves
// both corners as they came in, so a processed frame carries the stamp of the frame it
// was made from; a torn answer has two different stamps.
#pragma once

#include <cstdint>
#include <optional>

namespace dmft_sim {

// A frame in the record, as the header gives it. format: 1 NV12, 2 YUY2.
struct Geometry {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  uint32_t format = 1;

  bool operator==(const Geometry&) const = default;
};

inline constexpr uint32_t kStampBlock = 16;
inline constexpr uint32_t kStampBlocks = 4;
inline constexpr uint32_t kLargestSequence = 255u * 255u * 255u - 1u;

struct Stamp {
  uint8_t geometry = 0;   // 1 to 255
  uint32_t sequence = 0;  // 0 to kLargestSequence

  bool operator==(const Stamp&) const = default;
};

// The bytes of a frame of this geometry, as the service counts them.
uint64_t FrameBytes(const Geometry& geometry);
// Whether the geometry can carry a stamp: width at least four blocks, height at least two
// blocks' worth, stride at least one row of the picture.
bool CanStamp(const Geometry& geometry);

// Writes the stamp into both corners of `frame`.
void WriteStamp(uint8_t* frame, const Geometry& geometry, const Stamp& stamp);
// The stamp of one corner (read at each block's centre); nothing when a block holds 0.
std::optional<Stamp> ReadStamp(const uint8_t* frame, const Geometry& geometry, bool bottomRight);

enum class AnswerKind {
  OwnInput,   // the request's frame, unchanged
  Processed,  // a whole frame processed from an earlier request of the same geometry
  Torn,       // corners of different frames, or of no frame at all
  Foreign,    // a whole frame, but of another geometry or a request not yet sent
};

struct Verdict {
  AnswerKind kind = AnswerKind::Torn;
  Stamp stamp;  // the frame the answer came from (Processed, OwnInput)
};

// `answer` and `sent` are the record's frame after and before the request; `request` is
// the stamp written into it.
Verdict Judge(const uint8_t* answer, const uint8_t* sent, const Geometry& geometry,
              const Stamp& request);

}  // namespace dmft_sim
