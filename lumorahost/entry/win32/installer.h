// lumorahost -install and -remove: the service's registration with the control manager,
// its recovery settings, and the event-log sources that show its entries as text.
#pragma once

#include <windows.h>

#include <cstdint>

#include "entry/win32/service_config_writer.h"

namespace entry::win32 {

inline constexpr wchar_t kServiceName[] = L"LumoraSvc";
inline constexpr wchar_t kDisplayName[] = L"Lumora Svc";
inline constexpr wchar_t kServiceAccount[] = L"NT AUTHORITY\\LocalService";
// The sources whose entries the executable's message table turns into text: the
// diagnostic messages' and the service's own.
inline constexpr const wchar_t* kEventSources[] = {L"Lumora Service", L"LumoraSvc"};
inline constexpr wchar_t kEventLogKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

// Recovery: restart after 5 s, 30 s and 60 s for the first three failures of a day; the
// count goes back to 0 after a day without a failure. Applied also to a start or stop that
// fails with an exit code.
inline constexpr DWORD kFailureResetSeconds = 24 * 60 * 60;
inline constexpr DWORD kRestartDelaysMs[] = {5000, 30000, 60000};

// Each prints its messages to standard output and returns 0, or the system's error code
// of the step that failed. The recovery settings of a new service go through
// `configWriter`.
uint32_t InstallService(ServiceConfigWriter& configWriter);
uint32_t RemoveService();

}  // namespace entry::win32
