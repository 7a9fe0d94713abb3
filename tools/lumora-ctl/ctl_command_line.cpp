// lumora-ctl's command line.
#include "ctl_command_line.h"

#include "command_words.h"

namespace lumora_ctl {

const char kUsage[] =
    "usage: lumora-ctl status\n"
    "       lumora-ctl effects off | NAME[=VALUE]...\n"
    "       lumora-ctl watch [--count N]\n"
    "       lumora-ctl --help | -h | /? | --version\n"
    "\n"
    "status   the service's state and what it is doing\n"
    "effects  writes the effect selection the service follows (KoSDKEffectEnum); names:\n"
    "         blur[=1-3], replacement, mode=0-3, framing, beauty[=1-3], lighting\n"
    "watch    requests, processed and passed-through frames per second, a line a second,\n"
    "         until Ctrl-C or N lines\n"
    "\n"
    "Commands, options and effect names are taken in any letter case.\n"
    "\n"
    "exit codes: 0 done; 2 a bad command line; 3 the service is not running or publishes\n"
    "no live state; else the system's error code of the failing step, said with the\n"
    "system's text (5: no rights to write the registry: run it as an administrator)\n";

namespace {

// The kind needs no setting, since a new Command starts as Invalid.
Command Invalid(std::string error) {
  Command command;
  command.error = "lumora-ctl: " + std::move(error);
  return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Invalid("no command (see lumora-ctl --help)");
  const std::string verb = tool_text::Lowered(arguments[0]);
  Command command;
  if (tool_text::IsHelpSwitch(verb) || verb == "help") {
    if (arguments.size() > 1) return Invalid(arguments[0] + " takes nothing more");
    command.kind = CommandKind::Help;
  } else if (verb == "--version") {
    if (arguments.size() > 1) return Invalid(arguments[0] + " takes nothing more");
    command.kind = CommandKind::Version;
  } else if (verb == "status") {
    if (arguments.size() > 1) return Invalid("status takes nothing more");
    command.kind = CommandKind::Status;
  } else if (verb == "effects") {
    command.kind = CommandKind::Effects;
    command.effects.assign(arguments.begin() + 1, arguments.end());
  } else if (verb == "watch") {
    command.kind = CommandKind::Watch;
    if (arguments.size() == 1) return command;
    if (arguments.size() != 3 || !tool_text::SameWord(arguments[1], "--count")) {
      return Invalid("watch takes only --count N");
    }
    const std::string& text = arguments[2];
    uint64_t count = 0;
    for (const char c : text) {
      if (c < '0' || c > '9' || count > 1000000000) return Invalid("--count needs a number from 1");
      count = count * 10 + static_cast<uint64_t>(c - '0');
    }
    if (text.empty() || count == 0) return Invalid("--count needs a number from 1");
    command.count = count;
  } else {
    return Invalid("unknown command \"" + arguments[0] + "\" (see lumora-ctl --help)");
  }
  return command;
}

}  // namespace lumora_ctl
