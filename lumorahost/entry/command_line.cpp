// The command line's switch table.
#include "entry/command_line.h"

namespace entry {

namespace {

// `text` equals the lower-case ASCII word `word`, letter case aside.
bool EqualsIgnoringCase(const wchar_t* text, const wchar_t* word) {
  for (; *word != L'\0'; ++text, ++word) {
    wchar_t ch = *text;
    if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
    if (ch != *word) return false;
  }
  return *text == L'\0';
}

}  // namespace

Action ParseCommandLine(int argc, const wchar_t* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return Action::RunService;
  const wchar_t* argument = argv[1];
  if (argument[0] != L'-' && argument[0] != L'/') return Action::RunService;
  if (EqualsIgnoringCase(argument + 1, L"install")) return Action::Install;
  if (EqualsIgnoringCase(argument + 1, L"remove")) return Action::Remove;
  return Action::End;
}

}  // namespace entry
