// The choice of dump writer, and the system's writer in the form of each build.
#include "engine/transform/frame_dumps.h"

#include <atomic>

#ifdef _WIN32
#include "engine/transform/win32/system_frame_dumps.inc"
#else
#include "engine/transform/native/system_frame_dumps.inc"
#endif

namespace engine {

namespace {
std::atomic<FrameDumps*> replacement{nullptr};
}  // namespace

FrameDumps& CurrentFrameDumps() {
  FrameDumps* dumps = replacement.load();
  return dumps != nullptr ? *dumps : SystemFrameDumps();
}

void UseFrameDumps(FrameDumps* dumps) { replacement.store(dumps); }

}  // namespace engine
