// The DLL's framework session over the Windows loader calls. It is never destroyed: a host
// that unloads the DLL with the session open leaves the framework library loaded, as it
// finds it, rather than unloaded behind its back without its teardown.
#include "exports/dll_session.h"

#include "power/win32/configuration_manager.h"
#include "power/win32/loader_files.h"
#include "power/win32/module_system.h"

namespace gearbox {
namespace {

struct DllFramework {
  Win32ConfigurationManager configuration;
  Win32LoaderFiles files;
  Win32ModuleSystem modules;
  NexaSession session{{configuration, files, modules}};
};

// Holds the framework without ever running its destructor.
union Undestroyed {
  Undestroyed() : framework() {}
  ~Undestroyed() {}
  DllFramework framework;
};

}  // namespace

NexaSession& DllSession() {
  static Undestroyed kept;
  return kept.framework.session;
}

}  // namespace gearbox
