// For tests: frames that say which request they came from, in every band of rows. A
// request's frame is cut into three bands of rows; every row of a band holds the same
// luma byte and the same pair of chroma bytes, all three made from the request's number
// and the band's index, so a band of another frame carries another number. The chroma
// stays out of the SDK stand-in's skin tones (U at 128 or above), so it finds no person:
// its blur is the only effect that changes pixels, and blur keeps every row uniform and
// the middle quarter of every band as it was (a box of radius up to about a thirtieth of
// the height, three passes). The stand-in may put columns at the picture's sides back as
// they came in. An answer is judged whole: every row of every plane one value between its
// sides, each band's middle exactly the marks of one request, and the rows between two
// middles no further out than the marks of the two bands they lie between.
#pragma once

#include <cstdint>

#include "channel/frame_size.h"

namespace frames::testing {

// The largest request number the marks hold.
constexpr uint32_t kMaxBandedSequence = 39999;

// Writes request `sequence`'s frame (1 to kMaxBandedSequence) of geometry `g` (NV12 or
// YUY2, height a multiple of 6, no row padding judged).
void FillBanded(uint8_t* frame, const channel::FrameGeometry& g, uint32_t sequence);

struct BandedVerdict {
  enum class Kind {
    Own,      // request `sequence`'s own frame, byte for byte
    Earlier,  // the whole frame of an earlier request, `sequence`
    Wrong     // neither: torn, stale in part, of another geometry, or of a later request
  };
  Kind kind = Kind::Wrong;
  uint32_t sequence = 0;
  // For Earlier: whether the rows between the bands' middles differ from that request's
  // own frame, as the stand-in's blur makes them.
  bool changed = false;
};

// Judges the answer to request `sequence` of geometry `g`.
BandedVerdict JudgeBanded(const uint8_t* answer, const channel::FrameGeometry& g,
                          uint32_t sequence);

}  // namespace frames::testing
