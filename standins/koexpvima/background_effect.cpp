// Background blur and replacement.
#include "background_effect.h"

#include "mask_blend.h"

namespace koexp_standin {
namespace {

// Builds a complete background picture, blurred or replaced, and then mixes it into the frame
// under the foreground mask. The blur goes to a separate picture, so the frame still holds its
// sharp foreground when the planes are mixed.
constexpr int32_t kBlurPasses = 3;

}  // namespace

int32_t BlurRadius(uint8_t strength, int32_t height) {
  const int64_t scaled = int64_t{strength} * height;
  // Rounds strength * height / 2880 up: at 720 rows strength 128 gives 32, and strength 1 gives 1
  // instead of 0.
  return static_cast<int32_t>((scaled + 2879) / 2880);
}

void BackgroundEffect::Apply(PlanarPicture& picture, const ForegroundMask& mask,
                             const SegmentationSettings& settings) {
  if (!settings.enable) return;
  const PlanarPicture* background = nullptr;
  if (settings.effect == kKoExpSegmentationBackgroundImage && settings.background) {
    background = &replacement_.For(settings.background, picture);
  } else if (settings.effect == kKoExpSegmentationBlur) {
    const int32_t radius = BlurRadius(settings.blurStrength, picture.y.Height());
    if (radius == 0) return;
    Blur(picture, radius);
    background = &blurred_;
  }
  // An unknown effect, or replacement without an image, leaves the picture unchanged.
  if (background == nullptr) return;
  KeepForeground(picture.y, background->y, mask.Luma());
  KeepForeground(picture.u, background->u, mask.Chroma());
  KeepForeground(picture.v, background->v, mask.Chroma());
}

void BackgroundEffect::Blur(const PlanarPicture& picture, int32_t radius) {
  blurred_.y.Resize(picture.y.Width(), picture.y.Height());
  blurred_.u.Resize(picture.u.Width(), picture.u.Height());
  blurred_.v.Resize(picture.v.Width(), picture.v.Height());
  blurred_.chromaRows = picture.chromaRows;
  // The chroma planes have half the columns (and half the rows in NV12): half the radius.
  const int32_t chromaX = (radius + 1) / 2;
  // Rounding up keeps a luma radius of 1 at 1 in chroma. Where chroma has all the rows, the
  // vertical radius stays whole.
  const int32_t chromaY = picture.chromaRows == 2 ? chromaX : radius;
  blur_.Run(picture.y.View(), blurred_.y.View(), radius, radius, kBlurPasses);
  blur_.Run(picture.u.View(), blurred_.u.View(), chromaX, chromaY, kBlurPasses);
  blur_.Run(picture.v.View(), blurred_.v.View(), chromaX, chromaY, kBlurPasses);
}

}  // namespace koexp_standin
