// Parsing of gearbox-cli's command line: strict decimal numbers, nothing left over.
#include "cli_args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "command_words.h"

namespace gearbox_cli {

// Turns the words after the program name into a Command, or into a text saying why they were
// refused. ParseArguments deals with help and version first, then finds the command's row in
// kForms, which settles how many values it takes, and only then converts those values with
// ParseUnsigned and ParseSigned. Numbers are checked for form and width only; whether a value
// suits the hardware is left to the export that receives it. Nothing is printed here: a failure
// travels back in ParseResult, and the caller prints it.
const char kUsage[] =
    "usage: gearbox-cli COMMAND\n"
    "  prefmax get              read PrefMax\n"
    "  prefmax set VALUE        set PrefMax (2100 to 10000)\n"
    "  pl get IDX               read a power limit in mW (IDX 0 = PL1, 1 = PL2)\n"
    "  pl set IDX MW            set a power limit in mW (PL1 500 to 30000, PL2 250 to 115000)\n"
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
    "  --help, -h, /?           this text\n"
    "  --version                gearbox-cli's version\n"
    "Commands and switches are taken in any letter case. The exit status is the result of\n"
    "the gearbox function (-1 shows as 255); when it fails, a line on standard error says\n"
    "what was refused and the range allowed. replay exits with 0, 65 for a malformed or\n"
    "foreign log, 66 for a file it cannot read, 70 for an internal fault, 78 for a\n"
    "configuration a session would refuse. 64: a bad command line; 69: gearbox.dll or its\n"
    "function cannot be found.\n";

namespace {

// Accepts only digits, from the first character to the last, and leaves value untouched on
// failure. The first character is tested by hand because strtoull itself skips leading white space
// and takes a sign: " 5" and "+5" would pass, and "-1" would come back as a huge positive number.
bool ParseUnsigned(const std::string& text, uint32_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  // Three separate refusals: errno catches a number too big for unsigned long long, the end
  // pointer catches leftovers such as the x in "12x", and the last test catches 4294967296, which
  // strtoull reads without complaint but the cast below would turn into 0.
  if (errno != 0 || *end != '\0' || parsed > UINT32_MAX) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool ParseSigned(const std::string& text, int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  uint32_t magnitude = 0;
  // Only one minus sign is taken off, so "--5" arrives as "-5" and "-" as an empty text, and
  // ParseUnsigned refuses both.
  if (!ParseUnsigned(negative ? text.substr(1) : text, magnitude)) return false;
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
  const uint32_t limit = negative ? 2147483648u : 2147483647u;
  if (magnitude > limit) return false;
  // The subtraction is done unsigned because a magnitude of 2147483648 has no positive int32_t to
  // negate. For "-5" it gives 4294967291, which converts to -5.
  value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

ParseResult Fail(const std::string& error) { return ParseResult{false, {}, error}; }

// The sub-commands, each with the values it takes after its words and what it says when
// they are missing.
struct Form {
  const char* group;
  const char* verb;  // null for a command of one word
  size_t least;      // values
  size_t most;
  const char* missing;  // what is missing, when fewer are given
};

// Words here must be in lower case, since they are compared with lowered arguments. ParseArguments
// picks its branch by the joined name of the row, and its final else takes whatever no earlier
// branch names, so a new row without a branch of its own would be run as a replay.
constexpr Form kForms[] = {
    {"prefmax", "get", 0, 0, ""},
    {"prefmax", "set", 1, 1, "a value"},
    {"pl", "get", 1, 1, "an index"},
    {"pl", "set", 2, 2, "an index and a value"},
    {"turbo", "get", 1, 1, "an index"},
    {"turbo", "set", 2, 2, "an index and a flag"},
    {"turbo2", nullptr, 1, 1, "a mode"},
    {"oemvar", nullptr, 2, 2, "an index and a value"},
    {"tune", nullptr, 1, 2, "a process name"},
    {"replay", nullptr, 2, 2, "a log and a configuration"},
};

std::string Joined(std::vector<std::string>::const_iterator from,
                   std::vector<std::string>::const_iterator to) {
  std::string words;
  for (auto at = from; at != to; ++at) words += (words.empty() ? "" : " ") + *at;
  return words;
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  if (args.empty()) return Fail("no command given");
  const std::string group = tool_text::Lowered(args[0]);
  if (tool_text::IsHelpSwitch(args[0]) || group == "help") {
    if (args.size() != 1) return Fail(args[0] + " takes no arguments");
    // A default Command already has the action Help.
    return ParseResult{true, Command{}, ""};
  }
  if (group == "--version") {
    if (args.size() != 1) return Fail(args[0] + " takes no arguments");
    ParseResult version{true, {}, ""};
    version.command.action = Action::Version;
    return version;
  }

  // The form of the command's words: its group, then its verb where it has one.
  const std::string verb = args.size() > 1 ? tool_text::Lowered(args[1]) : "";
  const Form* form = nullptr;
  // Tells a known group with a wrong or absent verb from a word no row has: "pl" alone is answered
  // with "pl needs get or set", "pl foo" with "unknown command: pl foo".
  bool groupKnown = false;
  for (const Form& candidate : kForms) {
    if (group != candidate.group) continue;
    groupKnown = true;
    if (candidate.verb == nullptr || verb == candidate.verb) {
      form = &candidate;
      break;
    }
  }
  if (!groupKnown) return Fail("unknown command: " + Joined(args.begin(), args.end()));
  if (form == nullptr) {
    if (args.size() == 1) return Fail(group + " needs get or set");
    return Fail("unknown command: " + Joined(args.begin(), args.begin() + 2));
  }
  const std::string name = form->verb == nullptr ? group : group + " " + form->verb;
  const size_t first = form->verb == nullptr ? 1 : 2;  // the first value
  // Cannot wrap below zero: a row with a verb matches only when a second argument was given, so
  // first is at most args.size().
  const size_t values = args.size() - first;
  if (values < form->least) return Fail(name + " needs " + form->missing);
  if (values > form->most) {
    // Quotes only the surplus. For "pl get 0 7 8", first is 2 and most is 1, so joining starts at
    // argument 3 and gives "7 8".
    return Fail("too many arguments for " + name + ": " +
                Joined(args.begin() + static_cast<long>(first + form->most), args.end()));
  }

  ParseResult result{true, {}, ""};
  Command& command = result.command;
  if (name == "prefmax get") {
    command.action = Action::PrefMaxGet;
  } else if (name == "prefmax set") {
    command.action = Action::PrefMaxSet;
    // The count check above guarantees that the arguments indexed in these branches exist. A
    // number outside the usage text's range, such as 50, still parses here.
    if (!ParseUnsigned(args[2], command.value))
      return Fail("VALUE must be a whole number: " + args[2]);
  } else if (name == "pl get" || name == "turbo get") {
    command.action = group == "pl" ? Action::PowerLimitGet : Action::TurboGet;
    if (!ParseSigned(args[2], command.index)) return Fail("IDX must be a whole number: " + args[2]);
  } else if (name == "pl set" || name == "turbo set") {
    command.action = group == "pl" ? Action::PowerLimitSet : Action::TurboSet;
    if (!ParseSigned(args[2], command.index)) return Fail("IDX must be a whole number: " + args[2]);
    if (!ParseUnsigned(args[3], command.value))
      return Fail("value must be a whole number: " + args[3]);
  } else if (name == "turbo2") {
    command.action = Action::Turbo2;
    if (!ParseUnsigned(args[1], command.value))
      return Fail("MODE must be a whole number: " + args[1]);
  } else if (name == "oemvar") {
    command.action = Action::OemVar;
    if (!ParseSigned(args[1], command.index)) return Fail("IDX must be a whole number: " + args[1]);
    if (!ParseUnsigned(args[2], command.value))
      return Fail("VALUE must be a whole number: " + args[2]);
  } else if (name == "tune") {
    command.action = Action::Tune;
    command.processName = args[1];
    // Passed on as text, without checking that it is 0 or 1.
    command.csvSwitch = args.size() == 3 ? args[2] : "0";
  } else {
    command.action = Action::Replay;
    command.logPath = args[1];
    command.configPath = args[2];
  }
  return result;
}

}  // namespace gearbox_cli
