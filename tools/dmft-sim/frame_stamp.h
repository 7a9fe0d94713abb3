// The stamp dmft-sim writes into every frame it sends, and what it makes of an answer.
// A stamp has corners and edges. The corners are four luma blocks of 16 x 16 pixels in a
// row at the picture's top-left corner, and the same four at its bottom-right corner: the
// geometry's number, then the frame's sequence number in three digits of base 255, each
// block holding one byte from 1 to 255. The edges are columns 16 pixels wide down the
// whole picture in both planes: at the left edge (below the top-left corner) every byte
// holds the last digit, at the right edge (above the bottom-right corner) the middle
// digit; in the NV12 chroma plane each edge is 16 bytes of every row, in YUY2 the chroma
// bytes of the edge's pixels hold the digit too. Blocks and edges survive the service's
// nearest-neighbour scaling of large frames, and the SDK stand-in puts corners and edges
// back as they came in after its effects, so a processed frame carries in every row of
// both planes the stamp of the frame it was made from: a band of rows or a plane taken
// from another frame shows another digit there.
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
inline constexpr uint32_t kStampEdge = 16;
inline constexpr uint32_t kLargestSequence = 255u * 255u * 255u - 1u;

struct Stamp {
  uint8_t geometry = 0;   // 1 to 255
  uint32_t sequence = 0;  // 0 to kLargestSequence

  bool operator==(const Stamp&) const = default;
};

// The bytes of a frame of this geometry, as the service counts them.
uint64_t FrameBytes(const Geometry& geometry);
// Whether the geometry can carry a stamp: width at least five blocks (a corner beside an
// edge), height at least two blocks' worth, stride at least one row of the picture.
bool CanStamp(const Geometry& geometry);

// Writes the stamp into both corners and both edges of `frame`.
void WriteStamp(uint8_t* frame, const Geometry& geometry, const Stamp& stamp);
// The stamp of one corner (read at each block's centre); nothing when a block holds 0.
std::optional<Stamp> ReadStamp(const uint8_t* frame, const Geometry& geometry, bool bottomRight);
// Whether every row of both edges, in both planes, holds the digits of `stamp`. The rows
// within kEdgeMargin of a corner are not read at that edge (the scaling may move a
// corner's row there); the other edge covers them.
bool EdgesHold(const uint8_t* frame, const Geometry& geometry, const Stamp& stamp);
inline constexpr uint32_t kEdgeMargin = 4;

enum class AnswerKind {
  OwnInput,   // the request's frame, unchanged
  Processed,  // a whole frame processed from an earlier request of the same geometry
  Torn,       // corners or edges of different frames, or of no frame at all
  Foreign,    // a whole frame, but of another geometry, an earlier connection or a request
              // not yet sent
  Stale,      // processed from a frame sent longer ago than the run allows
};

struct Verdict {
  AnswerKind kind = AnswerKind::Torn;
  Stamp stamp;  // the frame the answer came from (Processed, OwnInput, Stale)
};

// `answer` and `sent` are the record's frame after and before the request; `request` is
// the stamp written into it. A processed answer must come from a request sent from
// `firstSequence` on (sequence numbers counted on from there, past kLargestSequence to 0)
// and before `request`.
Verdict Judge(const uint8_t* answer, const uint8_t* sent, const Geometry& geometry,
              const Stamp& request, uint32_t firstSequence);

// Without a stamp (for a real SDK, which rewrites it): the request's own input, or else an
// answer taken as processed, not judged further; its stamp stands for its bytes (a hash of
// them in `sequence`), so that a repeat of the same result shows as one.
Verdict JudgeUnstamped(const uint8_t* answer, const uint8_t* sent, const Geometry& geometry,
                       const Stamp& request);

}  // namespace dmft_sim
