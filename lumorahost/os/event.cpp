// Named event: the operating-system form is chosen here, once.
#include "os/event.h"

#ifdef _WIN32
#include "os/win32/event.inc"
#else
#include "os/native/event.inc"
#endif
