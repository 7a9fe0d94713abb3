// gearbox-cli replay as a whole: its exact report, the configuration entry it takes, and
// each refusal with its exit code, on files written for each case.
#include "replay_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>

#include "replay_data.h"
#include "replay_report.h"
#include "tuning/csv_log.h"

namespace gearbox_cli {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed with everything in it.
class ReplayCommand : public ::testing::Test {
 protected:
  // The folder's name comes from the running test's name, which is unique within this fixture, so
  // tests of the fixture do not share files. The throwing overloads are used here: a folder that
  // cannot be cleared or made stops the test before its body runs.
  ReplayCommand() {
    folder_ = fs::temp_directory_path() /
              ("gearbox_cli_replay_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The name is the same on each run, so what a run that ended before its destructor left behind
    // has to go first.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~ReplayCommand() override {
    // A destructor that throws ends the program, so this call takes an error code and drops it; a
    // file that cannot be deleted costs only a leftover folder.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Binary mode stores the bytes as given, so "\r\n" and a missing line end reach the reader
  // unchanged on every platform. The stream is a temporary, closed at the end of its statement, so
  // the file is complete before the path is returned. Writing a name again replaces the file.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  // Gives a path without creating anything, which is how the tests name files that must be
  // missing. An empty name gives the folder itself with a separator at its end.
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  struct Result {
    int code;
    std::string out;
    std::string err;
  };
  // Calls the command in this process with two string streams, so a test can tell what went to
  // standard output from what went to standard error.
  static Result Run(const std::string& log, const std::string& config) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunReplay(log, config, out, err);
    return {code, out.str(), err.str()};
  }

 private:
  fs::path folder_;
};

// Builds one JSON object, not a whole file: callers add the brackets and commas of the array.
// Names go in unescaped, so they must hold no quote or backslash. The default sleep of 100 is
// accepted; 50 is the refused value used below.
std::string Entry(const std::string& process, const std::string& model, int sleep = 100) {
  return "{\"D3D_usage_up_threshold\": 95, \"D3D_usage_down_threshold\": 85, "
         "\"D3D_usage_CPU_bound_indicator\": 70, \"kSleepTime\": " +
         std::to_string(sleep) + ", \"process_name\": \"" + process +
         "\", \"kWindowSize\": 500.0, \"GPUTelemetryPeriod\": 100, \"Model\": \"" + model + "\"}";
}

// A session with kestrel's figures, a floor of 2350 and steps of 196: 2600 - 196 = 2404, then 2404
// - 196 = 2208 is held at 2350. At 50 % load PrefMax goes back to 10000 in one move. Each row's
// CurrentPrefMax is the TargetPrefMax of the row before, and tests rely on the header plus five
// rows making six lines.
const char kFloorLog[] =
    "TimeStamp,FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPUtilization,CurrentPrefMax,"
    "TargetPrefMax,Action\r\n"
    "0, 1,60,50,1,100,2600,2404,old_state(0)->new_state(1):action "
    "OK:before_pref_max=2600after_pref_max=2404\r\n"
    "105, 1,60,50,1,100,2404,2350,old_state(1)->new_state(1):action "
    "OK:before_pref_max=2404after_pref_max=2350\r\n"
    "210, 1,60,50,1,100,2350,2350,old_state(1)->new_state(1):NO_ACTION/NO_CHANGE\r\n"
    "315, 1,60,50,1,50,2350,10000,old_state(1)->new_state(8):action "
    "OK:before_pref_max=2350after_pref_max=10000\r\n"
    "420, 1,60,50,1,84,10000,10000,old_state(8)->new_state(7):NO_ACTION/NO_CHANGE\r\n";

// The kestrel log is replayed with osprey on purpose, so that the decisions differ: 2600 - 208 =
// 2392 is held at osprey's floor of 2500, where the recorded session went to 2404 and then 2350.
// Differences are a result, not a failure, so the exit code stays 0.
TEST_F(ReplayCommand, PrintsEachSampleBesideTheLogAndASummary) {
  const std::string log = Write("game-sim.exe_2025611935.csv", kFloorLog);
  const std::string config = Write("pnp_conf.json", "[" + Entry("game-sim.exe", "osprey") + "]");
  const Result result = Run(log, config);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err, "");
  // Sample 4 is marked although states, action and final PrefMax agree, because the raise starts
  // from 2500 in the replay and from 2350 in the log. From sample 5 on both stand at 10000, so the
  // decisions match again.
  EXPECT_EQ(
      result.out,
      "open loop: the recorded GPU utilisation is replayed through the controller; how the "
      "game would have answered another PrefMax is not modelled\n"
      "configuration: " +
          config +
          ", entry \"game-sim.exe\" (the log's target), model osprey: PrefMax 2500 to "
          "10000, steps 208 up, 208 down\n"
          "start: PrefMax 2600 (the first sample's CurrentPrefMax), state 0\n"
          "sample    time ms  GPU %  replayed           PrefMax  recorded           PrefMax\n"
          "     1          0    100  0->1 lower            2500  0->1 lower            2404 *\n"
          "     2        105    100  1->1 no change        2500  1->1 lower            2350 *\n"
          "     3        210    100  1->1 no change        2500  1->1 no change        2350 *\n"
          "     4        315     50  1->8 raise           10000  1->8 raise           10000 *\n"
          "     5        420     84  8->7 no change       10000  8->7 no change       10000\n"
          "samples: 5\n"
          "decisions that match: 1\n"
          "decisions that differ: 4\n"
          "first difference: sample 1 (line 2)\n"
          "final PrefMax: replayed 10000, recorded 10000\n");
}

// With no first sample there is no CurrentPrefMax to start from, so the "start:" line must be
// absent, while the table's heading and a summary of zeros are still printed.
TEST_F(ReplayCommand, ALogWithoutSamples) {
  const Result result = Run(Write("game-sim.exe_2025611935.csv", gearbox::kCsvHeader),
                            Write("pnp_conf.json", "[" + Entry("game-sim.exe", "kestrel") + "]"));
  EXPECT_EQ(result.code, 0);
  const std::string tail =
      "sample    time ms  GPU %  replayed           PrefMax  recorded           PrefMax\n"
      "samples: 0\n"
      "decisions that match: 0\n"
      "decisions that differ: 0\n"
      "first difference: none\n"
      "final PrefMax: none (the log has no samples)\n";
  // Stops the test if the report is shorter than the tail; the unsigned subtraction below would
  // wrap and substr would throw.
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_EQ(result.out.find("start:"), std::string::npos);
}

TEST_F(ReplayCommand, TakesTheEntryASessionOfTheLogsTargetWouldTake) {
  // The two entries use different models, so the limits and steps in the report also prove which
  // entry was taken, not just the name printed for it.
  const std::string twoEntries =
      "[" + Entry("game-sim.exe", "merlin") + ", " + Entry("other.exe", "kestrel") + "]";
  const std::string config = Write("pnp_conf.json", twoEntries);
  const struct {
    const char* logName;
    std::string line;
  } kCases[] = {
      {"game-sim.exe_2025611935.csv",
       "entry \"game-sim.exe\" (the log's target), model merlin: PrefMax 2670 to 10000, steps "
       "222 up, 222 down"},
      {"Spaceship.exe_202523759-2.csv",
       "entry \"other.exe\" (the last: none names the log's target Spaceship.exe), model "
       "kestrel: PrefMax 2350 to 10000, steps 196 up, 196 down"},
      {"session.csv",
       "entry \"other.exe\" (the last: the log's name gives no target), model kestrel: PrefMax "
       "2350 to 10000, steps 196 up, 196 down"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.logName);
    const Result result = Run(Write(c.logName, kFloorLog), config);
    EXPECT_EQ(result.code, 0) << result.err;
    // The configuration is the report's second line: it starts after the first line end and runs
    // to the next.
    const size_t second = result.out.find('\n') + 1;
    EXPECT_EQ(result.out.substr(second, result.out.find('\n', second) - second),
              "configuration: " + config + ", " + c.line);
  }
}

// Pairs each kind of refusal with its code: a file that cannot be read, a log with wrong content,
// and a configuration that a session would not accept.
TEST_F(ReplayCommand, RefusesWhatItCannotReplayWithItsExitCode) {
  const std::string goodLog = Write("game-sim.exe_1.csv", kFloorLog);
  const std::string goodConfig =
      Write("pnp_conf.json", "[" + Entry("game-sim.exe", "kestrel") + "]");
  std::string badRow = kFloorLog;
  badRow.replace(badRow.find("105,"), 3, "1x5");
  const std::string malformed = Write("malformed.csv", badRow);
  const std::string foreign = Write("foreign.csv", "time,gpu\n0,99\n");
  const std::string missing = PathOf("missing.csv");
  const std::string prefix = "gearbox-cli: replay: ";
  const std::string noSuchFile =
      "error " + std::to_string(ENOENT) + " (No such file or directory)\n";
  const std::string refused = " is refused as a session would refuse it: ";
  // Building this table also writes its configuration files, before the first run. The case with
  // both a foreign log and a missing configuration fixes the precedence: the unreadable file is
  // reported, not the log's content.
  const struct {
    std::string log;
    std::string config;
    int code;
    std::string err;
  } kCases[] = {
      {missing, goodConfig, kExitNoInput, prefix + "cannot read " + missing + ": " + noSuchFile},
      {goodLog, PathOf("none.json"), kExitNoInput,
       prefix + "cannot read " + PathOf("none.json") + ": " + noSuchFile},
      {malformed, goodConfig, kExitDataError,
       prefix + malformed + ":3: malformed row: TimeStamp is not a whole number: \"1x5\"\n"},
      {foreign, goodConfig, kExitDataError,
       prefix + foreign +
           ":1: foreign CSV, not a tuning log: column 1 is \"time\" where a tuning log has "
           "\"TimeStamp\"\n"},
      {foreign, PathOf("none.json"), kExitNoInput,
       prefix + "cannot read " + PathOf("none.json") + ": " + noSuchFile},
      {goodLog, Write("slow.json", "[" + Entry("game-sim.exe", "kestrel", 50) + "]"), kExitConfig,
       prefix + PathOf("slow.json") + refused + "kSleepTime invalid; parse json config error\n"},
      {goodLog, Write("text.json", "model kestrel"), kExitConfig,
       prefix + PathOf("text.json") + refused + "parse json config error\n"},
      {goodLog, Write("empty.json", "[]"), kExitConfig,
       prefix + PathOf("empty.json") + refused + "game-sim.exe: target process setting error\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    const Result result = Run(c.log, c.config);
    EXPECT_EQ(result.code, c.code);
    // A refusal leaves standard output empty, so no part of a report can be mistaken for a result.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

// A log whose session ended while it wrote a row: the whole rows are replayed, and the cut
// row is named on standard error and left out.
TEST_F(ReplayCommand, ReplaysTheWholeRowsOfALogCutShort) {
  const std::string full = kFloorLog;
  const std::string log = Write("game-sim.exe_1.csv", full.substr(0, full.size() - 20));
  const Result result =
      Run(log, Write("pnp_conf.json", "[" + Entry("game-sim.exe", "kestrel") + "]"));
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err,
            "gearbox-cli: replay: " + log +
                ":6: the last row has no line end (a log cut short?) and is left out\n");
  // Kestrel is the model whose figures the log follows, so all four remaining decisions match.
  EXPECT_NE(result.out.find("\nsamples: 4\ndecisions that match: 4\n"), std::string::npos)
      << result.out;
}

// A file of any size and content gets an error of a few lines: one line of text without a
// line end, megabytes long, is foreign without being quoted whole.
TEST_F(ReplayCommand, AnyFileGetsAShortError) {
  const std::string config = Write("pnp_conf.json", "[" + Entry("game-sim.exe", "kestrel") + "]");
  // 5 << 20 is 5242880 characters without a line end, far over the limit of 1024 named in the
  // message.
  const std::string oneLine = Write("one-line.csv", std::string(5 << 20, 'x'));
  const Result result = Run(oneLine, config);
  EXPECT_EQ(result.code, kExitDataError);
  EXPECT_EQ(result.err, "gearbox-cli: replay: " + oneLine +
                            ":1: foreign CSV, not a tuning log: the first line is longer than 1024 "
                            "characters; a tuning log begins with its header line\n");
  EXPECT_EQ(result.out, "");
  // A folder opens on Linux and fails at its first read; Windows refuses to open it.
  const std::string folder = PathOf("");
  const Result notAFile = Run(folder, config);
  EXPECT_EQ(notAFile.code, kExitNoInput);
  // rfind with position 0 tests for a prefix. The reason after the path depends on the platform,
  // so it is not compared.
  EXPECT_EQ(notAFile.err.rfind("gearbox-cli: replay: cannot read " + folder, 0), 0u)
      << notAFile.err;
  EXPECT_EQ(notAFile.out, "");
}

// The report cannot be written: the failure is an internal fault with its own exit code.
TEST_F(ReplayCommand, AStandardExceptionIsAnInternalFault) {
  class RefusingBuffer final : public std::streambuf {
   protected:
    // The buffer has no room of its own, so the first character written already comes here, and
    // returning eof reports that it was not taken.
    int_type overflow(int_type) override { return traits_type::eof(); }
  };
  RefusingBuffer refusing;
  std::ostream out(&refusing);
  // Without this the stream would only set badbit and stay silent; with it the failed write throws
  // inside RunReplay, which must turn the exception into an exit code and a message.
  out.exceptions(std::ios::badbit);
  std::ostringstream err;
  const int code =
      RunReplay(Write("game-sim.exe_1.csv", kFloorLog),
                Write("pnp_conf.json", "[" + Entry("game-sim.exe", "kestrel") + "]"), out, err);
  EXPECT_EQ(code, kExitSoftware);
  EXPECT_EQ(err.str().rfind("gearbox-cli: replay: internal fault: ", 0), 0u) << err.str();
}

TEST(ReplayLogName, GivesTheTargetOfAName) {
  // A target is what stands before "_", digits, at most one "-" with digits, and ".csv", after any
  // folder written with either slash. An underscore inside the name stays, as in my_game.exe. An
  // empty string means that the name gives no target.
  const struct {
    const char* path;
    const char* target;
  } kCases[] = {
      {"game-sim.exe_2025611935.csv", "game-sim.exe"},
      {"logs/Spaceship.exe_202523759-2.csv", "Spaceship.exe"},
      {"C:\\logs\\my_game.exe_202523759.csv", "my_game.exe"},
      {"session.csv", ""},
      {"game_.csv", ""},
      {"game_2025-.csv", ""},
      {"game_20a5.csv", ""},
      {"_2025.csv", ""},
      {"game_2025.txt", ""},
      {"game_2025-2-3.csv", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(TargetOfLogName(c.path), c.target) << c.path;
}

// Replaying the recorded samples with the configuration the session ran with must give back each
// recorded decision, which checks the replay against a session not composed for the test.
TEST_F(ReplayCommand, ARealSessionWithItsOwnConfigurationMatchesEverywhere) {
  const std::string data = GEARBOX_CLI_REPLAY_DATA;
  const Result result = Run(data + "/" + kRealLog, data + "/" + kRealConfig);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err, "");
  // A differing sample's row ends in " *", so finding none covers the table, and the summary is
  // checked separately below.
  EXPECT_EQ(result.out.find(" *\n"), std::string::npos) << "no sample marked as differing";
  EXPECT_NE(result.out.find("\ndecisions that differ: 0\nfirst difference: none\n"),
            std::string::npos)
      << result.out.substr(result.out.rfind("samples:"));
}

}  // namespace
}  // namespace gearbox_cli
