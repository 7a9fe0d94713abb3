// The service's entry for the control manager's dispatcher and its control handler.
#pragma once

#include <windows.h>

// The service main function: registers ControlDispatch under the service's name, then
// runs the start on this thread. A handler that cannot be registered leaves an error
// entry and no status report: without a handle there is nothing to report under, and the
// control manager sees the service never started.
VOID WINAPI ServiceEntry(DWORD argc, LPWSTR* argv) noexcept;
// The control handler: hands the code to ActiveService.
VOID WINAPI ControlDispatch(DWORD control) noexcept;
