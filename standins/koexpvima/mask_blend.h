// Mixing two planes of a picture by the foreground's opacity.
#pragma once

#include <cstdint>

#include "plane.h"

namespace koexp_standin {

// Each sample of `picture` keeps its foreground share and takes the rest from
// `background`: where the opacity is 255 it stays as it is, where it is 0 it becomes the
// background's. All three planes have the same size.
void KeepForeground(Plane& picture, const Plane& background, const Plane& opacity);

}  // namespace koexp_standin
