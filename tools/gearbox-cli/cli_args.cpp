// Parsing of gearbox-cli's command line: strict decimal numbers, nothing left over.
#include "cli_args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace gearbox_cli {

const char kUsage[] =
    "usage: gearbox-cli COMMAND\n"
    "  prefmax get              read PrefMax\n"
    "  prefmax set VALUE        set PrefMax (2100 to 10000)\n"
    "  pl get IDX               read a power limit in mW (IDX 0 = PL1, 1 = PL2)\n"
    "  pl set IDX MW            set a power limit in mW\n"
    "  turbo get IDX            read a power-limit enable flag\n"
    "  turbo set IDX FLAG       set a power-limit enable flag\n"
    "  turbo2 MODE              1: PL2 := PL1, 0: PL2 back to its value at session start\n"
    "  oemvar IDX VALUE         broadcast the application event for variable IDX (1 to 5)\n"
    "  tune NAME.exe [CSV]      tune PrefMax for the running process NAME.exe until Ctrl-C;\n"
    "                           CSV 1 logs every decision (default 0)\n"
    "  replay LOG.csv CONF.json run a tuning log's samples through the controller with the\n"
    "                           configuration CONF.json and compare its decisions with the\n"
    "                           log's; open loop: the recorded utilisation is replayed, the\n"
    "                           game's answer to another PrefMax is not modelled\n"
    "  --help                   this text\n"
    "  --version                gearbox-cli's version\n"
    "The exit status is the result of the gearbox function (-1 shows as 255); replay\n"
    "exits with 0, 65 for a malformed or foreign log, 66 for a file it cannot read, 70 for\n"
    "an internal fault, 78 for a configuration a session would refuse. 64: a bad command\n"
    "line.\n";

namespace {

bool ParseUnsigned(const std::string& text, uint32_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed > UINT32_MAX) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool ParseSigned(const std::string& text, int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  uint32_t magnitude = 0;
  if (!ParseUnsigned(negative ? text.substr(1) : text, magnitude)) return false;
  const uint32_t limit = negative ? 2147483648u : 2147483647u;
  if (magnitude > limit) return false;
  value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

ParseResult Fail(const std::string& error) { return ParseResult{false, {}, error}; }

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return Fail("no command given");
  const std::string& group = args[0];
  if (group == "--help" || group == "-h" || group == "help") {
    if (args.size() != 1) return Fail("--help takes no arguments");
    return ParseResult{true, Command{}, ""};
  }
  if (group == "--version") {
    if (args.size() != 1) return Fail("--version takes no arguments");
    ParseResult version{true, {}, ""};
    version.command.action = Action::Version;
    return version;
  }

  ParseResult result{true, {}, ""};
  Command& command = result.command;
  const std::string verb = args.size() > 1 ? args[1] : "";
  auto expect = [&](size_t count) { return args.size() == count; };

  if (group == "prefmax" && verb == "get" && expect(2)) {
    command.action = Action::PrefMaxGet;
  } else if (group == "prefmax" && verb == "set" && expect(3)) {
    command.action = Action::PrefMaxSet;
    if (!ParseUnsigned(args[2], command.value))
      return Fail("VALUE must be a whole number: " + args[2]);
  } else if ((group == "pl" || group == "turbo") && verb == "get" && expect(3)) {
    command.action = group == "pl" ? Action::PowerLimitGet : Action::TurboGet;
    if (!ParseSigned(args[2], command.index)) return Fail("IDX must be a whole number: " + args[2]);
  } else if ((group == "pl" || group == "turbo") && verb == "set" && expect(4)) {
    command.action = group == "pl" ? Action::PowerLimitSet : Action::TurboSet;
    if (!ParseSigned(args[2], command.index)) return Fail("IDX must be a whole number: " + args[2]);
    if (!ParseUnsigned(args[3], command.value))
      return Fail("value must be a whole number: " + args[3]);
  } else if (group == "turbo2" && expect(2)) {
    command.action = Action::Turbo2;
    if (!ParseUnsigned(args[1], command.value))
      return Fail("MODE must be a whole number: " + args[1]);
  } else if (group == "oemvar" && expect(3)) {
    command.action = Action::OemVar;
    if (!ParseSigned(args[1], command.index)) return Fail("IDX must be a whole number: " + args[1]);
    if (!ParseUnsigned(args[2], command.value))
      return Fail("VALUE must be a whole number: " + args[2]);
  } else if (group == "tune" && (expect(2) || expect(3))) {
    command.action = Action::Tune;
    command.processName = args[1];
    command.csvSwitch = args.size() == 3 ? args[2] : "0";
  } else if (group == "replay" && expect(3)) {
    command.action = Action::Replay;
    command.logPath = args[1];
    command.configPath = args[2];
  } else {
    std::string words;
    for (const std::string& arg : args) words += (words.empty() ? "" : " ") + arg;
    return Fail("unknown command: " + words);
  }
  return result;
}

}  // namespace gearbox_cli
