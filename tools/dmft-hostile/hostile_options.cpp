// Parsing dmft-hostile's command line.
#include "hostile_options.h"

#include <cstdlib>

#include "command_words.h"

namespace dmft_hostile {

const char kHostileUsage[] =
    "usage: dmft-hostile [--timeout MS] [--wait MS] [--repeats N]\n"
    "       dmft-hostile --help | -h | /?\n"
    "  --timeout  how long to wait for an answer (default 2000 ms)\n"
    "  --wait     how long to wait for a service to be ready (default 30000 ms)\n"
    "  --repeats  how often each unknown command is sent (default 40)\n"
    "Each takes a whole number from 1 to 3600000; options are taken in any letter case.\n"
    "Exit code: 0 nothing found, 1 a failure found, 2 a bad command line, 3 no service was\n"
    "ready within --wait.\n";

namespace {

bool ReadNumber(const std::string& text, uint32_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
  if (*end != '\0' || number == 0 || number > 3600000) return false;
  value = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

HostileOptions ParseHostileOptions(const std::vector<std::string>& args) {
  HostileOptions options;
  if (tool_text::AnyHelpSwitch(args)) {
    options.kind = HostileOptions::Kind::Help;
    return options;
  }
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& given = args[i];
    const std::string option = tool_text::Lowered(given);
    if (option == "--die" && i + 1 < args.size()) {
      options.kind = HostileOptions::Kind::Die;
      options.death = args[i + 1];
      return options;
    }
    uint32_t* target = option == "--timeout"   ? &options.timeoutMs
                       : option == "--wait"    ? &options.waitMs
                       : option == "--repeats" ? &options.repeats
                                               : nullptr;
    if (target == nullptr || i + 1 >= args.size() || !ReadNumber(args[i + 1], *target)) {
      HostileOptions invalid;
      invalid.kind = HostileOptions::Kind::Invalid;
      invalid.error = "dmft-hostile: bad argument " + given;
      return invalid;
    }
  }
  return options;
}

}  // namespace dmft_hostile
