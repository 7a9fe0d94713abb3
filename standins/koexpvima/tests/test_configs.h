// A sound payload of every configuration type, for tests to send as they are or to spoil
// one field at a time. The records point into the object, so it neither copies nor moves.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "abi/koexp_payloads.h"

namespace koexp_standin::testing {

struct TestConfigs {
  // An 8 x 4 BGRA background with 40-byte rows, shown by an enabled segmentation.
  TestConfigs();
  TestConfigs(const TestConfigs&) = delete;
  TestConfigs& operator=(const TestConfigs&) = delete;

  // The header of `type`, pointing to this object's payload of that type.
  KoExpVimaConfig Config(uint32_t type) const;

  std::vector<uint8_t> backgroundPixels;
  KoExpVimaImage background{};
  KoExpSegmentationPayload segmentation{};
  KoExpAutoFramingPayload framing{};
  std::array<KoExpLandmarkPoint, kKoExpLandmarkPoints> points{};
  std::array<KoExpFaceBeautyEntry, kKoExpFaceBeautyEntries> entries{};
  KoExpFaceBeautyPayload faceBeauty{};
  KoExpLightingPayload lighting{};
};

}  // namespace koexp_standin::testing
