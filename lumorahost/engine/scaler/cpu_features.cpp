#include "engine/scaler/cpu_features.h"

namespace scaler {

// The compilers' own cpuid reading; the AVX2 answer includes the operating system's
// saving of the 256-bit registers.
bool ProcessorHasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool ProcessorHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace scaler
