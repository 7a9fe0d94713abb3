// Named shared region: the operating-system form is chosen here, once.
#include "kernel/shared_region.h"

#ifdef _WIN32
#include "kernel/win32/shared_region.inc"
#else
#include "kernel/native/shared_region.inc"
#endif
