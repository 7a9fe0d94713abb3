// The system's dump writer in the form of each build.
#include "engine/transform/frame_dumps.h"

#ifdef _WIN32
#include "engine/transform/win32/system_frame_dumps.inc"
#else
#include "engine/transform/native/system_frame_dumps.inc"
#endif
