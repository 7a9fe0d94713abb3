// A synthetic camera picture: a person-like figure (head, neck and shoulders in skin-tone
// chroma, with a textured skin, dark eyes and a mouth) that sways over a textured background
// of blue, teal, green and grey tones, none of them skin-tone. Drawn into the caller's NV12
// or YUY2 buffer for a frame number, at any even size; the same number always draws the
// same picture.
#pragma once

#include <cstdint>

namespace camera_scene {

enum class PixelFormat { Nv12, Yuy2 };

// The caller's buffer. NV12: `height` luma rows of `width` bytes, then height / 2 rows of
// interleaved U,V pairs, every row `stride` bytes apart. YUY2: `height` rows of Y0 U Y1 V
// for each pixel pair, `stride` bytes apart.
struct FrameBuffer {
  uint8_t* data = nullptr;
  PixelFormat format = PixelFormat::Nv12;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

struct Ellipse {
  double cx = 0, cy = 0, rx = 0, ry = 0;
  // Whether (x, y) lies inside the ellipse with both radii grown by `grow` (shrunk when
  // negative).
  bool Holds(double x, double y, double grow = 0) const;
};

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool Holds(double x, double y, double grow = 0) const;
};

// Where the figure is in one frame, in pixel coordinates (a pixel's centre is at x + 0.5).
struct Figure {
  Ellipse head;
  Rect neck;
  Ellipse shoulders;  // its lower half lies below the picture
  Ellipse leftEye, rightEye, mouth;

  // Whether (x, y) is on the figure (eyes and mouth included), grown by `grow` pixels.
  bool Covers(double x, double y, double grow = 0) const;
  // Whether (x, y) is plain skin: on the figure, `inset` pixels or more inside its
  // outline, and `inset` pixels or more away from the eyes and the mouth.
  bool OnSkin(double x, double y, double inset) const;
};

// The figure of frame `frame` in a picture of that size: it sways left and right around
// the middle with a period of 150 frames, and at frame 0 it stands in the middle.
Figure FigureAt(int32_t width, int32_t height, uint64_t frame);

// Draws frame `frame` into `buffer`: exactly the picture, never a row's padding. False,
// with nothing written, when the buffer cannot hold such a picture: no data, a width or
// height below 2 or odd, or a stride below the picture's row.
bool Draw(const FrameBuffer& buffer, uint64_t frame);

}  // namespace camera_scene
