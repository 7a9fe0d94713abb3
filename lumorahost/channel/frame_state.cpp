// The process-wide frame state.
#include "channel/frame_state.h"

namespace channel {

// Defines the frame words and buffers that the process shares, and a reset that copies the words
// from a freshly constructed set.
FrameStateWords Frame;
FrameBufferStore Buffers;

// Words are stored one by one, so a concurrent reader may see a mixture; Buffers keeps its bytes.
void ResetFrameState() {
  const FrameStateWords start;
  Frame.FrameWidth.store(start.FrameWidth.load());
  Frame.FrameHeight.store(start.FrameHeight.load());
  Frame.FrameStride.store(start.FrameStride.load());
  Frame.FrameMediaFormat.store(start.FrameMediaFormat.load());
  Frame.FrameSize.store(start.FrameSize.load());
  Frame.isSetupInProgress.store(start.isSetupInProgress.load());
  Frame.isServiceStopping.store(start.isServiceStopping.load());
}

}  // namespace channel
