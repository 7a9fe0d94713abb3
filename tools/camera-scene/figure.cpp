// The figure's shapes and where they stand in each frame.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera_scene.h"

namespace camera_scene {

bool Ellipse::Holds(double x, double y, double grow) const {
  const double ax = rx + grow;
  const double ay = ry + grow;
  // A shrink past a radius leaves no ellipse. Without this check the squaring below would hide the
  // sign: radius 1 with grow -3 gives -2, which would hold points like a radius of 2.
  if (ax <= 0 || ay <= 0) return false;
  const double dx = (x - cx) / ax;
  const double dy = (y - cy) / ay;
  return dx * dx + dy * dy <= 1.0;
}

bool Rect::Holds(double x, double y, double grow) const {
  // Left and top edges belong to the rectangle, right and bottom do not.
  return x >= left - grow && x < right + grow && y >= top - grow && y < bottom + grow;
}

bool Figure::Covers(double x, double y, double grow) const {
  return head.Holds(x, y, grow) || neck.Holds(x, y, grow) || shoulders.Holds(x, y, grow);
}

bool Figure::OnSkin(double x, double y, double inset) const {
  // The body shrinks while the eyes and mouth grow, so both margins use the same inset. Each body
  // shape shrinks on its own.
  return Covers(x, y, -inset) && !leftEye.Holds(x, y, inset) && !rightEye.Holds(x, y, inset) &&
         !mouth.Holds(x, y, inset);
}

Figure FigureAt(int32_t width, int32_t height, uint64_t frame) {
  const double w = width;
  const double h = height;
  // Sizes follow the shorter side, so that the figure keeps its shape in any picture.
  const double s = std::min(w, h);
  // The modulo comes before the conversion to double, so huge frame numbers lose no precision.
  const double phase = 2 * std::numbers::pi * static_cast<double>(frame % 150) / 150.0;
  const double cx = w / 2 + 0.2 * w * std::sin(phase);
  const double headY = 0.42 * h + 0.02 * h * std::sin(2 * phase);

  Figure figure;
  figure.head = {cx, headY, 0.14 * s, 0.19 * s};
  figure.neck = {cx - 0.07 * s, headY, cx + 0.07 * s, headY + 0.3 * s};
  // With s = h = 90 the centre is at 91.8 and the top at 64.8.
  figure.shoulders = {cx, h + 0.02 * s, 0.36 * s, 0.3 * s};
  const double eyeY = headY - 0.04 * s;
  figure.leftEye = {cx - 0.055 * s, eyeY, 0.025 * s, 0.015 * s};
  figure.rightEye = {cx + 0.055 * s, eyeY, 0.025 * s, 0.015 * s};
  figure.mouth = {cx, headY + 0.09 * s, 0.05 * s, 0.015 * s};
  return figure;
}

}  // namespace camera_scene
