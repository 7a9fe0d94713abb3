// Loading pnp_conf.json: messages of each path, the selection rule, the list emptied on
// every failure, and the session values.
#include "tuning/tuning_config_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gearbox {
namespace {

// Printed on every path tested here, even when the file is missing, so each expected output starts
// with it.
constexpr const char* kHeader = "Parse default json <pnp_conf.json> as config file...\n";
// Follows a validation message too, but not the message for a file without entries.
constexpr const char* kParseError = "parse json config error\n";

// One entry with every key valid; `overrides` replaces or adds members ("" for none).
std::string Entry(const std::string& name, const std::string& overrides = "",
                  const std::string& sleep = "1000", const std::string& model = "kestrel") {
  std::string entry = R"({"D3D_usage_up_threshold": 80, "D3D_usage_down_threshold": 50,
      "D3D_usage_CPU_bound_indicator": 30, "GPUTelemetryPeriod": 100, "kWindowSize": 2.0,
      "kSleepTime": )" +
                      sleep + R"(, "process_name": ")" + name + R"(", "Model": ")" + model + "\"";
  if (!overrides.empty()) entry += ", " + overrides;
  return entry + "}";
}

struct Loaded {
  bool ok;
  std::string output;
};

// Uses the stream overload, so no file is needed. The state is the caller's, which lets a test
// load into it twice and look for leftovers.
Loaded Load(TuningConfigState& state, const std::string& file,
            std::string_view target = "Spaceship.exe") {
  std::istringstream in(file);
  std::ostringstream out;
  const bool ok = LoadTuningConfig(state, target, in, out);
  return {ok, out.str()};
}

// SelectedConfig points at an entry owned by ConfigList, so an emptied list with the pointer still
// set would leave it dangling; both are checked together.
void ExpectEmpty(const TuningConfigState& state) {
  EXPECT_TRUE(state.ConfigList.empty());
  EXPECT_EQ(state.SelectedConfig, nullptr);
}

