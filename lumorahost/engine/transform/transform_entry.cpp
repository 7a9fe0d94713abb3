// The transform entry points over the process-wide frame state.
#include "engine/transform/transform_entry.h"

#include "channel/frame_state.h"

namespace {

// Builds a fresh description of the process-wide frame for each call and hands it to the engine's
// resize or no-resize transform, whose result goes back unchanged. The pixels are passed by
// pointer, not copied, so both buffers must stay in place at least until the transform returns.
engine::TransformFrame CurrentFrame() {
  return engine::TransformFrame{static_cast<int32_t>(channel::Frame.FrameWidth.load()),
                                static_cast<int32_t>(channel::Frame.FrameHeight.load()),
                                static_cast<int32_t>(channel::Frame.FrameStride.load()),
                                channel::Frame.FrameSize.load(),
                                SdkInputImage.format,
                                channel::Buffers.InputFrameBuffer.data(),
                                channel::Buffers.OutputFrameBuffer.data()};
}

}  // namespace

engine::TransformResult TransformImage_KOSDK_Effect_Resize() {
  return engine::TransformResize(CurrentFrame());
}

engine::TransformResult TransformImage_KOSDK_Effect_NoResize() {
  return engine::TransformNoResize(CurrentFrame());
}
