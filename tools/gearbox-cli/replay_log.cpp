// Reading a tuning session's CSV log: gearbox's own header, then rows as its controller
// writes them, each field of its type and range and the decision text in agreement with the
// row's PrefMax columns.
#include "replay_log.h"

#include <charconv>
#include <cstdio>
#include <istream>
#include <limits>
#include <system_error>

#include "tuning/csv_log.h"

namespace gearbox_cli {
namespace {

// Validates the text of a tuning log and turns its rows into samples. ReadTuningLog cuts the text
// into lines, gives the first to CheckHeader and the later ones to ParseRow, which splits a row
// and passes its fields to the typed parsers. These return an empty string on success and
// otherwise the reason, which Fail puts into a new log without samples, so the first problem ends
// the reading. Fields are views into the caller's text, and their positions follow the order of
// gearbox's own header.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) break;
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  // The text after the last comma is a field even when empty: "a,,b" gives three fields, "a," two
  // and an empty line one.
  fields.push_back(line.substr(start));
  return fields;
}

// A text as an error quotes it: in double quotes, each control character as \xNN, and a text
// longer than kMaxQuotedCharacters cut there and followed by its length.
std::string Quoted(std::string_view text) {
  const std::string_view shown = text.substr(0, kMaxQuotedCharacters);
  std::string quoted = "\"";
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  if (shown.size() < text.size()) quoted += "... (" + std::to_string(text.size()) + " characters)";
  return quoted;
}

// The columns of gearbox's header, in order.
std::vector<std::string_view> HeaderColumns() {
  std::string_view header = gearbox::kCsvHeader;
  // ReadTuningLog compares lines without their line end, so the last column name could not match
  // if it kept its own.
  header.remove_suffix(1);  // its line end
  return Split(header);
}

// Parses a whole field as a decimal integer of type T; an empty text is returned when it
// is one, else why it is not.
template <typename T>
std::string ParseInteger(std::string_view name, std::string_view field, T& value) {
  const char* end = field.data() + field.size();
  const std::from_chars_result result = std::from_chars(field.data(), end, value);
  // from_chars moves past all the digits even when they overflow, so a pure but too large number
  // is reported with its range, while "99999999999x" falls through to the next message.
  if (result.ec == std::errc::result_out_of_range && result.ptr == end) {
    return std::string(name) + " is out of range (" +
           std::to_string(std::numeric_limits<T>::min()) + " to " +
           std::to_string(std::numeric_limits<T>::max()) + "): " + Quoted(field);
  }
  // from_chars skips no blanks and takes no plus sign, and it takes a minus only for signed types.
  // The pointer check refuses trailing text such as "12x".
  if (result.ec != std::errc() || result.ptr != end || field.empty())
    return std::string(name) + " is not a whole number: " + Quoted(field);
  return "";
}

std::string ParseFlag(std::string_view name, std::string_view field, bool& value) {
  uint32_t number = 0;
  // Reading a number first gives two different messages: "2" is out of range, "x" or "-1" is not a
  // whole number.
  std::string why = ParseInteger(name, field, number);
  if (!why.empty()) return why;
  if (number > 1) return std::string(name) + " is out of range (0 to 1): " + Quoted(field);
  value = number == 1;
  return "";
}

// The default floating-point text of an output stream: decimal or exponent form, "inf",
// "nan", each with an optional minus sign.
std::string ParseReal(std::string_view name, std::string_view field) {
  double value = 0.0;
  const char* end = field.data() + field.size();
  const std::from_chars_result result = std::from_chars(field.data(), end, value);
  // Only the form matters because the value is dropped, so a number beyond the range of double,
  // such as "1e999", still passes.
  if (result.ptr != end || field.empty() ||
      (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
    return std::string(name) + " is not a number: " + Quoted(field);
  return "";
}

// Reads a decision text piece by piece.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}
  bool Literal(std::string_view piece) {
    // substr shortens itself to what is left, so a text that ends too early just fails to match.
    // Nothing is consumed on failure.
    if (rest_.substr(0, piece.size()) != piece) return false;
    rest_.remove_prefix(piece.size());
    return true;
  }
  bool Number(uint32_t& value) {
    // Reads digits up to the first other character: from "3)->" it takes 3 and leaves ")->". A
    // number above 32 bits fails and leaves the text where it was.
    if (rest_.empty() || rest_[0] < '0' || rest_[0] > '9') return false;
    const std::from_chars_result result =
        std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    if (result.ec != std::errc()) return false;
    rest_.remove_prefix(static_cast<size_t>(result.ptr - rest_.data()));
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The decision of an Action text, its PrefMax values checked against the row's columns.
std::string ParseDecision(std::string_view text, uint32_t current, uint32_t target,
                          Decision& decision) {
  decision = Decision{};
  decision.current = current;
  decision.target = target;
  uint32_t before = 0;
  uint32_t after = 0;
  Cursor states(text);
  // The && chain runs left to right and each step consumes its piece, so this accepts exactly
  // "old_state(1)->new_state(2):" and leaves what follows for the two endings.
  if (states.Literal("old_state(") && states.Number(decision.oldState) &&
      states.Literal(")->new_state(") && states.Number(decision.newState) && states.Literal("):")) {
    // Each ending is tried on its own copy of the cursor, since a failed try may already have
    // consumed text.
    Cursor noChange = states;
    if (noChange.Literal("NO_ACTION/NO_CHANGE") && noChange.AtEnd()) {
      decision.outcome = Outcome::NoChange;
      if (target != current) {
        return "Action says NO_CHANGE but TargetPrefMax " + std::to_string(target) +
               " is not CurrentPrefMax " + std::to_string(current);
      }
      return "";
    }
    Cursor changed = states;
    // No separator stands between the first number and the next word. "action
    // OK:before_pref_max=3000after_pref_max=2900" is read as 3000 and 2900, and the row must then
    // have CurrentPrefMax 3000 and TargetPrefMax 2900.
    if (changed.Literal("action OK:before_pref_max=") && changed.Number(before) &&
        changed.Literal("after_pref_max=") && changed.Number(after) && changed.AtEnd()) {
      decision.outcome = Outcome::Changed;
      if (before != current) {
        return "Action's before_pref_max " + std::to_string(before) + " is not CurrentPrefMax " +
               std::to_string(current);
      }
      if (after != target) {
        return "Action's after_pref_max " + std::to_string(after) + " is not TargetPrefMax " +
               std::to_string(target);
      }
      // Both values agree with the columns at this point, but a change from 3000 to 3000
      // contradicts "action OK" and makes the row malformed.
      if (before == after)
        return "Action says action OK but PrefMax stays " + std::to_string(after);
      return "";
    }
  }
  // The first form may have stored states before it failed, so the decision is reset before the
  // other form is tried.
  decision = Decision{};
  decision.current = current;
  decision.target = target;
  Cursor refused(text);
  // The refused form is like "1:ERROR:2900": the old state, then the PrefMax that was not applied.
  // It names no new state, so newState keeps its default.
  if (refused.Number(decision.oldState) && refused.Literal(":ERROR:") && refused.Number(after) &&
      refused.AtEnd()) {
    decision.outcome = Outcome::Refused;
    if (after != target) {
      return "Action's refused PrefMax " + std::to_string(after) + " is not TargetPrefMax " +
             std::to_string(target);
    }
    return "";
  }
  return "Action is not a decision text of the controller: " + Quoted(text);
}

std::string ParseRow(std::string_view line, LoggedSample& sample) {
  const std::vector<std::string_view> columns = HeaderColumns();
  // Split gives one empty field for an empty line, which would otherwise be reported as a wrong
  // field count.
  if (line.empty()) return "the line is empty";
  std::vector<std::string_view> fields = Split(line);
  // This check guards the fixed indexes 0 to 8 below, which rely on the header having nine columns
  // in this order.
  if (fields.size() != columns.size()) {
    return std::to_string(fields.size()) + " fields, a row of a tuning log has " +
           std::to_string(columns.size());
  }
  // A row separates its first two fields with ", " and the others with a bare comma, as in "100,
  // 1,60". The blank has to go before ParseFlag, which would refuse it.
  if (fields[1].substr(0, 1) != " ") return "the first separator is not \", \"";
  fields[1].remove_prefix(1);

  // These three are parsed only to check the row; the sample does not keep them.
  bool fpsValid = false;
  int64_t fpsAvg = 0;
  bool gpuValid = false;
  uint32_t current = 0;
  uint32_t target = 0;
  std::string why;
  // Once `why` holds a reason the later steps are skipped, so the leftmost bad field is the one
  // reported.
  if (why.empty()) why = ParseInteger(columns[0], fields[0], sample.timeStamp);
  if (why.empty()) why = ParseFlag(columns[1], fields[1], fpsValid);
  if (why.empty()) why = ParseInteger(columns[2], fields[2], fpsAvg);
  if (why.empty()) why = ParseReal(columns[3], fields[3]);
  if (why.empty()) why = ParseFlag(columns[4], fields[4], gpuValid);
  if (why.empty() && !gpuValid) {
    why = std::string(columns[4]) + " is 0: gearbox logs only samples whose GPU figures are valid";
  }
  if (why.empty()) why = ParseInteger(columns[5], fields[5], sample.utilization);
  if (why.empty()) why = ParseInteger(columns[6], fields[6], current);
  if (why.empty()) why = ParseInteger(columns[7], fields[7], target);
  // Comes last because it compares the text with the two PrefMax columns parsed just before.
  if (why.empty()) why = ParseDecision(fields[8], current, target, sample.decision);
  return why;
}

TuningLog Fail(LogError::Kind kind, size_t line, std::string what) {
  TuningLog log;
  log.error = LogError{kind, line, std::move(what)};
  return log;
}

std::string CheckHeader(std::string_view line) {
  const std::vector<std::string_view> expected = HeaderColumns();
  const std::vector<std::string_view> got = Split(line);
  // Runs to the longer of the two lists, so missing and surplus columns are both found; the first
  // difference is reported, counted from 1.
  for (size_t i = 0; i < expected.size() || i < got.size(); ++i) {
    const std::string number = "column " + std::to_string(i + 1);
    if (i >= got.size()) return number + " (" + std::string(expected[i]) + ") is missing";
    if (i >= expected.size()) return number + " " + Quoted(got[i]) + " is not one of a tuning log";
    if (got[i] != expected[i]) {
      return number + " is " + Quoted(got[i]) + " where a tuning log has " + Quoted(expected[i]);
    }
  }
  return "";
}

enum class LineRead {
  kWhole,    // a line and its line end
  kUnended,  // a last line without its line end
  kTooLong,  // more than kMaxLogLineCharacters before a line end; the rest is not read
  kNone,     // the end of the stream
  kFailed,   // the stream failed
};

// Lines of a stream one at a time into a buffer of a bounded size.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in), buffer_(kMaxLogLineCharacters + 2) {}

  // The next line without its line end ("\n", and a "\r" before it) into `line`.
  LineRead Next(std::string& line) {
    // Room for the longest line, its "\r" and the terminator: a longer line fills the
    // buffer and stops the read there.
    in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    const auto extracted = static_cast<size_t>(in_.gcount());
    if (in_.bad()) return LineRead::kFailed;
    const bool atEnd = in_.eof();
    if (atEnd && extracted == 0) return LineRead::kNone;
    if (!atEnd && in_.fail()) return LineRead::kTooLong;
    // The line end is extracted with the line and counted, but not stored.
    line.assign(buffer_.data(), atEnd ? extracted : extracted - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLogLineCharacters) return LineRead::kTooLong;
    return atEnd ? LineRead::kUnended : LineRead::kWhole;
  }

 private:
  std::istream& in_;
  std::vector<char> buffer_;
};

}  // namespace

TuningLog ReadTuningLog(std::istream& in) {
  TuningLog log;
  LineReader reader(in);
  std::string line;
  for (size_t lineNumber = 1;; ++lineNumber) {
    const LineRead read = reader.Next(line);
    if (read == LineRead::kFailed) return Fail(LogError::Kind::Unreadable, lineNumber, "");
    if (read == LineRead::kNone) {
      if (lineNumber > 1) break;
      return Fail(LogError::Kind::Foreign, 1,
                  "the file is empty; a tuning log begins with its header line");
    }
    if (read == LineRead::kTooLong) {
      const std::string limit = std::to_string(kMaxLogLineCharacters);
      if (lineNumber == 1) {
        return Fail(LogError::Kind::Foreign, 1,
                    "the first line is longer than " + limit +
                        " characters; a tuning log begins with its header line");
      }
      return Fail(
          LogError::Kind::Malformed, lineNumber,
          "the line is longer than " + limit + " characters, which no row of a tuning log is");
    }
    if (lineNumber == 1) {
      std::string why = CheckHeader(line);
      if (!why.empty()) return Fail(LogError::Kind::Foreign, lineNumber, std::move(why));
      if (read == LineRead::kUnended) break;
      continue;
    }
    // A session cut short while it wrote a row: the rows before it are whole.
    if (read == LineRead::kUnended) {
      log.cutShortLine = lineNumber;
      break;
    }
    LoggedSample sample;
    sample.line = lineNumber;
    std::string why = ParseRow(line, sample);
    if (!why.empty()) return Fail(LogError::Kind::Malformed, lineNumber, std::move(why));
    log.samples.push_back(sample);
  }
  log.ok = true;
  return log;
}

}  // namespace gearbox_cli
