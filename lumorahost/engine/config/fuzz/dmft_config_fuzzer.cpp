// Fuzz target: arbitrary bytes as dmft.cfg through the reader.
//
// Whatever the file holds, every clamped setting must end within its range, the blur
// strength must follow line 3, and the current face beauty set must be level set 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/config/dmft_config_reader.h"
#include "engine/config/unique_file.h"

namespace {

void Fail(const char* what, int32_t value) {
  std::fprintf(stderr, "dmft config fuzzer: %s (%d)\n", what, value);
  std::abort();
}

void CheckRange(const char* what, int32_t value, int32_t low, int32_t high) {
  if (value < low || value > high) Fail(what, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // fmemopen takes a buffer of its own when given none; an empty input still gets one.
  static char empty[1];
  void* buffer = data != nullptr ? static_cast<void*>(const_cast<std::uint8_t*>(data)) : empty;
  const config::UniqueFile file(::fmemopen(buffer, size, "r"));
  if (!file) Fail("fmemopen failed", static_cast<int32_t>(size));

  config::EffectParameterSet p;
  config::ReadDmftConfig(file.get(), p);

  CheckRange("bgBlurStrengthLevel1", p.bgBlurStrengthLevel1, 1, 100);
  CheckRange("bgBlurStrengthLevel2", p.bgBlurStrengthLevel2, 1, 100);
  CheckRange("bgBlurStrengthLevel3", p.bgBlurStrengthLevel3, 1, 100);
  for (const config::FaceBeautyLevelSet& set : p.FaceBeautyLevelSets) {
    for (size_t value = 0; value < set.size(); ++value) {
      const bool colour = value >= 8 && value <= 10;
      CheckRange("face beauty value", set[value], 1, colour ? 255 : 100);
    }
  }
  const bool blurFromLine3 = p.bgBlurStrength == p.bgBlurStrengthLevel1;
  const bool blurUntouched = p.bgBlurStrength == 50 && p.bgBlurStrengthLevel1 == 1;
  if (!blurFromLine3 && !blurUntouched)
    Fail("bgBlurStrength does not follow line 3", p.bgBlurStrength);
  if (p.FaceBeautyCurrentSet != p.FaceBeautyLevelSets[0]) {
    Fail("FaceBeautyCurrentSet is not level set 0", p.FaceBeautyCurrentSet[0]);
  }
  return 0;
}
