// Reading a tuning log back: what gearbox writes is read whole, a log cut short up to its
// last whole row, and every other file is refused at its line with what is wrong, quoting
// no more than an excerpt of it.
#include "replay_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tuning/csv_log.h"

namespace gearbox_cli {
namespace {

// The header constant ends in its own "\n", which the tests rely on: rows are appended directly,
// and the last character is cut off or given a "\r" before it.
const std::string kHeader = gearbox::kCsvHeader;

// Parses from memory, so the text reaches the reader byte for byte, with its line ends and NULs.
TuningLog Read(const std::string& text) {
  std::istringstream in(text);
  return ReadTuningLog(in);
}

// Ties the reader to the real writer: if either changes its format alone, this round trip fails.
TEST(ReplayLog, ReadsWhatTheControllersLogWriterWrites) {
  // Rows made by gearbox's own writer, one of each decision text and the extreme values.
  const struct {
    // The rows cover a change, no change and a refusal, with the limits of the 32-bit and 64-bit
    // columns, a NaN and very large FPS figures. A refusal's text holds a single state, so its
    // decision has new state 0 and takes both PrefMax values from the columns.
    gearbox::CsvRow row;
    Decision decision;
  } kRows[] = {
      {{0, true, 83.9, 82.5, true, 100, 10000, 9804,
        "old_state(0)->new_state(1):action OK:before_pref_max=10000after_pref_max=9804"},
       {0, 1, Outcome::Changed, 10000, 9804}},
      {{101, false, 0.0, std::nan(""), true, 94, 9804, 9804,
        "old_state(1)->new_state(4):NO_ACTION/NO_CHANGE"},
       {1, 4, Outcome::NoChange, 9804, 9804}},
      {{4294967295u, true, -1e300, -1e-300, true, INT64_MIN, 9804, 10000, "4:ERROR:10000"},
       {4, 0, Outcome::Refused, 9804, 10000}},
      {{7, true, 1e300, 1e300 * 10, true, INT64_MAX, 4294967295u, 4294967295u,
        "old_state(4294967295)->new_state(8):NO_ACTION/NO_CHANGE"},
       {4294967295u, 8, Outcome::NoChange, 4294967295u, 4294967295u}},
  };
  std::ostringstream text;
  text << kHeader;
  for (const auto& r : kRows) gearbox::WriteCsvRow(text, r.row);

  const TuningLog log = Read(text.str());
  ASSERT_TRUE(log.ok) << log.error.line << ": " << log.error.what;
  // The counts must agree before the loop indexes both lists.
  ASSERT_EQ(log.samples.size(), std::size(kRows));
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.samples[i].line, i + 2);
    EXPECT_EQ(log.samples[i].timeStamp, kRows[i].row.timeStamp);
    EXPECT_EQ(log.samples[i].utilization, kRows[i].row.gpuUtilization);
    // The FPS figures are not compared; for them it is enough that the reader accepts what was
    // written.
    EXPECT_EQ(log.samples[i].decision, kRows[i].decision);
  }
}

TEST(ReplayLog, TakesLinesEndedAsTextModeStoresThemAndAHeaderAlone) {
  const std::string row =
      "100, 1,83,82.5,1,99,10000,9804,"
      "old_state(0)->new_state(1):action OK:before_pref_max=10000after_pref_max=9804";
  std::string crlf = kHeader;
  // Puts "\r" before the header's final "\n". The two rows then end in "\r\n" and "\n", so both
  // kinds of line end are accepted within one log.
  crlf.insert(crlf.size() - 1, "\r");
  const TuningLog log = Read(crlf + row + "\r\n" + row + "\n");
  ASSERT_TRUE(log.ok) << log.error.what;
  EXPECT_EQ(log.samples.size(), 2u);

  // A header alone, with its line end or cut before it.
  for (const std::string& text : {kHeader, kHeader.substr(0, kHeader.size() - 1)}) {
    const TuningLog empty = Read(text);
    ASSERT_TRUE(empty.ok) << empty.error.what;
    EXPECT_TRUE(empty.samples.empty());
    // Zero means that no row was cut, which no real line can be confused with. A header without
    // its line end is still a whole header and not a cut row.
    EXPECT_EQ(empty.cutShortLine, 0u);
  }
}

