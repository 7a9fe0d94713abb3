// The control manager's writer of a service's configuration items.
#include "entry/win32/service_config_writer.h"

namespace entry::win32 {

namespace {

class ControlManagerConfigWriter final : public ServiceConfigWriter {
 public:
  bool Write(SC_HANDLE service, DWORD level, void* info) override {
    return ::ChangeServiceConfig2W(service, level, info) != FALSE;
  }
};

}  // namespace

ServiceConfigWriter& SystemServiceConfigWriter() {
  static ControlManagerConfigWriter writer;
  return writer;
}

}  // namespace entry::win32
