// lumorahost -install and -remove: the service's registration with the control manager,
// its recovery settings, and the event-log sources that show its entries as text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ostream>

#include "entry/win32/event_sources.h"
#include "entry/win32/service_config_writer.h"

namespace entry::win32 {

inline constexpr wchar_t kServiceName[] = L"LumoraSvc";
inline constexpr wchar_t kDisplayName[] = L"Lumora Svc";
inline constexpr wchar_t kServiceAccount[] = L"NT AUTHORITY\\LocalService";

// Recovery: restart after 5 s, 30 s and 60 s for the first three failures of a day; the
// count goes back to 0 after a day without a failure. Applied also to a start or stop that
// fails with an exit code.
inline constexpr DWORD kFailureResetSeconds = 24 * 60 * 60;
inline constexpr DWORD kRestartDelaysMs[] = {5000, 30000, 60000};

// Each writes its messages to `out` and returns 0, or the system's error code of the step
// that failed. The recovery settings of a new service go through `configWriter`, its
// event-log sources through `sources`. A refused recovery setting is only written: the
// service runs without it (Wine keeps none). A refused event source fails the install, the
// service staying registered: Event Viewer would show its entries without their text. The
// install also makes the effects key with the selection 0 and kelpie_Dbg 0 where they are
// missing (values there are kept); a refusal fails the install the same way.
uint32_t InstallService(ServiceConfigWriter& configWriter, EventSources& sources,
                        std::wostream& out);
// Stops the service if it runs and deletes it with its sources; see StopAndDelete.
uint32_t RemoveService(EventSources& sources, std::wostream& out);

}  // namespace entry::win32
