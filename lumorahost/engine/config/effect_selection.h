// The effect selection word KoSDKEffectEnum (REG_DWORD under
// HKLM\SOFTWARE\Norvane\Display\DMFT): its bits and the names its fields go by. One
// table for the service, which decodes the word into set-ups, and for the programs that
// write the word or show it; self-contained C++, a program may take it as it is.
//
//   bit 0      blur: segmentation on with the blur effect
//   bit 1      replacement: segmentation on with the background picture (bit 0 clear)
//   bits 2-3   mode: the segmentation mode; the value 2 selects the SDK's mode 1, any
//              other its mode 2
//   bits 4-5   the blur level: 0 and 1 level 1, 2 level 2, 3 level 3
//   bit 8      framing: auto framing
//   bit 16     beauty: face beauty
//   bits 17-18 the face beauty level: 0 and 1 level 1, 2 level 2, 3 level 3
//   bit 24     lighting: the lighting adjustment (a change only produces a message)
// Any other bit means nothing to the service, but a change of it is still a change of
// the selection, and a word with only such bits set still counts as selecting effects.
#pragma once

#include <cstdint>

namespace selection {

inline constexpr uint32_t kBlurBit = 1u << 0;
inline constexpr uint32_t kReplacementBit = 1u << 1;
inline constexpr unsigned kModeShift = 2;
inline constexpr uint32_t kModeBits = 0x3u << kModeShift;
inline constexpr unsigned kBlurLevelShift = 4;
inline constexpr uint32_t kBlurLevelBits = 0x3u << kBlurLevelShift;
inline constexpr uint32_t kFramingBit = 1u << 8;
inline constexpr uint32_t kBeautyBit = 1u << 16;
inline constexpr unsigned kBeautyLevelShift = 17;
inline constexpr uint32_t kBeautyLevelBits = 0x3u << kBeautyLevelShift;
inline constexpr uint32_t kLightingBit = 1u << 24;
// Every bit of segmentation: its two effects, its mode and the blur level.
inline constexpr uint32_t kSegmentationBits =
    kBlurBit | kReplacementBit | kModeBits | kBlurLevelBits;

// How an effect's value is held in its field.
enum class ValueKind {
  None,   // the effect is on or off
  Level,  // a level 1-3: written as 0 for level 1 (the service reads 0 and 1 alike), else as is
  Plain,  // the field's value 0-3 as it is
};

struct SelectionEffect {
  const char* name;   // as a program's user types it: "blur", "blur=2"
  const char* words;  // as a program shows it: "blur level 2"
  uint32_t onBit;     // the bit that switches it on; 0 for a field without one
  ValueKind kind;
  unsigned valueShift;  // the value's lowest bit
  uint32_t valueBits;   // the value's bits in the word, 0 for none
  uint32_t lowest;      // the values a user may give
  uint32_t highest;
};

inline constexpr SelectionEffect kSelectionEffects[] = {
    {"blur", "blur", kBlurBit, ValueKind::Level, kBlurLevelShift, kBlurLevelBits, 1, 3},
    {"replacement", "background replacement", kReplacementBit, ValueKind::None, 0, 0, 0, 0},
    {"mode", "segmentation mode", 0, ValueKind::Plain, kModeShift, kModeBits, 0, 3},
    {"framing", "auto framing", kFramingBit, ValueKind::None, 0, 0, 0, 0},
    {"beauty", "face beauty", kBeautyBit, ValueKind::Level, kBeautyLevelShift, kBeautyLevelBits, 1,
     3},
    {"lighting", "lighting adjustment", kLightingBit, ValueKind::None, 0, 0, 0, 0},
};

// Every bit the table gives a meaning.
inline constexpr uint32_t KnownSelectionBits() {
  uint32_t bits = 0;
  for (const SelectionEffect& effect : kSelectionEffects) bits |= effect.onBit | effect.valueBits;
  return bits;
}

// The field's bits for `value` of an effect with a value.
inline constexpr uint32_t EncodeValue(const SelectionEffect& effect, uint32_t value) {
  if (effect.kind == ValueKind::Level && value == 1) value = 0;
  return (value << effect.valueShift) & effect.valueBits;
}

// The value the field of `word` holds, as the user gives it.
inline constexpr uint32_t DecodeValue(const SelectionEffect& effect, uint32_t word) {
  const uint32_t value = (word & effect.valueBits) >> effect.valueShift;
  return effect.kind == ValueKind::Level && value == 0 ? 1 : value;
}

}  // namespace selection
