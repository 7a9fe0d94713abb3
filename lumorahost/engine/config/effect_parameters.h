// The effects configuration of the service: the effect selection words and the effect
// parameters with their compiled-in defaults.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace config {

// The 16 values of one face beauty level; index 0 holds value 1. Values 1-8 and 12-16 are
// strengths (1..100), values 9-11 the components of a colour (1..255).
using FaceBeautyLevelSet = std::array<int32_t, 16>;

inline constexpr FaceBeautyLevelSet kFaceBeautyLevel0 = {2,   2,   2,   2, 2, 2, 2, 2,
                                                         203, 115, 142, 2, 2, 2, 2, 2};
inline constexpr FaceBeautyLevelSet kFaceBeautyLevel1 = {60,  40,  40,  80, 30, 10, 40, 10,
                                                         203, 115, 142, 20, 20, 20, 20, 30};
inline constexpr FaceBeautyLevelSet kFaceBeautyLevel2 = {99,  99,  99,  99, 99, 99, 99, 99,
                                                         203, 115, 142, 99, 99, 99, 99, 99};

// The settings of dmft.cfg, each with its default, in the order of the file's lines, and
// the working values the engine applies from them.
struct EffectParameterSet {
  int32_t bgEffectSliderValue = 2;
  int32_t bgModeSliderValue = 1;
  int32_t bgBlurStrengthLevel1 = 1;
  int32_t bgBlurStrengthLevel2 = 30;
  int32_t bgBlurStrengthLevel3 = 99;
  int32_t bgExtraSliderValue = 50;
  int32_t autoframeSliderValue = 1;
  int32_t autoframeScalingSliderValue = 50;
  int32_t enable_rooms = 0;
  int32_t fdfbMaxFaceCountValue = 3;
  int32_t fdfbParam1Value = 0;
  std::array<FaceBeautyLevelSet, 3> FaceBeautyLevelSets = {kFaceBeautyLevel0, kFaceBeautyLevel1,
                                                           kFaceBeautyLevel2};
  int32_t lalevelSliderValue = 0;
  int32_t laAutoModeSliderValue = 0;

  // The background blur strength in use, and the face beauty level in use.
  int32_t bgBlurStrength = 50;
  FaceBeautyLevelSet FaceBeautyCurrentSet = kFaceBeautyLevel0;

  bool operator==(const EffectParameterSet&) const = default;
};

// The effect selection, the dump interval and the effect parameters of one service host.
// The selection words are shared by its threads: the word last read from the registry
// (requested) and the word the engine has applied.
struct EffectConfiguration {
  std::atomic<uint32_t> NewKoSDKEffectEnum{0};
  std::atomic<uint32_t> KoSDKEffectEnum{0};
  // Every how many frames a frame is dumped for debugging; 0 dumps none.
  std::atomic<uint32_t> DumpFrameInterval{0};
  EffectParameterSet EffectParameters;
};

}  // namespace config
