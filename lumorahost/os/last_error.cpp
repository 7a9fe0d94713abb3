// The last system error of the calling thread: the operating-system form is chosen here, once.
#include "os/last_error.h"

#ifdef _WIN32
#include "os/win32/last_error.inc"
#else
#include "os/native/last_error.inc"
#endif
