/*
 * Describes the caller's memory to the camera scene as a frame buffer, so the scene draws straight
 * into it; a format other than 2 is drawn as NV12.
 */
#include "scene_frame.h"

#include "camera_scene.h"

namespace dmft_sim {

bool DrawScene(uint8_t* frame, const Geometry& geometry, uint64_t index) {
  camera_scene::FrameBuffer buffer;
  buffer.data = frame;
  buffer.format =
      geometry.format == 2 ? camera_scene::PixelFormat::Yuy2 : camera_scene::PixelFormat::Nv12;
  buffer.width = static_cast<int32_t>(geometry.width);
  buffer.height = static_cast<int32_t>(geometry.height);
  buffer.stride = static_cast<int32_t>(geometry.stride);
  return camera_scene::Draw(buffer, index);
}

}  // namespace dmft_sim
