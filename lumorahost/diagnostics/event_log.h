// Where the service's event-log entries go: the system's event log, or a writer that a
// test puts in its place to see exactly the entry that would be written.
#pragma once

#include <cstdint>

namespace diagnostics {

inline constexpr uint16_t kEventError = 1;
inline constexpr uint16_t kEventInformation = 4;

// One entry: its type, category and identifier, and its two strings. No user and no
// attached data are ever written.
template <typename Char>
struct EventEntry {
  uint16_t type;
  uint16_t category;
  uint32_t identifier;
  const Char* first;
  const Char* second;
};

class EventLogWriter {
 public:
  // Opens `source` on the local machine, writes the entry and closes the source again.
  // False when the source cannot be opened or the entry cannot be written.
  virtual bool WriteNarrow(const char* source, const EventEntry<char>& entry) = 0;
  virtual bool WriteWide(const wchar_t* source, const EventEntry<wchar_t>& entry) = 0;

 protected:
  ~EventLogWriter() = default;
};

// The system's event log. The native build has none: every source fails to open there.
EventLogWriter& SystemEventLog();

// The writer in use: the system's, unless a test has put its own in place.
EventLogWriter& CurrentEventLog();
// Puts `writer` in place of the system's event log for the whole process; null puts the
// system's back. The writer must outlive its use.
void UseEventLog(EventLogWriter* writer);

}  // namespace diagnostics
