// For the transform's fuzz target: the result buffer's starting bytes, chosen so that every
// byte left unwritten shows, and the check of an answer against what its result says.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/transform/frame_transform.h"
#include "engine/transform/fuzz/expected_picture.h"

namespace engine::fuzzing {

// For each byte, one that is neither the input's nor, when there is one, the expected
// picture's.
std::vector<uint8_t> Sentinels(const Request& request,
                               const std::optional<std::vector<uint8_t>>& expected);

// Whether the result buffer holds what `result` says: processed, the whole expected picture
// (the bytes outside it untouched or the input's); passed through, the input over
// frameSize and nothing after it; otherwise (a failed or endless sync) untouched, and
// untouched only for the 2-byte format when the sync failed.
bool AnswerIsWhole(const Request& request, uint32_t frameSize, TransformResult result,
                   const std::optional<std::vector<uint8_t>>& expected,
                   const std::vector<uint8_t>& sentinels, const uint8_t* output);

}  // namespace engine::fuzzing
