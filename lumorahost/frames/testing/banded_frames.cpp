// Frames marked with their request's number in every band of rows.
#include "frames/testing/banded_frames.h"

#include <algorithm>
#include <cstring>

#include "channel/dmft_channel.h"

namespace frames::testing {

namespace {

constexpr uint32_t kBands = 3;

enum Component : uint32_t { kY, kU, kV };

// The marks: luma and V hold the number's two digits of base 200 (each 16 to 215), U the
// number modulo 97 again (128 to 227); each band shifts all three.
uint8_t Mark(uint32_t sequence, uint32_t band, Component component) {
  switch (component) {
    case kY:
      return static_cast<uint8_t>(16 + (sequence % 200 + 61 * band) % 200);
    case kU:
      return static_cast<uint8_t>(128 + (sequence % 97 + 37 * band) % 100);
    case kV:
      return static_cast<uint8_t>(16 + (sequence / 200 + 29 * band) % 200);
  }
  return 0;
}

// One plane as rows of a repeating pattern of components.
struct Plane {
  uint32_t offset;  // of its first row in the frame
  uint32_t rows;
  uint32_t rowStride;  // bytes from one row to the next
  uint32_t rowBytes;   // the picture's bytes of a row
  uint32_t period;     // components in the pattern
  Component pattern[4];
};

// NV12: the luma plane, then the interleaved chroma rows; YUY2: one plane of Y U Y V.
uint32_t PlanesOf(const channel::FrameGeometry& g, Plane (&planes)[2]) {
  if (g.mediaFormat == DMFT_FORMAT_YUY2) {
    planes[0] = {0, g.height, g.stride, g.width * 2, 4, {kY, kU, kY, kV}};
    return 1;
  }
  planes[0] = {0, g.height, g.stride, g.width, 1, {kY}};
  planes[1] = {g.height * g.stride, g.height / 2, g.stride, g.width, 2, {kU, kV}};
  return 2;
}

uint32_t BandOf(const Plane& plane, uint32_t row) { return row * kBands / plane.rows; }

void FillPlane(uint8_t* frame, const Plane& plane, uint32_t sequence) {
  for (uint32_t row = 0; row < plane.rows; ++row) {
    uint8_t* bytes = frame + plane.offset + row * plane.rowStride;
    const uint32_t band = BandOf(plane, row);
    for (uint32_t k = 0; k < plane.period; ++k) bytes[k] = Mark(sequence, band, plane.pattern[k]);
    for (uint32_t done = plane.period; done < plane.rowBytes; done *= 2)
      std::memcpy(bytes + done, bytes, std::min(done, plane.rowBytes - done));
  }
}

// Whether a row's pattern of components `values` is allowed for band `band`: exactly the
// band's marks where `exact`, else each between the band's mark and `neighbour`'s.
bool RowValuesFit(const uint8_t* values, const Plane& plane, uint32_t sequence, uint32_t band,
                  bool exact, uint32_t neighbour) {
  for (uint32_t k = 0; k < plane.period; ++k) {
    const uint8_t own = Mark(sequence, band, plane.pattern[k]);
    if (values[k] == own) continue;
    if (exact) return false;
    const uint8_t other = Mark(sequence, neighbour, plane.pattern[k]);
    if (values[k] < std::min(own, other) || values[k] > std::max(own, other)) return false;
  }
  return true;
}

// Whether every row of `plane` lies where request `sequence`'s frame after a blur may: its
// band's marks at both ends (the stand-in puts columns at the picture's sides back as they
// came in), and between them one value of each component, exactly the band's marks in the
// band's middle quarter and in the outer parts of the first and last bands, between the
// band's marks and its neighbour's elsewhere. Sets `changed` when a row differs from the
// frame as it was sent.
bool PlaneOf(const uint8_t* frame, const Plane& plane, uint32_t sequence, bool& changed) {
  const uint32_t bandRows = plane.rows / kBands;
  const uint32_t margin = bandRows * 3 / 8;
  const uint32_t period = plane.period;
  for (uint32_t row = 0; row < plane.rows; ++row) {
    const uint8_t* bytes = frame + plane.offset + row * plane.rowStride;
    const uint32_t band = BandOf(plane, row);
    const auto own = [&](uint32_t at) {
      return bytes[at] == Mark(sequence, band, plane.pattern[at % period]);
    };
    uint32_t left = 0, right = plane.rowBytes;
    if (std::memcmp(bytes, bytes + period, right - period) == 0) {
      bool asSent = true;
      for (uint32_t k = 0; k < period; ++k) asSent = asSent && own(k);
      if (asSent) continue;
    } else {
      while (left < right && own(left)) ++left;
      while (right > left && own(right - 1)) --right;
      left -= left % period;
      right += (period - right % period) % period;
      if (right - left <= period ||
          std::memcmp(bytes + left, bytes + left + period, right - left - period) != 0)
        return false;
    }
    const uint32_t inBand = row - band * bandRows;
    const bool towardsPrevious = inBand < margin && band > 0;
    const bool towardsNext = inBand >= bandRows - margin && band + 1 < kBands;
    const bool exact = !towardsPrevious && !towardsNext;
    if (!RowValuesFit(bytes + left, plane, sequence, band, exact,
                      towardsPrevious ? band - 1 : band + 1))
      return false;
    changed = true;
  }
  return true;
}

// The number the first band's marks hold (the first luma byte and the first V byte), or 0.
uint32_t NumberOf(const uint8_t* answer, const channel::FrameGeometry& g) {
  const uint8_t y = answer[0];
  const uint8_t v = g.mediaFormat == DMFT_FORMAT_YUY2 ? answer[3] : answer[g.height * g.stride + 1];
  if (y < 16 || y > 215 || v < 16 || v > 215) return 0;
  const uint32_t sequence = static_cast<uint32_t>(v - 16) * 200 + (y - 16);
  return sequence <= kMaxBandedSequence ? sequence : 0;
}

}  // namespace

void FillBanded(uint8_t* frame, const channel::FrameGeometry& g, uint32_t sequence) {
  Plane planes[2];
  const uint32_t count = PlanesOf(g, planes);
  for (uint32_t i = 0; i < count; ++i) FillPlane(frame, planes[i], sequence);
}

BandedVerdict JudgeBanded(const uint8_t* answer, const channel::FrameGeometry& g,
                          uint32_t sequence) {
  BandedVerdict verdict;
  const uint32_t number = NumberOf(answer, g);
  if (number == 0 || number > sequence) return verdict;
  Plane planes[2];
  const uint32_t count = PlanesOf(g, planes);
  bool changed = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!PlaneOf(answer, planes[i], number, changed)) return verdict;
  }
  // The request's own frame cannot have come back processed: answers are a frame behind.
  if (number == sequence && changed) return verdict;
  verdict.kind = number == sequence ? BandedVerdict::Kind::Own : BandedVerdict::Kind::Earlier;
  verdict.sequence = number;
  verdict.changed = changed;
  return verdict;
}

}  // namespace frames::testing
