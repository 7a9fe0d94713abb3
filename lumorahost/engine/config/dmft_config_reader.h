// The reader of dmft.cfg, the file of effect parameters beside the service.
#pragma once

#include <cstdio>

#include "engine/config/effect_parameters.h"

namespace config {

// Reads the 63 lines of dmft.cfg from `file` (opened as text) into `parameters`. Each read
// takes at most 127 characters, so a longer line counts as several lines. Only a line's
// position gives its meaning: its value (see ConfigLineValue) is clamped to the range of
// its setting and stored; lines 6 and 61 are read and dropped, anything after line 63 is
// ignored. A line without '=' and every line a short file lacks leave their setting as it
// was. Line 3 sets bgBlurStrength too; once the file is read, FaceBeautyCurrentSet is a
// copy of level set 0.
void ReadDmftConfig(std::FILE* file, EffectParameterSet& parameters);

}  // namespace config
