// The scaler written pixel by pixel straight from its definition, with the same bounds on
// sizes and coordinates: the reference that the tests and the benchmark hold the fast paths
// to. Not for the frame path (it is several times slower).
#pragma once

#include <cstdint>

void ScaleNV12FrameLiteral(const uint8_t* source, uint8_t* destination, int32_t sourceWidth,
                           int32_t sourceHeight, int32_t destinationWidth,
                           int32_t destinationHeight);
