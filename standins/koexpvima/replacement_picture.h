// The configured background image made ready for frames: scaled to cover the frame
// (keeping its proportions, the middle kept where it is wider or taller) and converted
// from BGRA to BT.601 limited-range Y, U, V at the frame's plane sizes. Kept until the image
// or the frame's geometry changes.
#pragma once

#include <memory>

#include "effect_settings.h"
#include "planar_picture.h"

namespace koexp_standin {

class ReplacementPicture {
 public:
  // The image as planes of the sizes of `frame`'s planes; made again only when the image
  // or those sizes differ from the last call.
  const PlanarPicture& For(const std::shared_ptr<const BackgroundImage>& image,
                           const PlanarPicture& frame);

 private:
  void Make(const BackgroundImage& image);

  std::shared_ptr<const BackgroundImage> image_;  // the image the planes were made of
  PlanarPicture planes_;
};

}  // namespace koexp_standin
