// For tests: the diagnostic mode set for the life of the object, and the one before put back.
#pragma once

#include <cstdint>

#include "diagnostics/log_message.h"

namespace diagnostics::testing {

class DiagnosticModeScope {
 public:
  explicit DiagnosticModeScope(int32_t mode) : previous_(DiagnosticMode.exchange(mode)) {}
  ~DiagnosticModeScope() { DiagnosticMode.store(previous_); }
  DiagnosticModeScope(const DiagnosticModeScope&) = delete;
  DiagnosticModeScope& operator=(const DiagnosticModeScope&) = delete;

 private:
  const int32_t previous_;
};

}  // namespace diagnostics::testing
