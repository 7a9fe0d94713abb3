// Effect names and words over the selection table.
#include "effect_words.h"

#include <cstdio>

#include "command_words.h"
#include "engine/config/effect_selection.h"

namespace lumora_ctl {

namespace {

using selection::kSelectionEffects;
using selection::SelectionEffect;
using selection::ValueKind;

// Translates between effect names and the bits of the selection word, both ways from the table
// kSelectionEffects. ParseEffects looks up each name, checks its value and adds its bits to the
// word, giving up at the first mistake with a message and no word. DescribeSelection goes through
// the same table in table order, so its text does not depend on the order in which the names were
// given.
const SelectionEffect* Find(const std::string& name) {
  for (const SelectionEffect& effect : kSelectionEffects) {
    if (name == effect.name) return &effect;
  }
  return nullptr;
}

std::string KnownNames() {
  std::string names;
  for (const SelectionEffect& effect : kSelectionEffects) names += std::string(effect.name) + ", ";
  return names + "off";
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// The value of `text` when it is a number from `lowest` to `highest` in at most two
// digits without a leading zero, else -1.
long Value(const std::string& text, uint32_t lowest, uint32_t highest) {
  if (text.empty() || text.size() > 2 || (text.size() > 1 && text[0] == '0')) return -1;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value >= static_cast<long>(lowest) && value <= static_cast<long>(highest) ? value : -1;
}

ParsedEffects Refused(std::string error) {
  ParsedEffects refused;
  refused.error = "lumora-ctl: " + std::move(error);
  return refused;
}

}  // namespace

ParsedEffects ParseEffects(const std::vector<std::string>& names) {
  if (names.empty()) return Refused("effects needs \"off\" or effect names (" + KnownNames() + ")");
  if (names.size() == 1 && tool_text::SameWord(names[0], "off")) return ParsedEffects{true, 0, ""};
  ParsedEffects parsed{true, 0, ""};
  uint32_t given = 0;  // the effects named, by their bits
  for (const std::string& argument : names) {
    const size_t equals = argument.find('=');
    // The name as given, for the messages; found in any letter case.
    const std::string name = argument.substr(0, equals);
    if (tool_text::SameWord(name, "off")) return Refused(name + " stands alone");
    const SelectionEffect* effect = Find(tool_text::Lowered(name));
    if (effect == nullptr) {
      return Refused("unknown effect \"" + name + "\" (known: " + KnownNames() + ")");
    }
    const uint32_t bits = effect->onBit | effect->valueBits;
    if ((given & bits) != 0) return Refused(name + " is given twice");
    given |= bits;
    const std::string range =
        std::to_string(effect->lowest) + " to " + std::to_string(effect->highest);
    const char* what = effect->kind == ValueKind::Level ? "a level" : "a value";
    uint32_t value = effect->lowest;
    if (equals != std::string::npos) {
      if (effect->kind == ValueKind::None) return Refused(name + " takes no value");
      const long given_value = Value(argument.substr(equals + 1), effect->lowest, effect->highest);
      if (given_value < 0) {
        return Refused(name + " takes " + what + " from " + range + ", not \"" +
                       argument.substr(equals + 1) + "\"");
      }
      value = static_cast<uint32_t>(given_value);
    } else if (effect->kind == ValueKind::Plain) {
      return Refused(name + " needs " + what + " from " + range + " (" + name + "=N)");
    }
    parsed.word |= effect->onBit;
    if (effect->kind != ValueKind::None) parsed.word |= selection::EncodeValue(*effect, value);
  }
  // A word that only sets the mode or lighting would have the service hand every frame to
  // the SDK with nothing on.
  const uint32_t segmentation = selection::kBlurBit | selection::kReplacementBit;
  if ((given & selection::kModeBits) != 0 && (given & segmentation) == 0) {
    return Refused(
        "mode sets how blur or replacement finds the background: give it with one "
        "of them");
  }
  if ((given & (segmentation | selection::kFramingBit | selection::kBeautyBit)) == 0) {
    return Refused(
        "no effect named: give blur, replacement, framing or beauty (off selects "
        "none)");
  }
  return parsed;
}

std::string DescribeSelection(uint32_t word) {
  if (word == 0) return "no effects";
  std::string text;
  uint32_t explained = 0;
  const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  for (const SelectionEffect& effect : kSelectionEffects) {
    // An effect without an on bit counts as on when any of its value bits is set.
    const bool on = effect.onBit != 0 ? (word & effect.onBit) != 0 : (word & effect.valueBits) != 0;
    if (!on) continue;
    explained |= effect.onBit | effect.valueBits;
    std::string part = effect.words;
    if (effect.kind == ValueKind::Level) {
      part += " level " + std::to_string(selection::DecodeValue(effect, word));
    } else if (effect.kind == ValueKind::Plain) {
      part += " " + std::to_string(selection::DecodeValue(effect, word));
    }
    add(part);
  }
  // Value bits whose effect has its on bit clear were not added to explained, so they show up here
  // together with bits that the table does not know.
  if ((word & ~explained) != 0) add("other bits " + Hex(word & ~explained));
  return text;
}

}  // namespace lumora_ctl
