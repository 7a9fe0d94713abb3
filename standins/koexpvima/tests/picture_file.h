// Saving a test frame as a PNG in the build tree, for a person to look at.
#pragma once

#include <string>

#include "test_frames.h"

namespace koexp_standin::testing {

// Writes `frame`'s picture (BT.601 limited range to RGB) to `<build>/effect_pictures/<name>.png`;
// false when it could not be written.
bool SavePicture(const TestFrame& frame, const std::string& name);

}  // namespace koexp_standin::testing
