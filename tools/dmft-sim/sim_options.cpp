// Parsing dmft-sim's command line.
#include "sim_options.h"

#include <charconv>

#include "channel/dmft_channel.h"
#include "command_words.h"

namespace dmft_sim {

namespace {

// The text has to be the number from end to end: from_chars stops at the first character it cannot
// use, so "12x" fails on at == end, and empty or out-of-range text fails on the error code. "12x"
// still leaves 12 in `value`, so callers must heed the result.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [at, result] = std::from_chars(text.data(), end, value);
  return result == std::errc() && at == end;
}

// Empty parts are kept ("a,,b" gives three) and even empty text gives one part, so ParsePhase can
// read parts[0] unchecked.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// "WxH[,nv12|yuy2][,FRAMES][,FPS][,setup]"
bool ParsePhase(const std::string& text, Phase& phase) {
  const std::vector<std::string> parts = Split(tool_text::Lowered(text), ',');
  const std::vector<std::string> size = Split(parts[0], 'x');
  if (size.size() != 2 || !ParseNumber(size[0], phase.geometry.width) ||
      !ParseNumber(size[1], phase.geometry.height)) {
    return false;
  }
  // The words are taken at any place, but a bare number only at its own: the frame count at 2, the
  // rate at 3. "640x480,nv12,60,30" parses, while "640x480,60" fails because 60 stands at 1.
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    double fps = 0;
    if (part == "nv12") {
      phase.geometry.format = 1;
    } else if (part == "yuy2") {
      phase.geometry.format = 2;
    } else if (part == "setup") {
      phase.setupFirst = true;
    } else if (i == 2 && ParseNumber(part, phase.frames)) {
    } else if (i == 3 && ParseNumber(part, fps) && fps > 0 && fps <= 1000) {
      // Session::Run divides 1e6 by this rate, hence above 0; at the cap of 1000 the interval is
      // 1000 microseconds, one whole millisecond for SleepMs.
      phase.framesPerSecond = fps;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SimOptions> ParseOptions(const std::vector<std::string>& arguments,
                                       std::string& error) {
  SimOptions options;
  uint32_t stride = 0;
  if (tool_text::AnyHelpSwitch(arguments)) {
    options.help = true;
    return options;
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& given = arguments[i];
    const std::string name = tool_text::Lowered(given);
    // Every option takes a value, so this comes before the name is looked up: an unknown option in
    // last place is also told it needs a value.
    if (i + 1 >= arguments.size()) {
      error = given + " needs a value";
      return std::nullopt;
    }
    const std::string& value = arguments[++i];
    bool good = true;
    if (name == "--phase") {
      Phase phase;
      // Phase's own default is 0 frames, which would stream nothing.
      phase.frames = 300;
      good = ParsePhase(value, phase);
      options.session.phases.push_back(phase);
    } else if (name == "--stride") {
      good = ParseNumber(value, stride);
    } else if (name == "--raw") {
      options.rawFile = value;
    } else if (name == "--save") {
      options.saveFolder = value;
    } else if (name == "--save-every") {
      good = ParseNumber(value, options.saveEvery);
    } else if (name == "--timeout") {
      good = ParseNumber(value, options.session.answerTimeoutMs);
    } else if (name == "--max-age") {
      good = ParseNumber(value, options.session.maxAnswerAgeMs);
    } else if (name == "--stamp") {
      good = tool_text::SameWord(value, "on") || tool_text::SameWord(value, "off");
      options.session.stamped = tool_text::SameWord(value, "on");
    } else if (name == "--wait") {
      good = ParseNumber(value, options.session.serviceWaitMs);
    } else if (name == "--progress") {
      good = ParseNumber(value, options.session.progressEveryFrames);
    } else {
      error = "unknown option " + given;
      return std::nullopt;
    }
    if (!good) {
      error = "bad value for " + given + ": " + value;
      return std::nullopt;
    }
  }
  if (options.session.phases.empty()) options.session.phases.push_back({{1280, 720, 0, 1}, 300});
  for (Phase& phase : options.session.phases) {
    Geometry& g = phase.geometry;
    // Done after the whole command line is read, so --stride also reaches phases given before it.
    // YUY2 ignores it: a width of 640 gives 1280.
    g.stride = g.format == 2 ? g.width * 2 : (stride != 0 ? stride : g.width);
    // Session's frame buffers hold DMFT_MAX_FRAME_BYTES, so a larger frame must be refused here.
    if (!CanStamp(g) || g.width % 2 != 0 || g.height % 2 != 0 ||
        FrameBytes(g) > DMFT_MAX_FRAME_BYTES) {
      error = "a phase's frame cannot be sent: " + std::to_string(g.width) + "x" +
              std::to_string(g.height) + " (stride " + std::to_string(g.stride) + ")";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace dmft_sim
