// The requests a hostile DMFT sends: headers with every combination of extreme width,
// height, stride and format, and how much of the record the service may write in answer
// to each.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_stamp.h"

namespace dmft_hostile {

// A request's header fields as dmft-sim writes them.
using Header = dmft_sim::Geometry;

// Every combination of the extreme values of each field: widths and heights from 0 to
// 0xFFFFFFFF around the real sizes, strides below, at and above the row and at the
// limit, the two formats and unknown codes.
std::vector<Header> ExtremeHeaders();

// The bytes of frameData that the service may write in answer to a CMD_PROCESS with this
// header: the frame as the channel counts it (YUY2 packed, whatever the stride) when it
// fits and its format is NV12 or YUY2, none when it is refused (too large, or of a format
// the service does not process).
uint64_t WritableBytes(const Header& header);

}  // namespace dmft_hostile
