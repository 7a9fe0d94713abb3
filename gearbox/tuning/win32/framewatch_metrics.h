// The frame-metrics operations of FramewatchAPI.dll behind the session's interface.
#pragma once

#include "tuning/frame_metrics.h"

namespace gearbox {

FrameMetrics& FramewatchMetrics();

}  // namespace gearbox
