// Security descriptor from SDDL text: the operating-system form is chosen here, once.
#include "os/security_descriptor.h"

#ifdef _WIN32
#include "os/win32/security_descriptor.inc"
#else
#include "os/native/security_descriptor.inc"
#endif
