// Reading one entry (key order, conversions) and the validation rules (order, messages).
#include "tuning/tuning_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tuning/json_uint32.h"
#include "tuning/model_table.h"

namespace gearbox {
namespace {

// Takes a configuration record through parsing of a JSON entry, validation, and filling in of
// bounds from the model table. ValidEntry is the common starting point: the parsing tests use it
// or damage a copy, and ValidConfig passes it through ParseConfigEntry so that the later tests
// begin with a record that validates. The parsing tests pin the order in which keys are read, and
// the validation test pins a different order in which rules are applied. Number conversion is also
// tested directly through JsonToUint32.
nlohmann::json ValidEntry() {
  return nlohmann::json::parse(R"({
    "D3D_usage_up_threshold": 80, "D3D_usage_down_threshold": 50,
    "D3D_usage_CPU_bound_indicator": 30, "kSleepTime": 1000, "GPUTelemetryPeriod": 100,
    "kWindowSize": 2.5, "process_name": "Spaceship.exe", "Model": "osprey",
    "comment": "keys that are not listed are ignored"})");
}

TEST(ParseConfigEntry, ReadsEveryKeyAndLeavesTheModelFieldsAlone) {
  TuningConfig config;
  // A nonzero mark: if parsing reset or wrote this field, the 7 expected at the end would be gone.
  config.pref_max_upper = 7;
  ParseConfigEntry(ValidEntry(), config);
  EXPECT_EQ(config.D3D_usage_up_threshold, 80u);
  EXPECT_EQ(config.D3D_usage_down_threshold, 50u);
  EXPECT_EQ(config.D3D_usage_CPU_bound_indicator, 30u);
  EXPECT_EQ(config.kSleepTime, 1000u);
  EXPECT_EQ(config.GPUTelemetryPeriod, 100u);
  EXPECT_EQ(config.kWindowSize, 2.5);
  EXPECT_EQ(config.process_name, "Spaceship.exe");
  EXPECT_EQ(config.Model, "osprey");
  EXPECT_EQ(config.pref_max_upper, 7u);
}

// What a JSON value becomes as an unsigned 32-bit configuration number.
TEST(JsonToUint32, CutsFractionsCountsBooleansAndMarksOutOfRange) {
  // Parsing text instead of building values lets the library choose the stored kind: boolean,
  // signed, unsigned or floating point. Fractions are cut toward zero, so 99.9 gives 99, yet -0.5
  // is out of range although cutting it would give 0. 4294967396 is 2^32 + 100 and would wrap to a
  // plausible 100; -4294967295 would wrap to 1.
  const struct {
    const char* json;
    std::uint32_t expected;
  } cases[] = {
      {"99.9", 99},
      {"3000.999", 3000},
      {"0.5", 0},
      {"-0.0", 0},
      {"true", 1},
      {"false", 0},
      {"4294967295", 4294967295u},
      {"4294967295.5", 4294967295u},
      // Beyond the type: never wrapped back into a range.
      {"4294967396", kOutOfRangeNumber},
      {"4294967296.0", kOutOfRangeNumber},
      {"18446744073709551615", kOutOfRangeNumber},
      {"1e20", kOutOfRangeNumber},
      {"-1", kOutOfRangeNumber},
      {"-4294967295", kOutOfRangeNumber},
      {"-0.5", kOutOfRangeNumber},
      {"-1.5", kOutOfRangeNumber},
      {"-1e300", kOutOfRangeNumber},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonToUint32(nlohmann::json::parse(c.json)), c.expected) << c.json;
  }
}

TEST(JsonToUint32, RaisesTheLibraryTypeErrorForOtherKinds) {
  // A string of digits is refused like the other kinds, so "100" is not converted to 100.
  for (const char* json : {R"("100")", "null", "[100]", R"({"a": 1})"}) {
    EXPECT_THROW(JsonToUint32(nlohmann::json::parse(json)), nlohmann::json::type_error) << json;
  }
}

// Reading stops at the first key, in reading order, that is missing or of the wrong kind.
TEST(ParseConfigEntry, TheFirstFailingKeyInReadingOrderDecidesTheError) {
  // Each row breaks two keys at once, one missing and one of the wrong kind. The error that comes
  // out therefore tells which of the two was read first; a row with a single fault could not show
  // the order.
  const struct {
    const char* removed;
    const char* wrongKind;  // given a string (or, for string keys, a number)
    int expectedId;         // nlohmann's error id: 403 missing key, 302 wrong kind
    const char* expectedInText;
  } cases[] = {
      {"kSleepTime", "GPUTelemetryPeriod", 403, "'kSleepTime'"},
      {"Model", "process_name", 302, "type must be string"},
      // kWindowSize is read before GPUTelemetryPeriod, though validated after it.
      {"GPUTelemetryPeriod", "kWindowSize", 302, "type must be number"},
      {"D3D_usage_up_threshold", "D3D_usage_down_threshold", 403, "'D3D_usage_up_threshold'"},
      {"Model", "kSleepTime", 302, "type must be number"},
  };
  for (const auto& c : cases) {
    nlohmann::json entry = ValidEntry();
    entry.erase(c.removed);
    // A std::string makes the comparisons below compare text and not pointers.
    const std::string key = c.wrongKind;
    // Gives the key the opposite kind: a number where text belongs, and the text "5" where a
    // number belongs.
    entry[key] =
        (key == "process_name" || key == "Model") ? nlohmann::json(5) : nlohmann::json("5");
    TuningConfig config;
    try {
      ParseConfigEntry(entry, config);
      // Without this line a row that raises nothing would pass unnoticed.
      ADD_FAILURE() << c.removed << "/" << c.wrongKind << ": nothing raised";
    } catch (const nlohmann::json::exception& error) {
      EXPECT_EQ(error.id, c.expectedId) << c.removed << "/" << c.wrongKind << ": " << error.what();
      // The id alone does not name the key. For a missing key the text must quote it; for a wrong
      // kind it must name the wanted type, which separates a text key from a number key.
      EXPECT_NE(std::string(error.what()).find(c.expectedInText), std::string::npos)
          << error.what();
    }
  }
}

