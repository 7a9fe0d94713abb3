// The size at which the SDK sees a frame, and whether a frame can be handed to it at all.
#pragma once

#include <cstdint>

namespace engine {

struct ProcessingSize {
  int32_t width;
  int32_t height;
  bool scaled;  // the frame is scaled down to this size, and the result back up
};

// An NV12 frame of at most 720 rows is processed as it is; a taller one at 1280 x 720
// (16:9), 800 x 600 (4:3), else at half its size, rounded down to even sizes, which is
// all NV12 can lay out.
ProcessingSize NV12ProcessingSize(int32_t width, int32_t height);

// Whether a frame's geometry describes a picture the SDK can be given: positive even
// sizes, and for NV12 rows that fit in the stride. The 2-byte format's frame is packed
// (rows of twice the width, as the channel sizes it), so its header's stride plays no
// part; its picture must lie within the frame's bytes (a format the channel sized by
// another rule may be shorter). An NV12 frame that is scaled must also be one the scaler writes
// whole in both directions: the frame and its processing size each at least 8 x 8 and at most 65535
// x 65535. Anything else passes through untouched by the SDK.
bool ProcessableNV12(int32_t width, int32_t height, int32_t stride);
bool ProcessablePacked(int32_t width, int32_t height, uint32_t frameBytes);

}  // namespace engine
