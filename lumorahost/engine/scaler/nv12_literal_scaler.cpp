// Kept apart from the fast paths' shared geometry on purpose, so that a mistake there does
// not show up in both.
#include "engine/scaler/nv12_literal_scaler.h"

#include <algorithm>
#include <cstddef>

void ScaleNV12FrameLiteral(const uint8_t* source, uint8_t* destination, int32_t sourceWidth,
                           int32_t sourceHeight, int32_t destinationWidth,
                           int32_t destinationHeight) {
  // The lower limit keeps the divisors nonzero and sh / 2 - 1 from wrapping; the upper keeps sw *
  // 65536 within 32 bits (65535 * 65536 is 4294901760).
  for (int32_t size : {sourceWidth, sourceHeight, destinationWidth, destinationHeight}) {
    if (size < 2 || size > 65535) return;
  }
  const uint32_t sw = static_cast<uint32_t>(sourceWidth);
  const uint32_t sh = static_cast<uint32_t>(sourceHeight);
  const uint32_t dw = static_cast<uint32_t>(destinationWidth);
  const uint32_t dh = static_cast<uint32_t>(destinationHeight);
  // The added 1 makes up for the truncated division: from 10 to 30 columns, 3 * 21845 >> 16 is 0,
  // but 3 * 21846 >> 16 is 1.
  const uint32_t horizontalStep = (sw * 65536u) / dw + 1;
  const uint32_t verticalStep = (sh * 65536u) / dh + 1;
  const uint8_t* sourceChroma = source + static_cast<size_t>(sw) * sh;
  uint8_t* destinationChroma = destination + static_cast<size_t>(dw) * dh;
  const uint32_t rows = dh / 8 * 8;
  const uint32_t columns = dw / 8 * 8;
  const uint32_t lastChromaRow = sh / 2 - 1;
  // With a width of 5 the last whole pair starts at byte 2; column 4 unclamped would take its
  // second byte from the next row.
  const uint32_t lastPair = (sw - 2) / 2 * 2;

  for (uint32_t y = 0; y < rows; ++y) {
    const uint32_t sy = std::min((y * verticalStep) >> 16, sh - 1);
    for (uint32_t x = 0; x < columns; ++x) {
      // The rounded-up step can overshoot: from 2 to 65535 columns it is 3, and x = 65527 gives 2,
      // clamped to 1.
      const uint32_t sx = std::min((x * horizontalStep) >> 16, sw - 1);
      destination[static_cast<size_t>(y) * dw + x] = source[static_cast<size_t>(sy) * sw + sx];
      if (y % 2 == 0 && x % 2 == 0) {
        const size_t from = static_cast<size_t>(std::min(sy / 2, lastChromaRow)) * sw +
                            std::min(sx / 2 * 2, lastPair);
        const size_t to = static_cast<size_t>(y / 2) * dw + x;
        destinationChroma[to] = sourceChroma[from];
        destinationChroma[to + 1] = sourceChroma[from + 1];
      }
    }
  }
}
