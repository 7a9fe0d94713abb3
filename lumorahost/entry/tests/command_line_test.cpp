// The switch table of lumorahost's command line.
#include <gtest/gtest.h>

#include <vector>

#include "entry/command_line.h"

namespace {

using entry::Action;

// Runs each argument list through entry::ParseCommandLine and compares the action it returns. A
// switch needs one leading - or / and the whole word, in any ASCII letter case; other prefixed
// arguments give End, and a first argument without a prefix gives RunService.
TEST(CommandLine, OnlyTheFirstArgumentChoosesTheAction) {
  struct Case {
    std::vector<const wchar_t*> arguments;  // after the program's name
    Action action;
  };
  const Case cases[] = {
      {{}, Action::RunService},
      {{L"-install"}, Action::Install},
      {{L"/INSTALL"}, Action::Install},
      {{L"-InStAlL", L"-remove"}, Action::Install},
      {{L"/remove"}, Action::Remove},
      {{L"-REMOVE", L"extra"}, Action::Remove},
      {{L"install"}, Action::RunService},
      {{L"remove", L"-install"}, Action::RunService},
      {{L"-start"}, Action::End},
      {{L"-"}, Action::End},
      {{L"/"}, Action::End},
      {{L"-installx"}, Action::End},
      {{L"-instal"}, Action::End},
      {{L"--install"}, Action::End},
      {{L"-install "}, Action::End},
      // Letters outside ASCII are never folded into the words.
      {{L"-\x0130nstall"}, Action::End},
      {{L""}, Action::RunService},
  };
  for (const Case& c : cases) {
    // The program's name fills argv[0], so the case without arguments is parsed with argc 1.
    std::vector<const wchar_t*> argv = {L"lumorahost.exe"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // The empty check guards arguments[0]. Narrowing to char keeps the low byte, so \x0130 appears
    // as 0 in this label.
    SCOPED_TRACE(c.arguments.empty()
                     ? "(none)"
                     : std::string(c.arguments[0], c.arguments[0] + std::wcslen(c.arguments[0])));
    EXPECT_EQ(entry::ParseCommandLine(static_cast<int>(argv.size()), argv.data()), c.action);
  }
}

}  // namespace
