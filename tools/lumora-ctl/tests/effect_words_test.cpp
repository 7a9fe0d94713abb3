// The selection word from names and in words, and the table of its bits in
// docs/lumorahost.md against the one table in code.
#include "effect_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/config/effect_selection.h"

namespace lumora_ctl {
namespace {

// Splits at whitespace, much as a shell hands arguments to the program, but without quoting. An
// empty line gives an empty vector, which is how the "" case below reaches ParseEffects with no
// names.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> result;
  for (std::string word; words >> word;) result.push_back(word);
  return result;
}

// An effect sets its own bit and puts its level in bits beside it. "blur=2 framing beauty=1" is
// 0x1 + 0x20 (2 shifted by 4) + 0x100 + 0x10000 = 0x10121. Level 1 leaves the level bits clear, so
// "blur" and "blur=1" both give 0x1, while "beauty=3" is 0x10000 + 0x60000 (3 shifted by 17).
TEST(EffectWords, NamesGiveTheWord) {
  const struct {
    const char* names;
    uint32_t word;
  } cases[] = {
      {"off", 0x0},
      {"blur=2 framing beauty=1", 0x10121},
      {"blur", 0x1},
      {"blur=1", 0x1},
      {"blur=3", 0x31},
      {"replacement", 0x2},
      {"mode=2 blur", 0x9},
      {"mode=0 replacement", 0x2},
      {"framing", 0x100},
      {"beauty", 0x10000},
      {"beauty=2", 0x50000},
      {"beauty=3", 0x70000},
      {"lighting framing", 0x1000100},
      {"beauty=3 blur=3 framing replacement lighting mode=3", 0x107013F},
      // Names in any letter case.
      {"Blur", 0x1},
      {"BLUR=3 Framing", 0x131},
      {"OFF", 0x0},
      {"Off", 0x0},
      {"Replacement MODE=2", 0xA},
      {"Beauty=2 LIGHTING", 0x1050000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    const ParsedEffects parsed = ParseEffects(Split(c.names));
    EXPECT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.word, c.word);
    EXPECT_EQ(parsed.error, "");
  }
}

// Naming framing beside the mode does not help: "mode=1 framing" gets this message too, since
// framing does not use a background.
constexpr char kModeAlone[] =
    "lumora-ctl: mode sets how blur or replacement finds the background: give it with one of "
    "them";
// Lighting is missing from the message's list because it does not count as an effect by itself;
// "lighting framing" is accepted above.
constexpr char kNoEffect[] =
    "lumora-ctl: no effect named: give blur, replacement, framing or beauty (off selects none)";

// Messages quote the name as it was typed, so "BLUR=4" is answered with BLUR, yet repeats are
// found whatever the letter case. A level has to be exactly one digit in range: "03", "002" and
// "1:" are refused rather than read as far as they go. A repeat is reported before the lack of an
// effect, as "lighting lighting" shows.
TEST(EffectWords, WrongNamesAreRefusedWithWhy) {
  const struct {
    const char* names;
    const char* error;
  } cases[] = {
      {"",
       "lumora-ctl: effects needs \"off\" or effect names (blur, replacement, mode, framing, "
       "beauty, lighting, off)"},
      {"blur sparkle",
       "lumora-ctl: unknown effect \"sparkle\" (known: blur, replacement, mode, "
       "framing, beauty, lighting, off)"},
      {"Blurs",
       "lumora-ctl: unknown effect \"Blurs\" (known: blur, replacement, mode, framing, "
       "beauty, lighting, off)"},
      {"BLUR=4", "lumora-ctl: BLUR takes a level from 1 to 3, not \"4\""},
      {"blur Blur=2", "lumora-ctl: Blur is given twice"},
      {"Framing=1", "lumora-ctl: Framing takes no value"},
      {"Framing OFF", "lumora-ctl: OFF stands alone"},
      {"Lighting", kNoEffect},
      {"blur=4", "lumora-ctl: blur takes a level from 1 to 3, not \"4\""},
      {"blur=0", "lumora-ctl: blur takes a level from 1 to 3, not \"0\""},
      {"beauty=", "lumora-ctl: beauty takes a level from 1 to 3, not \"\""},
      {"beauty=x", "lumora-ctl: beauty takes a level from 1 to 3, not \"x\""},
      {"beauty=002", "lumora-ctl: beauty takes a level from 1 to 3, not \"002\""},
      {"blur=03", "lumora-ctl: blur takes a level from 1 to 3, not \"03\""},
      {"blur=1(", "lumora-ctl: blur takes a level from 1 to 3, not \"1(\""},
      {"blur=1:", "lumora-ctl: blur takes a level from 1 to 3, not \"1:\""},
      {"mode", "lumora-ctl: mode needs a value from 0 to 3 (mode=N)"},
      {"mode=4", "lumora-ctl: mode takes a value from 0 to 3, not \"4\""},
      {"framing=1", "lumora-ctl: framing takes no value"},
      {"blur blur=2", "lumora-ctl: blur is given twice"},
      {"mode=1 mode=2 blur", "lumora-ctl: mode is given twice"},
      // A word that would select no effect: the service would hand every frame to the
      // SDK with nothing on.
      {"mode=1", kModeAlone},
      {"mode=0", kModeAlone},
      {"mode=1 framing", kModeAlone},
      {"lighting", kNoEffect},
      {"lighting lighting", "lumora-ctl: lighting is given twice"},
      {"framing off", "lumora-ctl: off stands alone"},
      {"off off", "lumora-ctl: off stands alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    const ParsedEffects parsed = ParseEffects(Split(c.names));
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error, c.error);
  }
}

// Describing does not validate: 0x8 is shown as a mode although ParseEffects refuses a mode alone.
// Level bits of 0 and 1 both read as level 1, so 0x1 and 0x11 give the same words.
TEST(EffectWords, TheWordInWords) {
  const struct {
    uint32_t word;
    const char* words;
  } cases[] = {
      {0x0, "no effects"},
      {0x10121, "blur level 2, auto framing, face beauty level 1"},
      {0x1, "blur level 1"},
      {0x11, "blur level 1"},
      {0x31, "blur level 3"},
      {0x3, "blur level 1, background replacement"},
      {0x8, "segmentation mode 2"},
      {0x70000, "face beauty level 3"},
      {0x1000000, "lighting adjustment"},
      // Level bits of an effect that is off, and bits the table does not know.
      {0x20, "other bits 0x20"},
      {0x60100, "auto framing, other bits 0x60000"},
      {0x80000001, "blur level 1, other bits 0x80000000"},
  };
  for (const auto& c : cases) {
    // The trace prints the word in decimal: a failure on 0x60100 shows 393472.
    SCOPED_TRACE(c.word);
    EXPECT_EQ(DescribeSelection(c.word), c.words);
  }
}

// The cells of a Markdown table row: "| a | b | c |" gives a, b and c, trimmed.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  // Starts at 1 to step over the row's leading bar. A cell is stored when its closing bar is met,
  // so text after the last bar is dropped.
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] != '|') {
      cell += row[i];
      continue;
    }
    const size_t first = cell.find_first_not_of(' ');
    const size_t last = cell.find_last_not_of(' ');
    // A blank cell has no first non-space character, and substr from npos would throw.
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    cell.clear();
  }
  return cells;
}

