// A frame as a picture to save: NV12 or YUY2 (BT.601, limited range) turned into BGRA.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_stamp.h"

namespace dmft_sim {

// width * height pixels of 4 bytes, B G R A, rows without padding.
std::vector<uint8_t> ToBgra(const uint8_t* frame, const Geometry& geometry);

}  // namespace dmft_sim
