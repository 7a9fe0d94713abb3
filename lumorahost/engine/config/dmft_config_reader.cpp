// dmft.cfg's lines, each mapped by its number to a setting and the range it is clamped to.
#include "engine/config/dmft_config_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/config/config_line_value.h"

namespace config {

namespace {

constexpr int kLineCount = 63;
constexpr int kBlurStrengthLevel1Line = 3;
constexpr int kFirstFaceBeautyLine = 13;
constexpr int kLastFaceBeautyLine = 60;
constexpr int kTrailingLinesStart = 61;
// One read takes at most 127 characters and the terminator.
constexpr int kLineBufferBytes = 128;

struct Range {
  int32_t low;
  int32_t high;
};

constexpr Range kAnyValue{INT32_MIN, INT32_MAX};
constexpr Range kStrength{1, 100};
constexpr Range kColourComponent{1, 255};

// A line that sets one plain setting; a null member marks a line read and dropped.
struct PlainLine {
  int32_t EffectParameterSet::*member;
  Range range;
};

using P = EffectParameterSet;

// Lines 1 to 12.
constexpr std::array<PlainLine, 12> kLeadingLines = {{
    {&P::bgEffectSliderValue, kAnyValue},
    {&P::bgModeSliderValue, kAnyValue},
    {&P::bgBlurStrengthLevel1, kStrength},
    {&P::bgBlurStrengthLevel2, kStrength},
    {&P::bgBlurStrengthLevel3, kStrength},
    {nullptr, kAnyValue},
    {&P::bgExtraSliderValue, kAnyValue},
    {&P::autoframeSliderValue, kAnyValue},
    {&P::autoframeScalingSliderValue, kAnyValue},
    {&P::enable_rooms, kAnyValue},
    {&P::fdfbMaxFaceCountValue, kAnyValue},
    {&P::fdfbParam1Value, kAnyValue},
}};

// Lines 61 to 63.
constexpr std::array<PlainLine, 3> kTrailingLines = {{
    {nullptr, kAnyValue},
    {&P::lalevelSliderValue, kAnyValue},
    {&P::laAutoModeSliderValue, kAnyValue},
}};

struct LineSetting {
  int32_t* value;  // null: the line is dropped
  Range range;
};

LineSetting PlainSetting(const PlainLine& line, EffectParameterSet& parameters) {
  if (line.member == nullptr) return {nullptr, line.range};
  return {&(parameters.*line.member), line.range};
}

// Lines 13 to 60 are the three face beauty level sets, 16 values each.
LineSetting FaceBeautySetting(int line, EffectParameterSet& parameters) {
  const int index = line - kFirstFaceBeautyLine;
  const size_t set = static_cast<size_t>(index / 16);
  const size_t value = static_cast<size_t>(index % 16);
  const bool colour = value >= 8 && value <= 10;
  return {&parameters.FaceBeautyLevelSets[set][value], colour ? kColourComponent : kStrength};
}

LineSetting SettingOfLine(int line, EffectParameterSet& parameters) {
  if (line < kFirstFaceBeautyLine) {
    return PlainSetting(kLeadingLines[static_cast<size_t>(line - 1)], parameters);
  }
  if (line <= kLastFaceBeautyLine) return FaceBeautySetting(line, parameters);
  return PlainSetting(kTrailingLines[static_cast<size_t>(line - kTrailingLinesStart)], parameters);
}

}  // namespace

void ReadDmftConfig(std::FILE* file, EffectParameterSet& parameters) {
  char buffer[kLineBufferBytes];
  for (int line = 1; line <= kLineCount; ++line) {
    if (std::fgets(buffer, sizeof buffer, file) == nullptr) break;
    const std::optional<int32_t> value = ConfigLineValue(buffer);
    const LineSetting setting = SettingOfLine(line, parameters);
    if (!value || setting.value == nullptr) continue;
    *setting.value = std::clamp(*value, setting.range.low, setting.range.high);
    if (line == kBlurStrengthLevel1Line) parameters.bgBlurStrength = *setting.value;
  }
  // Level set 0 holds what the file gave or, for lines it lacked, what it held before, so
  // the copy is sound however short the file was.
  parameters.FaceBeautyCurrentSet = parameters.FaceBeautyLevelSets[0];
}

}  // namespace config
