// The installed service as the removal drives it through the control manager: its status,
// its stop, and its deletion together with its event-log sources.
#pragma once

#include <windows.h>

#include <ostream>

#include "entry/service_removal.h"
#include "entry/win32/event_sources.h"

namespace entry::win32 {

class ControlManagerService final : public InstalledService {
 public:
  // `service` is opened for stop, query status and delete; it and `sources` outlive this
  // object. A refusal to remove a source is written to `out`.
  ControlManagerService(SC_HANDLE service, EventSources& sources, std::wostream& out)
      : service_(service), sources_(sources), out_(out) {}

  uint32_t Query(service::ServiceStatus& status) override;
  uint32_t Stop() override;
  uint32_t Delete() override;
  void Pause(uint32_t milliseconds) override;

 private:
  SC_HANDLE service_;
  EventSources& sources_;
  std::wostream& out_;
};

}  // namespace entry::win32
