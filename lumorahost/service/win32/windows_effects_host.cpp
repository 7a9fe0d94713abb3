// The effects service's host on Windows.
#include "service/win32/windows_effects_host.h"

#include "engine/transform/frame_dumps.h"
#include "os/media_clock.h"

namespace service::win32 {

WindowsEffectsHost::WindowsEffectsHost()
    : state_(std::make_unique<frames::HostState>(
          engine::EngineServices{engine::SystemMediaClock(), engine::SystemFrameDumps()})) {}

}  // namespace service::win32
