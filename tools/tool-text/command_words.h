// The words of a tool's command line: the help switches every tool takes, and option and
// keyword names compared in any letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tool_text {

// "--help", "-h" or "/?", in any letter case.
bool IsHelpSwitch(std::string_view argument);
// Whether any of `arguments` is a help switch: a help switch anywhere asks for the usage,
// whatever else is given.
bool AnyHelpSwitch(const std::vector<std::string>& arguments);

// `text` with its ASCII letters made small: the form option names are compared in.
std::string Lowered(std::string_view text);

// Whether `argument` is `word` (written in small letters) in any letter case.
bool SameWord(std::string_view argument, std::string_view word);

}  // namespace tool_text