// "4-5" as the bits 4 and 5, "8" as bit 8.
uint32_t Bits(const std::string& cell) {
  // Without a dash, find gives npos and substr(0, npos) is the whole cell, so "8" sets just bit 8
  // (0x100). "4-5" gives 0x10 | 0x20 = 0x30. Bits must be below 32 for the shift, and stoul throws
  // on a cell that does not start with a number.
  const size_t dash = cell.find('-');
  const unsigned first = static_cast<unsigned>(std::stoul(cell.substr(0, dash)));
  const unsigned last =
      dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(cell.substr(dash + 1)));
  uint32_t bits = 0;
  for (unsigned bit = first; bit <= last; ++bit) bits |= 1u << bit;
  return bits;
}

TEST(EffectWords, TheDocumentedTableOfSelectionBitsIsTheCodes) {
  std::ifstream doc(LUMORA_SELECTION_DOC);
  ASSERT_TRUE(doc) << LUMORA_SELECTION_DOC;
  // (bits, name, how status shows it) for each row of the doc's table and of the code.
  using Row = std::tuple<uint32_t, std::string, std::string>;
  std::vector<Row> documented;
  bool inTable = false;
  for (std::string line; std::getline(doc, line);) {
    // rfind with position 0 tests whether the line starts with this heading, so a reworded heading
    // in the document must be changed here too.
    if (line.rfind("| Bits | `lumora-ctl effects` | `lumora-ctl status` |", 0) == 0) {
      inTable = true;
      std::getline(doc, line);  // the rule under the heading
      continue;
    }
    if (!inTable) continue;
    if (line.empty() || line[0] != '|') break;
    const std::vector<std::string> cells = Cells(line);
    // Stops the test before the cells are indexed below.
    ASSERT_EQ(cells.size(), 3u) << line;
    const size_t open = cells[1].find('`');
    // The name ends at "=" or at the closing backtick, so `blur=N` and `framing` give "blur" and
    // "framing". When there is no opening backtick, open + 1 wraps to 0, and the next check ends
    // the test.
    const size_t end = cells[1].find_first_of("=`", open + 1);
    ASSERT_NE(open, std::string::npos) << line;
    // The words up to " level" or " N": those that the program prints before a value.
    std::string shown = cells[2];
    for (const char* tail : {" level", " 0 to 3", " ("}) {
      if (const size_t at = shown.find(tail); at != std::string::npos) shown.erase(at);
    }
    documented.emplace_back(Bits(cells[0]), cells[1].substr(open + 1, end - open - 1), shown);
  }
  // Tells a heading that was not found from a table that differs from the code.
  ASSERT_FALSE(documented.empty()) << "no table of selection bits in " LUMORA_SELECTION_DOC;

  std::vector<Row> coded;
  for (const selection::SelectionEffect& effect : selection::kSelectionEffects) {
    // An effect with both an on bit and value bits gives two rows with the same name and words, so
    // the document needs a row for each.
    if (effect.onBit != 0) coded.emplace_back(effect.onBit, effect.name, effect.words);
    if (effect.valueBits != 0) coded.emplace_back(effect.valueBits, effect.name, effect.words);
  }
  // Sorting leaves the order of the rows free, while a missing, extra or doubled row still fails.
  std::sort(documented.begin(), documented.end());
  std::sort(coded.begin(), coded.end());
  EXPECT_EQ(documented, coded);
}

}  // namespace
}  // namespace lumora_ctl
