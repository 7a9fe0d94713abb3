// Help switches and words in any letter case.
#include "command_words.h"

#include <algorithm>

namespace tool_text {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool SameWord(std::string_view argument, std::string_view word) {
  return Lowered(argument) == word;
}

bool IsHelpSwitch(std::string_view argument) {
  return SameWord(argument, "--help") || SameWord(argument, "-h") || argument == "/?";
}

bool AnyHelpSwitch(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return IsHelpSwitch(argument); });
}

}  // namespace tool_text
