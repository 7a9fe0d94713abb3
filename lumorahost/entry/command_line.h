// What lumorahost's command line asks for. Only the first argument is looked at.
#pragma once

namespace entry {

enum class Action {
  RunService,  // no argument, or one without a switch prefix: the usage, then the service
  Install,     // "-install" or "/install", in any letter case
  Remove,      // "-remove" or "/remove", in any letter case
  End,         // any other switch: end at once, printing nothing
};

Action ParseCommandLine(int argc, const wchar_t* const* argv);

inline constexpr wchar_t kUsage[] =
    L"Parameters:\n"
    L" -install  to install the service.\n"
    L" -remove  to remove the service.\n";

}  // namespace entry
