// Security descriptor from SDDL text: the operating-system form is chosen here, once.
#include "kernel/security_descriptor.h"

#ifdef _WIN32
#include "kernel/win32/security_descriptor.inc"
#else
#include "kernel/native/security_descriptor.inc"
#endif