// The header must match exactly, column by column, and the message names the first column that
// does not, counted from 1.
TEST(ReplayLog, RefusesAForeignHeaderNamingTheColumn) {
  // A space before a name or a byte order mark is enough to make a header foreign. The last case
  // has no line end and is still foreign: only rows can count as cut short, not a wrong header.
  const struct {
    std::string text;
    const char* what;
  } kCases[] = {
      {"", "the file is empty; a tuning log begins with its header line"},
      {"TimeStamp,FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPU_Util,CurrentPrefMax,TargetPrefMax,"
       "Action\n",
       "column 6 is \"GPU_Util\" where a tuning log has \"GPUtilization\""},
      {"TimeStamp,FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPUtilization,CurrentPrefMax,"
       "TargetPrefMax\n",
       "column 9 (Action) is missing"},
      {"TimeStamp,FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPUtilization,CurrentPrefMax,TargetPrefMax,"
       "Action,Note\n",
       "column 10 \"Note\" is not one of a tuning log"},
      {"TimeStamp, FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPUtilization,CurrentPrefMax,"
       "TargetPrefMax,Action\n",
       "column 2 is \" FPS_Valid\" where a tuning log has \"FPS_Valid\""},
      {"\xEF\xBB\xBF" + kHeader,
       "column 1 is \"\xEF\xBB\xBFTimeStamp\" where a tuning log has \"TimeStamp\""},
      {"name,age\nAda,36\n", "column 1 is \"name\" where a tuning log has \"TimeStamp\""},
      {"name,age", "column 1 is \"name\" where a tuning log has \"TimeStamp\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const TuningLog log = Read(c.text);
    ASSERT_FALSE(log.ok);
    EXPECT_EQ(log.error.kind, LogError::Kind::Foreign);
    // The line is 1 even for the empty file, which has no line at all.
    EXPECT_EQ(log.error.line, 1u);
    EXPECT_EQ(log.error.what, c.what);
  }
}

// Follows a row's checks: the number of fields, the first separator, each column's form and range,
// and last whether the Action text agrees with the PrefMax columns.
TEST(ReplayLog, RefusesAMalformedRowAtItsLine) {
  const std::string good =
      "0, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE";
  const std::string state = "old_state(0)->new_state(1):";
  // The range cases lie one past the limit: 4294967296 for 32 bits and 9223372036854775808 for
  // signed 64 bits. Values are compared as whole numbers, so after_pref_max=96 does not pass for
  // 9608 although it begins the same. An "action OK" from 9804 to 9804 is refused because OK
  // stands for a change.
  const struct {
    std::string row;  // the third line, after a good one
    const char* what;
  } kCases[] = {
      {"0, 1,83,82.5,1,94,9804,9804", "8 fields, a row of a tuning log has 9"},
      {good + ",x", "10 fields, a row of a tuning log has 9"},
      {"", "the line is empty"},
      {"0,1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "the first separator is not \", \""},
      {"x, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "TimeStamp is not a whole number: \"x\""},
      {"-1, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "TimeStamp is not a whole number: \"-1\""},
      {"4294967296, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "TimeStamp is out of range (0 to 4294967295): \"4294967296\""},
      {"0, 2,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "FPS_Valid is out of range (0 to 1): \"2\""},
      {"0, 1,83.5,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "FPS(avg) is not a whole number: \"83.5\""},
      {"0, 1,83,fast,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "FPS(low) is not a number: \"fast\""},
      {"0, 1,83,,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "FPS(low) is not a number: \"\""},
      {"0, 1,83,82.5,0,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "GPU_Valid is 0: gearbox logs only samples whose GPU figures are valid"},
      {"0, 1,83,82.5,1, 94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "GPUtilization is not a whole number: \" 94\""},
      {"0, 1,83,82.5,1,9223372036854775808,9804,9804,old_state(1)->new_state(4):NO_ACTION/"
       "NO_CHANGE",
       "GPUtilization is out of range (-9223372036854775808 to 9223372036854775807): "
       "\"9223372036854775808\""},
      {"0, 1,83,82.5,1,94,+9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "CurrentPrefMax is not a whole number: \"+9804\""},
      {"0, 1,83,82.5,1,94,9804,98041234567,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "TargetPrefMax is out of range (0 to 4294967295): \"98041234567\""},
      {"0, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION",
       "Action is not a decision text of the controller: "
       "\"old_state(1)->new_state(4):NO_ACTION\""},
      {"0, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE ",
       "Action is not a decision text of the controller: "
       "\"old_state(1)->new_state(4):NO_ACTION/NO_CHANGE \""},
      {"0, 1,83,82.5,1,94,9804,9804,old_state(-1)->new_state(4):NO_ACTION/NO_CHANGE",
       "Action is not a decision text of the controller: "
       "\"old_state(-1)->new_state(4):NO_ACTION/NO_CHANGE\""},
      {"0, 1,83,82.5,1,94,9804,9608,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE",
       "Action says NO_CHANGE but TargetPrefMax 9608 is not CurrentPrefMax 9804"},
      {"0, 1,83,82.5,1,100,9804,9608," + state +
           "action OK:before_pref_max=10000after_pref_max=9608",
       "Action's before_pref_max 10000 is not CurrentPrefMax 9804"},
      {"0, 1,83,82.5,1,100,9804,9608," + state + "action OK:before_pref_max=9804after_pref_max=96",
       "Action's after_pref_max 96 is not TargetPrefMax 9608"},
      {"0, 1,83,82.5,1,100,9804,9804," + state +
           "action OK:before_pref_max=9804after_pref_max=9804",
       "Action says action OK but PrefMax stays 9804"},
      {"0, 1,83,82.5,1,100,9804,9608,1:ERROR:9412",
       "Action's refused PrefMax 9412 is not TargetPrefMax 9608"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    const TuningLog log = Read(kHeader + good + "\n" + c.row + "\n" + good + "\n");
    ASSERT_FALSE(log.ok);
    EXPECT_EQ(log.error.kind, LogError::Kind::Malformed);
    EXPECT_EQ(log.error.line, 3u);
    EXPECT_EQ(log.error.what, c.what);
  }
}

// A session ended while it wrote a row: the whole rows are read and the cut one is left out,
// its line kept. A row with its "\r" but without its "\n" is cut short too.
TEST(ReplayLog, ReadsTheWholeRowsOfALogCutShort) {
  const std::string row =
      "0, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE";
  // Thirty characters end two letters into the Action field. The "0" would be malformed for its
  // single field if it had a line end; without one it is only left out.
  for (const std::string& cutRow : {row.substr(0, 30), row + "\r", std::string("0")}) {
    SCOPED_TRACE(cutRow);
    const TuningLog log = Read(kHeader + row + "\n" + row + "\r\n" + cutRow);
    ASSERT_TRUE(log.ok) << log.error.what;
    EXPECT_EQ(log.samples.size(), 2u);
    EXPECT_EQ(log.cutShortLine, 4u);
  }
  // The same row with its line end leaves nothing to report, so the mark depends on the missing
  // line end and not on being last.
  const TuningLog whole = Read(kHeader + row + "\n");
  ASSERT_TRUE(whole.ok);
  EXPECT_EQ(whole.cutShortLine, 0u);
}

// Whatever the file holds, no more than a line of the longest a log can have is kept, and a
// message quotes an excerpt of it with control characters escaped.
TEST(ReplayLog, KeepsNoMoreThanALineAndQuotesAnExcerpt) {
  const std::string row =
      "0, 1,83,82.5,1,94,9804,9804,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE\n";
  // The expected messages are built from the reader's own constants, so a change of a limit does
  // not break these tests.
  const std::string limit = std::to_string(kMaxLogLineCharacters);
  const std::string tooLong =
      "the line is longer than " + limit + " characters, which no row of a tuning log is";
  // The overlong row has no line end either, yet it is malformed and not cut short, since no log
  // row can be that long. An excerpt keeps the first kMaxQuotedCharacters and then gives the full
  // length, such as 200 characters. The control character case passes its length, 13, because the
  // string would otherwise end at the NUL.
  const struct {
    const char* name;
    std::string text;
    LogError::Kind kind;
    size_t line;
    std::string what;
  } kCases[] = {
      {"a first line of NULs, as /dev/zero gives", std::string(50000, '\0'),
       LogError::Kind::Foreign, 1,
       "the first line is longer than " + limit +
           " characters; a tuning log begins with its header line"},
      {"a row longer than the limit", kHeader + row + std::string(kMaxLogLineCharacters + 1, '7'),
       LogError::Kind::Malformed, 3, tooLong},
      {"a row of the limit and its CR LF, one character more",
       kHeader + std::string(kMaxLogLineCharacters + 1, '7') + "\r\n", LogError::Kind::Malformed, 2,
       tooLong},
      {"a long first column", std::string(200, 'T') + ",FPS_Valid\n", LogError::Kind::Foreign, 1,
       "column 1 is \"" + std::string(kMaxQuotedCharacters, 'T') +
           "\"... (200 characters) where a tuning log has \"TimeStamp\""},
      {"control characters", std::string("Time\x1B[2J\x7F\0,x\n", 13), LogError::Kind::Foreign, 1,
       "column 1 is \"Time\\x1B[2J\\x7F\\x00\" where a tuning log has \"TimeStamp\""},
      {"a long Action", kHeader + "0, 1,83,82.5,1,94,9804,9804," + std::string(300, 'A') + "\n",
       LogError::Kind::Malformed, 2,
       "Action is not a decision text of the controller: \"" +
           std::string(kMaxQuotedCharacters, 'A') + "\"... (300 characters)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const TuningLog log = Read(c.text);
    ASSERT_FALSE(log.ok);
    EXPECT_EQ(log.error.kind, c.kind);
    EXPECT_EQ(log.error.line, c.line);
    EXPECT_EQ(log.error.what, c.what);
  }
  // The limit itself is a line that is read.
  const TuningLog atLimit = Read(kHeader + std::string(kMaxLogLineCharacters, '7') + "\r\n");
  // The line passes the length check, so its "\r\n" does not count towards the limit. It is
  // refused only later, for having one field.
  ASSERT_FALSE(atLimit.ok);
  EXPECT_EQ(atLimit.error.what, "1 fields, a row of a tuning log has 9");
}

// A stream that fails while a line is read (the file's read failed) is no log of any kind.
TEST(ReplayLog, AStreamThatFailsIsUnreadableAtItsLine) {
  // Stands in for a file whose read fails partway: the text is delivered first, and then an
  // exception comes in place of the end of input.
  class FailingAfterText final : public std::stringbuf {
   public:
    explicit FailingAfterText(const std::string& text) : std::stringbuf(text) {}

   protected:
    // Called when the characters at hand are used up. As long as there is text the base class
    // answers; only its eof is replaced.
    int_type underflow() override {
      const int_type next = std::stringbuf::underflow();
      // The standard input functions of istream catch an exception from the buffer and set badbit,
      // which tells a failed read from a plain end of input.
      if (traits_type::eq_int_type(next, traits_type::eof())) throw std::runtime_error("EIO");
      return next;
    }
  };
  // With a plain end of input this partial row would be left out as cut short and the log
  // accepted. The failure must win, since rows that were never read may follow.
  FailingAfterText buffer(kHeader + "0, 1,83");
  std::istream in(&buffer);
  const TuningLog log = ReadTuningLog(in);
  ASSERT_FALSE(log.ok);
  EXPECT_EQ(log.error.kind, LogError::Kind::Unreadable);
  EXPECT_EQ(log.error.line, 2u);
}

}  // namespace
}  // namespace gearbox_cli
