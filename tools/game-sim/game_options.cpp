// Parsing and checking game-sim's options.
#include "game_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "command_words.h"

namespace game_sim {
namespace {

// Turns the argument list into settings in one pass from left to right, stopping at the first
// mistake or request for help. Text becomes a number through two strict helpers, which give
// nothing for malformed input, and the parser adds the range and the message for each option.
// Options that are not given keep the defaults of GameSettings.
std::optional<double> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an older value would look like a
  // failure.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The end check refuses trailing text such as "12ms"; isfinite refuses "inf" and "nan", which
  // strtod accepts.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<uint32_t> Whole(const std::string& text, uint32_t low, uint32_t high) {
  // Nine digits at most, so the largest value, 999999999, fits in 32 bits and stoul cannot throw.
  // Signs and spaces are refused too.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 9) {
    return std::nullopt;
  }
  const auto value = static_cast<uint32_t>(std::stoul(text));
  if (value < low || value > high) return std::nullopt;
  return value;
}

ParsedOptions Error(const std::string& text) {
  ParsedOptions parsed;
  parsed.outcome = ParsedOptions::Outcome::kError;
  parsed.error = text;
  return parsed;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  GameSettings& settings = parsed.settings;
  for (size_t i = 0; i < args.size(); ++i) {
    // Taken in any letter case; said as it was given.
    const std::string& given = args[i];
    const std::string option = tool_text::Lowered(given);
    if (tool_text::IsHelpSwitch(option)) {
      parsed.outcome = ParsedOptions::Outcome::kHelp;
      return parsed;
    }
    if (option != "--gpu-ms" && option != "--cpu-ms" && option != "--fps-cap" &&
        option != "--swap-chains" && option != "--seconds" && option != "--light-after" &&
        option != "--light-gpu-ms") {
      return Error("unknown option '" + given + "'");
    }
    if (i + 1 == args.size()) return Error(given + " needs a value");
    const std::string& value = args[++i];

    if (option == "--light-after") {
      const std::optional<uint32_t> whole = Whole(value, 0, 86400);
      if (!whole) return Error(given + " '" + value + "' is not a whole number from 0 to 86400");
      settings.lightAfterSeconds = *whole;
      continue;
    }
    if (option == "--swap-chains" || option == "--seconds") {
      const bool chains = option == "--swap-chains";
      const std::optional<uint32_t> whole = chains ? Whole(value, 1, 8) : Whole(value, 0, 86400);
      if (!whole) {
        return Error(given + " '" + value + "' is not a whole number from " +
                     (chains ? "1 to 8" : "0 to 86400"));
      }
      (chains ? settings.swapChains : settings.runSeconds) = *whole;
      continue;
    }
    const std::optional<double> number = Number(value);
    if (option == "--gpu-ms" || option == "--light-gpu-ms") {
      if (!number || *number <= 0.0 || *number > 1000.0) {
        return Error(given + " '" + value + "' is not a time above 0 and up to 1000 ms");
      }
      (option == "--gpu-ms" ? settings.gpuMs : settings.lightGpuMs) = *number;
    } else if (option == "--cpu-ms") {
      if (!number || *number < 0.0 || *number > 1000.0) {
        return Error(given + " '" + value + "' is not a time from 0 to 1000 ms");
      }
      settings.cpuMs = *number;
    } else {
      if (!number || (*number != 0.0 && (*number < 1.0 || *number > 1000.0))) {
        return Error(given + " '" + value + "' is not 0 (no cap) or a rate from 1 to 1000");
      }
      settings.fpsCap = *number;
    }
  }
  return parsed;
}

std::string UsageText() {
  return "Usage: game-sim [options]\n"
         "A game-like process: each frame takes the longer of its CPU and its GPU work (or the\n"
         "frame cap's interval), the CPU work scales with the PrefMax the platform holds, and\n"
         "every frame is reported to FramewatchAPI.dll.\n"
         "\n"
         "  --gpu-ms MS        GPU work per frame, above 0 to 1000 ms (default 12)\n"
         "  --cpu-ms MS        CPU work per frame at PrefMax 10000, 0 to 1000 ms (default 6)\n"
         "  --fps-cap FPS      at most this many frames a second, 1 to 1000; 0: no cap (default "
         "0)\n"
         "  --swap-chains N    swap chains the game reports, 1 to 8 (default 1)\n"
         "  --seconds N        run time, 0 to 86400 s; 0 runs until ended (default 0)\n"
         "  --light-after N    a lighter scene from second N on, 0 to 86400; 0: never (default 0)\n"
         "  --light-gpu-ms MS  GPU work per frame in the lighter scene (default 4)\n"
         "  --help, -h, /?     this text\n"
         "Options are taken in any letter case. Exit code: 0 at the end of the run time, 1 when\n"
         "the frame report cannot be created, 2 for a bad option.\n";
}

}  // namespace game_sim
