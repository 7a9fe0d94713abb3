// What a frame comes out as until the real effects are written: the luma of a centred
// rectangle (half the width and half the height) turned negative, everything else copied.
#pragma once

#include "image_record.h"

namespace koexp_standin {

// Writes the output picture of `frame` from its input: width pixels of each of height
// rows (and of the height / 2 chroma rows of NV12), never a row's padding.
void ApplyPlaceholder(const FramePair& frame);

}  // namespace koexp_standin
