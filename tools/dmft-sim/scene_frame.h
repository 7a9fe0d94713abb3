// The camera scene drawn into a frame of the channel's geometry.
#pragma once

#include <cstdint>

#include "frame_stamp.h"

namespace dmft_sim {

// Draws frame `index` of the moving camera scene into `frame`; false (nothing drawn) for a
// geometry the scene cannot fill.
bool DrawScene(uint8_t* frame, const Geometry& geometry, uint64_t index);

}  // namespace dmft_sim
