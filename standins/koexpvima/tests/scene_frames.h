// Test frames holding the synthetic camera scene, and reading their pixels back.
#pragma once

#include <cstdint>

#include "camera_scene.h"
#include "image_record.h"
#include "test_frames.h"

namespace koexp_standin::testing {

struct Yuv {
  int y, u, v;
};

// Draws scene frame `frame` into the picture of `target` (NV12 or YUY2); false, with
// nothing drawn, for a size the scene does not take (odd).
bool DrawScene(TestFrame& target, uint64_t frame);
// The frame as the worker sees it.
FrameImage ImageOf(TestFrame& frame);
// The luma of pixel (x, y) and the chroma sample that serves it.
Yuv PixelAt(const TestFrame& frame, int32_t x, int32_t y);
// Whether a colour lies in the foreground contract's skin-tone chroma range.
bool SkinChroma(const Yuv& colour);

}  // namespace koexp_standin::testing
