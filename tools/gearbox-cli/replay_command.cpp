// The replay command: reads both files, selects the configuration entry as a session of
// the log's target would, replays and reports.
#include "replay_command.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <ostream>
#include <sstream>

#include "error_text.h"
#include "replay_log.h"
#include "replay_report.h"
#include "replay_run.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox_cli {
namespace {

// Replays a recorded tuning log against a configuration file and prints the outcome. ReplayFiles
// opens both files, parses the log, loads the configuration for the target found in the log's
// name, and passes the chosen entry and the samples to ReplayLog, whose result the report writers
// print. Input that is refused gets a message on err and its own exit code before anything is
// written to out. RunReplay wraps all of this and turns a standard exception into an exit code.
constexpr char kPrefix[] = "gearbox-cli: replay: ";

// The system's reason for the last failed open or read, as errno tells it: "error 2 (No
// such file or directory)".
std::string SystemReason() {
  // Copied at once, because later library calls may overwrite errno. It can be 0, as a stream is
  // not bound to set it when it fails.
  const int error = errno;
  return error != 0 ? tool_text::ErrnoError(error) : "the system gives no reason";
}

// Opens `path` for reading; false with the system's reason.
bool Open(const std::string& path, std::ifstream& file, std::string& reason) {
  // A successful call does not reset errno, so without this an older error could be given as the
  // reason.
  errno = 0;
  // Binary mode keeps Windows from translating line ends and from taking a Ctrl-Z byte for the end
  // of the file.
  file.open(path, std::ios::binary);
  if (file.is_open()) return true;
  reason = SystemReason();
  return false;
}

bool AllDigits(std::string_view text) {
  // Without this an empty text would pass the loop, and "game_.csv" would yield the target "game".
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The loader's messages after its opening line, joined by "; ".
std::string LoaderComplaint(const std::string& messages) {
  std::istringstream lines(messages);
  std::string line;
  std::string joined;
  // Reads the opening line only to drop it; if there is no further line, the result is empty.
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    joined += (joined.empty() ? "" : "; ") + line;
  }
  return joined;
}

void WriteConfigLine(std::ostream& out, const std::string& configPath,
                     const gearbox::TuningConfig& config, const std::string& target) {
  out << "configuration: " << configPath << ", entry \"" << config.process_name << "\" (";
  // Tested first, so that an entry with an empty process_name is not called the log's target when
  // there is none.
  if (target.empty()) {
    out << "the last: the log's name gives no target";
  } else if (config.process_name == target) {
    out << "the log's target";
  } else {
    out << "the last: none names the log's target " << target;
  }
  out << "), model " << config.Model << ": PrefMax " << config.pref_max_lower << " to "
      << config.pref_max_upper << ", steps " << config.up_step << " up, " << config.down_step
      << " down\n";
}

}  // namespace

std::string TargetOfLogName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  constexpr std::string_view kSuffix = ".csv";
  // The comparison is exact, so a name ending in ".CSV" gives no target.
  if (name.size() < kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
    return "";
  name.remove_suffix(kSuffix.size());
  // The last underscore splits target from time, so a target may hold underscores and dashes.
  // "my_game_123-2.csv" loses "-2", then "123" is found to be all digits, and "my_game" is left.
  // In "my-game_123.csv" the dash stands before the underscore and stays part of the target.
  const size_t dash = name.find_last_of('-');
  const size_t underscore = name.find_last_of('_');
  if (underscore == std::string_view::npos || underscore == 0) return "";
  if (dash != std::string_view::npos && dash > underscore) {
    if (!AllDigits(name.substr(dash + 1))) return "";
    name = name.substr(0, dash);
  }
  if (!AllDigits(name.substr(underscore + 1))) return "";
  return std::string(name.substr(0, underscore));
}

namespace {

int ReplayFiles(const std::string& logPath, const std::string& configPath, std::ostream& out,
                std::ostream& err) {
  std::ifstream logFile;
  std::ifstream configFile;
  std::string reason;
  if (!Open(logPath, logFile, reason)) {
    err << kPrefix << "cannot read " << logPath << ": " << reason << '\n';
    return kExitNoInput;
  }
  // Opened before the log is parsed, so a missing configuration gives 66 even if the log is
  // malformed too.
  if (!Open(configPath, configFile, reason)) {
    err << kPrefix << "cannot read " << configPath << ": " << reason << '\n';
    return kExitNoInput;
  }

  errno = 0;
  const TuningLog log = ReadTuningLog(logFile);
  // A failed read is sorted out before the other log errors, since it exits with 66 where a
  // malformed or foreign log exits with 65.
  if (!log.ok && log.error.kind == LogError::Kind::Unreadable) {
    err << kPrefix << "cannot read " << logPath << " at line " << log.error.line << ": "
        << SystemReason() << '\n';
    return kExitNoInput;
  }
  if (!log.ok) {
    err << kPrefix << logPath << ':' << log.error.line << ": "
        << (log.error.kind == LogError::Kind::Foreign ? "foreign CSV, not a tuning log: "
                                                      : "malformed row: ")
        << log.error.what << '\n';
    return kExitDataError;
  }

  const std::string target = TargetOfLogName(logPath);
  gearbox::TuningConfigState configuration;
  std::ostringstream messages;
  errno = 0;
  const bool configured = gearbox::LoadTuningConfig(configuration, target, configFile, messages);
  // Looked at before the loader's verdict: a read that broke off partway says nothing about the
  // configuration, so it exits with 66 and not 78.
  if (configFile.bad()) {
    err << kPrefix << "cannot read " << configPath << ": " << SystemReason() << '\n';
    return kExitNoInput;
  }
  if (!configured) {
    err << kPrefix << configPath
        << " is refused as a session would refuse it: " << LoaderComplaint(messages.str()) << '\n';
    return kExitConfig;
  }
  // Reached only once the loader has succeeded. This is a reference obtained through
  // configuration, not a copy, so configuration has to stay in place until the report is written.
  const gearbox::TuningConfig& config = *configuration.SelectedConfig;

  // Line numbers start at 1, so 0 means that no row was cut short.
  if (log.cutShortLine != 0) {
    err << kPrefix << logPath << ':' << log.cutShortLine
        << ": the last row has no line end (a log cut short?) and is left out\n";
  }
  out << kOpenLoopLine;
  WriteConfigLine(out, configPath, config, target);
  // A log of a header alone is valid and has no samples, and front() on an empty vector is
  // undefined.
  if (!log.samples.empty()) {
    out << "start: PrefMax " << log.samples.front().decision.current
        << " (the first sample's CurrentPrefMax), state 0\n";
  }
  const Replay replay = ReplayLog(config, log.samples);
  WriteReplayLines(out, replay);
  WriteReplaySummary(out, replay);
  return 0;
}

}  // namespace

int RunReplay(const std::string& logPath, const std::string& configPath, std::ostream& out,
              std::ostream& err) {
  // Report lines already written to out stay there when an exception ends the replay midway, so
  // only the exit code tells a complete report from a broken one.
  try {
    return ReplayFiles(logPath, configPath, out, err);
  } catch (const std::exception& error) {
    err << kPrefix << "internal fault: " << error.what() << '\n';
    return kExitSoftware;
  }
}

}  // namespace gearbox_cli
