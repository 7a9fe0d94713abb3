// The tuning log's name and row text.
#include "tuning/csv_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "tuning/safe_number.h"

namespace gearbox {
namespace {

// Pins the exact text of the log's file name and rows, and the conversion of doubles to whole
// numbers. This helper turns calendar values into the std::tm that CsvLogName takes, whose years
// count from 1900 and months from 0. The fields it does not set stay zero, and nothing normalizes
// the result, so callers must pass real dates.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  return local;
}

TEST(CsvLogName, IsUnpaddedAndTakesASuffixWhenTaken) {
  // Without padding, 2025, 2, 3, 7, 5, 9 join to 202523759.
  EXPECT_EQ(CsvLogName("Spaceship.exe", At(2025, 2, 3, 7, 5, 9)), "Spaceship.exe_202523759.csv");
  EXPECT_EQ(CsvLogName("Spaceship.exe", At(2025, 12, 31, 23, 59, 59)),
            "Spaceship.exe_20251231235959.csv");
  // Two different times, one plain name: the second log must take a suffix.
  EXPECT_EQ(CsvLogName("g.exe", At(2025, 1, 11, 1, 1, 1)),
            CsvLogName("g.exe", At(2025, 11, 1, 1, 1, 1)));
  // The third argument goes in as "-2" ahead of the extension.
  EXPECT_EQ(CsvLogName("g.exe", At(2025, 1, 11, 1, 1, 1), 2), "g.exe_2025111111-2.csv");
}

TEST(CsvRow, FormatsEveryColumn) {
  const struct {
    double fpsAvg;
    double fpsLow;
    const char* expected;
  } kCases[] = {
      {59.97, 41.5, "1234, 1,59,41.5,1,97,10000,9804,text\n"},
      {60.0, 60.0, "1234, 1,60,60,1,97,10000,9804,text\n"},
      {144.2, 1.23456789, "1234, 1,144,1.23457,1,97,10000,9804,text\n"},
      {0.0, 0.0, "1234, 1,0,0,1,97,10000,9804,text\n"},
      {std::nan(""), std::nan(""), "1234, 1,0,nan,1,97,10000,9804,text\n"},
      {1e300, 1e300, "1234, 1,9223372036854775807,1e+300,1,97,10000,9804,text\n"},
  };
  for (const auto& c : kCases) {
    // The average is cut to a whole number, 59.97 to 59, while the low figure keeps six
    // significant digits, 1.23456789 becoming 1.23457. A NaN average prints as 0, but a NaN low as
    // nan.
    CsvRow row{1234, true, c.fpsAvg, c.fpsLow, true, 97, 10000, 9804, "text"};
    std::ostringstream out;
    WriteCsvRow(out, row);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(TruncateSaturated, IsDefinedForEveryDouble) {
  // A plain cast is undefined for NaN and for values outside int64_t. Here NaN gives 0, 9.3e18
  // stops at the maximum, and fractions drop towards zero, so -80.7 gives -80.
  const struct {
    double value;
    int64_t expected;
  } kCases[] = {
      {79.9, 79},
      {100.5, 100},
      {-0.5, 0},
      {-80.7, -80},
      {std::nan(""), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::min()},
      {9.3e18, std::numeric_limits<int64_t>::max()},
      {-9.3e18, std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : kCases) EXPECT_EQ(TruncateSaturated(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace gearbox
