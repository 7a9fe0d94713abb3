// The event-log sources whose entries Event Viewer shows as text from the executable's
// message table: where they are registered (the registry, or a test's recording) and the
// installer's steps over all of them.
#pragma once

#include <cstdint>
#include <ostream>

namespace entry::win32 {

// The diagnostic messages' source and the service's own.
inline constexpr const wchar_t* kEventSources[] = {L"Lumora Service", L"LumoraSvc"};
inline constexpr wchar_t kEventLogKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

class EventSources {
 public:
  // Registers `source` with `messageFile` as the file of its texts: 0 or the system error
  // code it was refused with.
  virtual uint32_t Register(const wchar_t* source, const wchar_t* messageFile) = 0;
  // Removes `source`; one that is not registered is no failure.
  virtual uint32_t Unregister(const wchar_t* source) = 0;

 protected:
  ~EventSources() = default;
};

// The registry's sources, under kEventLogKey.
EventSources& SystemEventSources();

// Registers every source of kEventSources, writing a line for each refusal. 0, or the code
// of the first refusal: the entries of that source would show in Event Viewer without
// their text.
uint32_t RegisterEventSources(EventSources& sources, const wchar_t* messageFile,
                              std::wostream& out);
// Removes every source of kEventSources; a refusal is written and the removal goes on.
void UnregisterEventSources(EventSources& sources, std::wostream& out);

}  // namespace entry::win32