TEST(ParseConfigEntry, AnEntryThatIsNotAnObjectRaises) {
  TuningConfig config;
  for (const char* json : {"[1, 2]", "42", R"("kestrel")", "null"}) {
    // Accepts the library's base exception, so the exact error kind for a non-object is left open.
    EXPECT_THROW(ParseConfigEntry(nlohmann::json::parse(json), config), nlohmann::json::exception)
        << json;
  }
}

TuningConfig ValidConfig() {
  TuningConfig config;
  ParseConfigEntry(ValidEntry(), config);
  return config;
}

// With several faults only the first rule in validation order is reported.
TEST(ValidateConfig, ReportsOnlyTheFirstFailingRule) {
  // Each two-fault row breaks a rule together with the next one, and the expected text names the
  // earlier. Chained together, the rows fix the order from the upper threshold to the model name.
  // The first row changes nothing and expects silence.
  const struct {
    void (*spoil)(TuningConfig&);
    const char* expected;
  } cases[] = {
      {[](TuningConfig&) {}, ""},
      {[](TuningConfig& c) {
         c.D3D_usage_up_threshold = 101;
         c.D3D_usage_down_threshold = 101;
       },
       "D3D_usage_up_threshold invalid\n"},
      {[](TuningConfig& c) {
         c.D3D_usage_down_threshold = 101;
         c.D3D_usage_CPU_bound_indicator = 101;
       },
       "D3D_usage_down_threshold invalid\n"},
      {[](TuningConfig& c) {
         c.D3D_usage_CPU_bound_indicator = 101;
         c.kSleepTime = 0;
       },
       "D3D_usage_CPU_bound_indicator invalid\n"},
      {[](TuningConfig& c) {
         c.kSleepTime = 0;
         c.GPUTelemetryPeriod = 0;
       },
       "kSleepTime invalid\n"},
      {[](TuningConfig& c) {
         c.GPUTelemetryPeriod = 0;
         c.kWindowSize = 0.5;
       },
       "GPUTelemetryPeriod invalid\n"},
      {[](TuningConfig& c) {
         c.kWindowSize = 0.5;
         c.process_name.clear();
       },
       "kWindowSize invalid\n"},
      {[](TuningConfig& c) {
         c.process_name.clear();
         // Differs from the accepted "kestrel" only in case, so model names must match exactly.
         c.Model = "KESTREL";
       },
       "process_name invalid\n"},
      {[](TuningConfig& c) { c.Model = "KESTREL"; }, "model_name invalid\n"},
      {[](TuningConfig& c) { c.Model = ""; }, "model_name invalid\n"},
  };
  for (const auto& c : cases) {
    TuningConfig config = ValidConfig();
    c.spoil(config);
    std::ostringstream out;
    const int result = ValidateConfig(config, out);
    EXPECT_EQ(out.str(), c.expected);
    // The first character of an empty expected text is the terminating zero, which selects result
    // 0; a message selects -1.
    EXPECT_EQ(result, *c.expected ? -1 : 0) << c.expected;
  }
}

TEST(ApplyModelTable, SetsBoundsAndStepsFromEachRecordsModel) {
  // The entry supplies none of these four fields, so the zeros in the last row are the values a
  // new TuningConfig starts with.
  const struct {
    const char* model;
    std::uint32_t upper, lower, up, down;
  } rows[] = {
      {"kestrel", 10000, 2350, 196, 196},
      {"osprey", 10000, 2500, 208, 208},
      {"merlin", 10000, 2670, 222, 222},
      {"Merlin", 0, 0, 0, 0},  // no row: the record keeps what it has
  };
  std::vector<std::unique_ptr<TuningConfig>> list;
  for (const auto& row : rows) {
    list.push_back(std::make_unique<TuningConfig>(ValidConfig()));
    list.back()->Model = row.model;
  }
  // One call handles the mixed list, which shows that each record gets its own model's row and
  // that the list keeps its order.
  ApplyModelTable(list);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(list[i]->pref_max_upper, rows[i].upper) << rows[i].model;
    EXPECT_EQ(list[i]->pref_max_lower, rows[i].lower) << rows[i].model;
    EXPECT_EQ(list[i]->up_step, rows[i].up) << rows[i].model;
    EXPECT_EQ(list[i]->down_step, rows[i].down) << rows[i].model;
  }
}

}  // namespace
}  // namespace gearbox
