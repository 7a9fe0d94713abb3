// The landmark file: all 160 pairs set every point; anything less, or anything that is
// not a finite number where a number belongs, leaves the whole buffer zero.
#include "engine/setup/landmark_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace engine {
namespace {

// Feeds ReadLandmarks temporary files built from text and checks the whole buffer it returns.
// Pairs writes coordinates that X and Y can compute again, so a good file is checked point by
// point, while a bad one must give a buffer of zero bytes. The rule under test is all or nothing:
// an error late in the file also wipes the points read before it.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A temporary file holding `text`, positioned at its start.
std::unique_ptr<std::FILE, FileCloser> FileWith(const std::string& text) {
  // tmpfile can fail and return null. The deleter is not run on a null pointer, and callers assert
  // on the result before they read.
  std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  if (file) {
    std::fwrite(text.data(), 1, text.size(), file.get());
    // Needed between writing and reading the same stream; without it the reader would start at the
    // end of the text.
    std::rewind(file.get());
  }
  return file;
}

// Point i at (i / 2, 1000 - i / 4): exact in a float, and every point distinct.
float X(size_t i) { return static_cast<float>(i) * 0.5f; }
float Y(size_t i) { return 1000.0f - static_cast<float>(i) * 0.25f; }

// `count` pairs, each followed by `separator`.
std::string Pairs(size_t count, const std::string& between = " ",
                  const std::string& separator = "\n") {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    char pair[64];
    // Nine significant digits are enough for a float to come back unchanged, so the tests can
    // compare with exact equality.
    std::snprintf(pair, sizeof pair, "%.9g%s%.9g", X(i), between.c_str(), Y(i));
    text += pair + separator;
  }
  return text;
}

bool IsAllZero(const LandmarkBuffer& points) {
  const LandmarkBuffer zero{};
  // A byte comparison also covers the face, index and padding fields, and it would notice a
  // negative zero.
  return std::memcmp(points.data(), zero.data(), sizeof zero) == 0;
}

void ExpectEveryPointSet(const LandmarkBuffer& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    // Each face has 40 points in file order: point 159 is face 3, index 39, at (79.5, 960.25).
    ASSERT_EQ(points[i].face, i / 40) << "point " << i;
    ASSERT_EQ(points[i].index, i % 40) << "point " << i;
    ASSERT_EQ(points[i].padding0[0] | points[i].padding0[1], 0) << "point " << i;
    ASSERT_EQ(points[i].x, X(i)) << "point " << i;
    ASSERT_EQ(points[i].y, Y(i)) << "point " << i;
  }
}

TEST(ReadLandmarks, A160PairFileSetsEveryPointWhateverTheWhiteSpace) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"one pair a line", Pairs(160)},
      {"Windows line ends", Pairs(160, " ", "\r\n")},
      {"tabs and several pairs a line", Pairs(160, "\t", "  ")},
      {"blank lines and leading space", "\n\n  " + Pairs(160, "\n\n", "\n \n")},
      {"no line end at the end", Pairs(159) + "79.5 960.25"},
      {"anything after the 160th pair is not read", Pairs(160) + "junk 1 2 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = FileWith(c.text);
    ASSERT_TRUE(file);
    ExpectEveryPointSet(ReadLandmarks(file.get()));
  }
}

TEST(ReadLandmarks, NumbersInTheFormsOfCsOwnReading) {
  // Dropping the first pair from 159 leaves 158; the pair put in front and the one at the end
  // bring the count back to 160.
  const auto file = FileWith("+1.5 -2e1 " + Pairs(159).substr(Pairs(1).size()) + "3 .5\n");
  ASSERT_TRUE(file);
  const LandmarkBuffer points = ReadLandmarks(file.get());
  EXPECT_EQ(points[0].x, 1.5f);
  EXPECT_EQ(points[0].y, -20.0f);
  EXPECT_EQ(points[1].x, X(1));
  EXPECT_EQ(points[159].x, 3.0f);
  EXPECT_EQ(points[159].y, 0.5f);
}

TEST(ReadLandmarks, AnIncompleteOrMalformedFileLeavesEveryByteZero) {
  const std::string good = Pairs(160);
  // Words count from 0, with x at even and y at odd places, so word 100 is the x of point 50. This
  // relies on exactly one separator character between words, as Pairs writes by default.
  const auto replaceWord = [&good](size_t word, const std::string& with) {
    size_t start = 0;
    for (size_t i = 0; i < word; ++i) start = good.find_first_of(" \n", start) + 1;
    const size_t end = good.find_first_of(" \n", start);
    return good.substr(0, start) + with + good.substr(end);
  };
  struct Case {
    const char* what;
    std::string text;
  };
  // 1e39 is a valid number but exceeds the largest float, about 3.4e38, so it counts as malformed
  // just like a word that is no number.
  const Case cases[] = {
      {"empty", ""},
      {"white space only", " \n\t\r\n"},
      {"159 pairs", Pairs(159)},
      {"the last y missing", Pairs(159) + "79.5\n"},
      {"a word that is not a number", replaceWord(100, "1.5abc")},
      {"a letter for a number", replaceWord(7, "x")},
      {"not a number", replaceWord(50, "nan")},
      {"infinite", replaceWord(51, "inf")},
      {"beyond a float's range", replaceWord(52, "1e39")},
      {"a sign and nothing", replaceWord(53, "+")},
      {"two signs", replaceWord(54, "+-1")},
      {"hexadecimal", replaceWord(55, "0x10")},
      {"a comma for a point", replaceWord(56, "1,5")},
      {"a word longer than any number", replaceWord(57, "1" + std::string(80, '0'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = FileWith(c.text);
    ASSERT_TRUE(file);
    EXPECT_TRUE(IsAllZero(ReadLandmarks(file.get())));
  }
}

// A null stream is valid input and means that there is no landmark file.
TEST(ReadLandmarks, NoFileLeavesEveryByteZero) { EXPECT_TRUE(IsAllZero(ReadLandmarks(nullptr))); }

}  // namespace
}  // namespace engine
