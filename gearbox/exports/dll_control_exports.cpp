// gearbox.dll's eight control exports: each runs its body on the DLL's framework session.
#include "gearbox.h"

#include "exports/control_exports.h"
#include "exports/dll_session.h"

namespace {

// Each exported call builds a short-lived ControlExports around the one DLL session and forwards
// its arguments and result unchanged. The wrapper holds just a reference, so whatever must last
// between calls, such as the open framework and the saved limit, lives in that session. C linkage
// keeps the exported names free of C++ mangling.
gearbox::ControlExports Exports() { return gearbox::ControlExports(gearbox::DllSession()); }

}  // namespace

extern "C" {

int32_t SetPrefMaxWrapper(uint32_t value) { return Exports().SetPrefMaxWrapper(value); }

int32_t GetPrefMaxWrapper(uint32_t* value) { return Exports().GetPrefMaxWrapper(value); }

int32_t GetPowerLimit(int32_t index, uint32_t* milliwatts) {
  return Exports().GetPowerLimit(index, milliwatts);
}

int32_t SetPowerLimit(int32_t index, uint32_t milliwatts) {
  return Exports().SetPowerLimit(index, milliwatts);
}

int32_t GetTurboEnable(int32_t index, uint32_t* enable) {
  return Exports().GetTurboEnable(index, enable);
}

int32_t SetTurboEnable(int32_t index, uint32_t enable) {
  return Exports().SetTurboEnable(index, enable);
}

int32_t SetTurboEnable2(uint32_t mode) { return Exports().SetTurboEnable2(mode); }

int32_t TestSendOEMVar(int32_t index, uint32_t value) {
  return Exports().TestSendOEMVar(index, value);
}

}  // extern "C"
