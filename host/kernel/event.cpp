// Named event: the operating-system form is chosen here, once.
#include "kernel/event.h"

#ifdef _WIN32
#include "kernel/win32/event.inc"
#else
#include "kernel/native/event.inc"
#endif
