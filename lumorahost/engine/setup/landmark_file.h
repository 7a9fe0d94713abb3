// The face landmarks that the face beauty configuration carries, from the text file
// landmarks_input.txt beside the service.
#pragma once

#include <array>
#include <cstdio>

#include "engine/sdk/effect_payloads.h"

namespace engine {

using LandmarkBuffer = std::array<KoLandmarkPoint, kKoLandmarkPoints>;

inline constexpr char kLandmarkFileName[] = "landmarks_input.txt";

// The 160 landmarks of `file`: pairs of decimal numbers, x then y, separated by any
// white space; pair i is point i mod 40 of face i / 40, and anything after the 160th
// pair is not read. Only a file that gives all 160 pairs as finite numbers sets the
// points; a short or malformed one leaves every byte 0, as does a file that is missing
// (null): the SDK is never given half a face or an unset point.
LandmarkBuffer ReadLandmarks(std::FILE* file);

}  // namespace engine
