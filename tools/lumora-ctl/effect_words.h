// The effect selection word in names and in words, from the one table of its bits
// (engine/config/effect_selection.h): what `lumora-ctl effects` writes and what
// `lumora-ctl status` shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora_ctl {

struct ParsedEffects {
  bool ok = false;
  uint32_t word = 0;
  std::string error;  // the line that says what is wrong, when not ok
};

// The word for `names`: "off" alone, or effect names each at most once, with a value
// where the effect has one ("blur=2", "beauty", "mode=2"); names in any letter case.
ParsedEffects ParseEffects(const std::vector<std::string>& names);

// The word in words: "blur level 2, auto framing, face beauty level 1", "no effects" for
// 0, and bits that select nothing as "other bits 0x...".
std::string DescribeSelection(uint32_t word);

}  // namespace lumora_ctl
