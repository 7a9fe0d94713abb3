// The exported control functions' bodies over one framework session: the DLL's exports
// run them on its own session, tests on a session over a fake system.
#pragma once

#include <cstdint>

#include "power/nexa_session.h"

namespace gearbox {

// Each function behaves as the export of its name in include/gearbox.h: it opens `nexa`
// when no session is open, prints its console lines and returns the export's result.
class ControlExports {
 public:
  explicit ControlExports(NexaSession& nexa) : nexa_(nexa) {}

  int32_t SetPrefMaxWrapper(uint32_t value) noexcept;
  int32_t GetPrefMaxWrapper(uint32_t* value) noexcept;
  int32_t GetPowerLimit(int32_t index, uint32_t* milliwatts) noexcept;
  int32_t SetPowerLimit(int32_t index, uint32_t milliwatts) noexcept;
  int32_t GetTurboEnable(int32_t index, uint32_t* enable) noexcept;
  int32_t SetTurboEnable(int32_t index, uint32_t enable) noexcept;
  int32_t SetTurboEnable2(uint32_t mode) noexcept;
  int32_t TestSendOEMVar(int32_t index, uint32_t value) noexcept;

 private:
  NexaSession& nexa_;
};

}  // namespace gearbox
