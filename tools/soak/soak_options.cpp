// Parsing lumora-soak's command line.
#include "soak_options.h"

#include <cerrno>
#include <cstdlib>

#include "command_words.h"

namespace soak {

// Turns the argument list into one SoakOptions. A help switch anywhere wins over everything else;
// otherwise name and value pairs are read from left to right over the defaults, a repeated option
// keeping its last value. The first bad pair ends the parse, and the result then carries an error
// line instead of numbers.
const char kSoakUsage[] =
    "usage: lumora-soak [--frames N] [--restarts N] [--seed N]\n"
    "       lumora-soak --help | -h | /?\n"
    "  --frames    frames to send, 1000 to 100000000 (default 100000)\n"
    "  --restarts  stops and starts of the service, spread over the run (default 3)\n"
    "  --seed      seed of the random selection changes (default 1)\n"
    "Options are taken in any letter case. Exit code: 0 nothing failed, 1 something did, 2 a\n"
    "bad command line, 3 the service could not be opened or started.\n";

namespace {

bool ReadNumber(const std::string& text, uint64_t& value) {
  // strtoull skips leading spaces and takes a sign, so "-1" would pass as 18446744073709551615; a
  // digit must come first.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  // strtoull sets errno on overflow but does not clear it, so an older error would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  value = number;
  return true;
}

}  // namespace

SoakOptions ParseSoakOptions(const std::vector<std::string>& args) {
  SoakOptions options;
  if (tool_text::AnyHelpSwitch(args)) {
    options.kind = SoakOptions::Kind::Help;
    return options;
  }
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& given = args[i];
    const std::string option = tool_text::Lowered(given);
    uint64_t* target = option == "--frames"     ? &options.frames
                       : option == "--restarts" ? &options.restarts
                       : option == "--seed"     ? &options.seed
                                                : nullptr;
    // The order matters: the value is read only once the option is known and a value follows, and
    // the range is tested on the number just stored.
    if (target == nullptr || i + 1 >= args.size() || !ReadNumber(args[i + 1], *target) ||
        (target == &options.frames && (options.frames < 1000 || options.frames > 100000000))) {
      // A fresh object, so that numbers already read do not go out with the error.
      SoakOptions invalid;
      invalid.kind = SoakOptions::Kind::Invalid;
      invalid.error = "lumora-soak: bad argument " + given;
      return invalid;
    }
  }
  return options;
}

}  // namespace soak
