// The raised thread priority, in the form of each build, chosen here once.
#include "os/thread_priority.h"

#ifdef _WIN32
#include "os/win32/thread_priority.inc"
#else
#include "os/native/thread_priority.inc"
#endif
