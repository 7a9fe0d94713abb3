// Where the installer's recovery settings go: the control manager, or a writer that a test
// hands in to see them (Wine keeps none of them).
#pragma once

#include <windows.h>

namespace entry::win32 {

class ServiceConfigWriter {
 public:
  // Sets the configuration item `level` of `service` from `info`, as ChangeServiceConfig2W
  // does: false, with the thread's last error set, when it is refused.
  virtual bool Write(SC_HANDLE service, DWORD level, void* info) = 0;

 protected:
  ~ServiceConfigWriter() = default;
};

// The control manager's writer: ChangeServiceConfig2W.
ServiceConfigWriter& SystemServiceConfigWriter();

}  // namespace entry::win32