// One entry whose key is given `value`: accepted, or rejected with the rule's message.
// A later key of the object wins in nlohmann/json, so the override replaces the valid one.
TEST(LoadTuningConfig, ValidationBoundaries) {
  // Integer fields drop the fraction before the range check: 3000.9 becomes 3000 and passes, 99.9
  // becomes 99 and fails. Booleans count as 1 and 0, so true passes for GPUTelemetryPeriod (from
  // 1) but not for kSleepTime (from 100). The large values catch a check made after narrowing to
  // 32 bits: 4294967396 is 2^32 + 100 and -4294967295 is 1 - 2^32, so they would wrap to the valid
  // 100 and 1. A D3D_usage_CPU_bound_indicator of -0.5 fails although dropping its fraction would
  // give 0, so its sign counts before any truncation.
  const struct {
    const char* key;
    const char* value;
    const char* message;  // "" when accepted
  } cases[] = {
      {"kSleepTime", "100", ""},
      {"kSleepTime", "3000", ""},
      {"kSleepTime", "99", "kSleepTime invalid\n"},
      {"kSleepTime", "3001", "kSleepTime invalid\n"},
      {"kSleepTime", "99.9", "kSleepTime invalid\n"},
      {"kSleepTime", "3000.9", ""},
      {"kSleepTime", "true", "kSleepTime invalid\n"},
      {"kSleepTime", "1e20", "kSleepTime invalid\n"},
      {"kSleepTime", "4294967396", "kSleepTime invalid\n"},
      {"GPUTelemetryPeriod", "1", ""},
      {"GPUTelemetryPeriod", "1000", ""},
      {"GPUTelemetryPeriod", "0", "GPUTelemetryPeriod invalid\n"},
      {"GPUTelemetryPeriod", "1001", "GPUTelemetryPeriod invalid\n"},
      {"GPUTelemetryPeriod", "true", ""},
      {"GPUTelemetryPeriod", "false", "GPUTelemetryPeriod invalid\n"},
      {"GPUTelemetryPeriod", "-4294967295", "GPUTelemetryPeriod invalid\n"},
      {"D3D_usage_up_threshold", "100", ""},
      {"D3D_usage_up_threshold", "101", "D3D_usage_up_threshold invalid\n"},
      {"D3D_usage_up_threshold", "-1", "D3D_usage_up_threshold invalid\n"},
      {"D3D_usage_up_threshold", "false", ""},
      {"D3D_usage_down_threshold", "100", ""},
      {"D3D_usage_down_threshold", "101", "D3D_usage_down_threshold invalid\n"},
      {"D3D_usage_down_threshold", "-1.5", "D3D_usage_down_threshold invalid\n"},
      {"D3D_usage_CPU_bound_indicator", "100", ""},
      {"D3D_usage_CPU_bound_indicator", "101", "D3D_usage_CPU_bound_indicator invalid\n"},
      {"D3D_usage_CPU_bound_indicator", "-0.5", "D3D_usage_CPU_bound_indicator invalid\n"},
      {"kWindowSize", "1.0", ""},
      {"kWindowSize", "1", ""},
      {"kWindowSize", "0.5", "kWindowSize invalid\n"},
      {"kWindowSize", "-3", "kWindowSize invalid\n"},
      {"process_name", R"("")", "process_name invalid\n"},
      {"Model", R"("KESTREL")", "model_name invalid\n"},
      {"Model", R"("osprey")", ""},
      {"Model", R"("merlin")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    TuningConfigState state;
    const auto file =
        "[" + Entry("Spaceship.exe", "\"" + std::string(c.key) + "\": " + c.value) + "]";
    const Loaded loaded = Load(state, file);
    if (*c.message == '\0') {
      EXPECT_TRUE(loaded.ok);
      EXPECT_EQ(loaded.output, kHeader);
      EXPECT_NE(state.SelectedConfig, nullptr);
    } else {
      EXPECT_FALSE(loaded.ok);
      EXPECT_EQ(loaded.output, std::string(kHeader) + c.message + kParseError);
      ExpectEmpty(state);
    }
  }
}

// Files that never reach validation, or yield no entries.
TEST(LoadTuningConfig, FilesThatFailAsAWhole) {
  const std::string good = Entry("Spaceship.exe");
  // A root that is valid JSON but no array gives no entries instead of a parse error, even an
  // object that would be a good entry inside an array. The message then names the target, and the
  // parse error is not printed.
  const std::string noTarget = "Spaceship.exe: target process setting error\n";
  const struct {
    const char* what;
    std::string file;
    std::string after;  // what follows the header line
  } cases[] = {
      {"empty array", "[]", noTarget},
      {"object root", good, noTarget},
      {"number root", "42", noTarget},
      {"string root", R"("[]")", noTarget},
      {"trailing line comment", "[" + good + "] // tuned", kParseError},
      {"trailing block comment", "[" + good + "] /* tuned */", kParseError},
      {"leading comment", "/* tuned */ [" + good + "]", kParseError},
      {"trailing second value", "[" + good + "] []", kParseError},
      {"syntax error", "[" + good + ",]", kParseError},
      {"empty file", "", kParseError},
      {"element not an object", "[" + good + ", 7]", kParseError},
      {"kWindowSize a boolean", "[" + Entry("Spaceship.exe", R"("kWindowSize": true)") + "]",
       kParseError},
      // Reading comes before validation: the missing key is all that is reported.
      {"missing key and invalid value",
       R"([{"D3D_usage_up_threshold": 101, "D3D_usage_down_threshold": 50,
            "D3D_usage_CPU_bound_indicator": 30, "GPUTelemetryPeriod": 100, "kWindowSize": 2.0,
            "process_name": "Spaceship.exe", "Model": "kestrel"}])",
       kParseError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TuningConfigState state;
    const Loaded loaded = Load(state, c.file);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.output, kHeader + c.after);
    ExpectEmpty(state);
  }
}

TEST(LoadTuningConfig, AFailingSecondEntryDropsTheFirst) {
  // The first entry is valid and matches the target, yet it is dropped with the second: a file is
  // accepted whole or not at all, even when the fault is in an entry that would not be selected.
  TuningConfigState state;
  const Loaded loaded =
      Load(state, "[" + Entry("Spaceship.exe") + ", " + Entry("Other.exe", "", "99") + "]");
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.output, std::string(kHeader) + "kSleepTime invalid\n" + kParseError);
  ExpectEmpty(state);
}

