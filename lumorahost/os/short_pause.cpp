// The system's short pause, in the form of each build, chosen here once.
#include "os/short_pause.h"

#ifdef _WIN32
#include "os/win32/short_pause.inc"
#else
#include "os/native/short_pause.inc"
#endif

namespace threads {

SystemShortPause::~SystemShortPause() = default;

}  // namespace threads
