// The control manager's status sink in the form of each build.
#include "service/service_status.h"

#ifdef _WIN32
#include "service/win32/system_status_sink.inc"
#else
#include "service/native/system_status_sink.inc"
#endif