// Entries are told apart by their kSleepTime.
TEST(LoadTuningConfig, SelectsTheFirstExactMatchElseTheLastEntry) {
  // Two entries share a name so that 200 against 300 shows the first match winning. The last, 400,
  // is the fallback: a different case or a trailing blank is no match and ends there. Puzzle.exe
  // gets 400 by its own name.
  const std::string file =
      "[" + Entry("Racer.exe", "", "100") + "," + Entry("Spaceship.exe", "", "200") + "," +
      Entry("Spaceship.exe", "", "300") + "," + Entry("Puzzle.exe", "", "400") + "]";
  const struct {
    const char* target;
    std::uint32_t sleep;
  } cases[] = {
      {"Spaceship.exe", 200}, {"Racer.exe", 100},      {"Puzzle.exe", 400},
      {"spaceship.exe", 400}, {"Spaceship.exe ", 400}, {"Missing.exe", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TuningConfigState state;
    ASSERT_TRUE(Load(state, file, c.target).ok);
    ASSERT_NE(state.SelectedConfig, nullptr);
    EXPECT_EQ(state.SelectedConfig->kSleepTime, c.sleep);
    EXPECT_EQ(state.ConfigList.size(), 4u);
  }
}

TEST(LoadTuningConfig, CopiesTheSelectedTimingAndCompletesEveryEntry) {
  TuningConfigState state;
  // Blanks after the array are accepted, where a trailing comment is not. The second entry is not
  // selected but gets its model's bounds as well.
  const std::string file =
      "[" +
      Entry("Spaceship.exe", R"("GPUTelemetryPeriod": 250, "kWindowSize": 3.5)", "1500", "merlin") +
      ",\n" + Entry("Racer.exe", "", "100", "osprey") + "]\n\t ";
  const Loaded loaded = Load(state, file);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.output, kHeader);
  ASSERT_EQ(state.ConfigList.size(), 2u);
  // The selection points into the list and owns nothing, so it is valid only while the list keeps
  // the entry; the three timing values below are held in the state itself.
  EXPECT_EQ(state.SelectedConfig, state.ConfigList[0].get());
  EXPECT_EQ(state.SampleSleepMs, 1500u);
  EXPECT_EQ(state.TelemetryPeriod, 250u);
  EXPECT_EQ(state.MetricsWindow, 3.5);
  EXPECT_EQ(state.ConfigList[0]->pref_max_lower, 2670u);
  EXPECT_EQ(state.ConfigList[0]->up_step, 222u);
  EXPECT_EQ(state.ConfigList[1]->pref_max_lower, 2500u);
  EXPECT_EQ(state.ConfigList[1]->down_step, 208u);
}

// Nothing of an earlier load survives into the next one, whatever its outcome.
TEST(LoadTuningConfig, EachLoadStartsFromScratch) {
  TuningConfigState state;
  ASSERT_TRUE(Load(state, "[" + Entry("A.exe") + "," + Entry("B.exe") + "]").ok);
  // The default target matches none of these names, so each load selects its last entry. One entry
  // left after the second load shows that the list is replaced and not appended to.
  ASSERT_TRUE(Load(state, "[" + Entry("C.exe", "", "700") + "]").ok);
  ASSERT_EQ(state.ConfigList.size(), 1u);
  EXPECT_EQ(state.SelectedConfig->process_name, "C.exe");
  EXPECT_EQ(state.SampleSleepMs, 700u);
  EXPECT_FALSE(Load(state, "[]").ok);
  ExpectEmpty(state);
}

TEST(LoadTuningConfig, ReadsAFileAndFailsInTheParseWhenItIsMissing) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "tuning_config_loader_test";
  std::filesystem::create_directories(dir);
  const auto path = dir / "pnp_conf.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read.
  std::ofstream(path) << "[" << Entry("Spaceship.exe", "", "250") << "]";

  TuningConfigState state;
  std::ostringstream out;
  EXPECT_TRUE(LoadTuningConfig(state, "Spaceship.exe", path, out));
  EXPECT_EQ(state.SampleSleepMs, 250u);

  std::filesystem::remove(path);
  std::ostringstream missing;
  // A missing file gives the same output as an empty one: header, then parse error, with no
  // message of its own. The state still holds the entry of the load above, so this also checks
  // that it is cleared.
  EXPECT_FALSE(LoadTuningConfig(state, "Spaceship.exe", path, missing));
  EXPECT_EQ(missing.str(), std::string(kHeader) + kParseError);
  ExpectEmpty(state);
  std::filesystem::remove(dir);
}

TEST(FreeConfigList, EmptiesTheListAndClearsTheSelection) {
  TuningConfigState state;
  // The list must hold an entry first, or the checks would pass without FreeConfigList doing
  // anything.
  ASSERT_TRUE(Load(state, "[" + Entry("A.exe") + "]").ok);
  FreeConfigList(state);
  ExpectEmpty(state);
}

}  // namespace
}  // namespace gearbox
