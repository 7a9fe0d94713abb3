// The process's one instance of the effects configuration.
#include "engine/config/effect_parameters.h"

std::atomic<uint32_t> NewKoSDKEffectEnum{0};
std::atomic<uint32_t> KoSDKEffectEnum{0};
std::atomic<uint32_t> DumpFrameInterval{0};
config::EffectParameterSet EffectParameters;

namespace config {

void ResetEffectConfiguration() {
  NewKoSDKEffectEnum.store(0);
  KoSDKEffectEnum.store(0);
  DumpFrameInterval.store(0);
  EffectParameters = EffectParameterSet{};
}

}  // namespace config
