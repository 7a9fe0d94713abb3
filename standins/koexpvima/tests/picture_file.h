// Saving a test frame beside its input as a PNG in the build tree, for a person to look at.
#pragma once

#include <string>

#include "test_frames.h"

namespace koexp_standin::testing {

// Writes the pictures of `before` and `after` side by side (BT.601 limited range to RGB)
// to `<build>/effect_pictures/<name>.png`; false when it could not be written.
bool SavePictures(const TestFrame& before, const TestFrame& after, const std::string& name);

}  // namespace koexp_standin::testing
