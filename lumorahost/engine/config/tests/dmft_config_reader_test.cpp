// dmft.cfg's lines read into the effect parameters: position, clamps, number forms,
// saturation, long lines, short files, lines without '='.
#include "engine/config/dmft_config_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "engine/config/unique_file.h"

namespace config {

// Failure output: every setting by name.
void PrintTo(const EffectParameterSet& p, std::ostream* out) {
  *out << "{bgEffectSliderValue=" << p.bgEffectSliderValue
       << " bgModeSliderValue=" << p.bgModeSliderValue
       << " bgBlurStrengthLevel1=" << p.bgBlurStrengthLevel1
       << " bgBlurStrengthLevel2=" << p.bgBlurStrengthLevel2
       << " bgBlurStrengthLevel3=" << p.bgBlurStrengthLevel3
       << " bgExtraSliderValue=" << p.bgExtraSliderValue
       << " autoframeSliderValue=" << p.autoframeSliderValue
       << " autoframeScalingSliderValue=" << p.autoframeScalingSliderValue
       << " enable_rooms=" << p.enable_rooms << " fdfbMaxFaceCountValue=" << p.fdfbMaxFaceCountValue
       << " fdfbParam1Value=" << p.fdfbParam1Value;
  // Captures the pointer `out` by value, so each call below writes straight into the same stream,
  // in the order of the calls.
  const auto printSet = [out](const char* name, const FaceBeautyLevelSet& set) {
    *out << " " << name << "=[";
    for (int32_t value : set) *out << " " << value;
    *out << " ]";
  };
  printSet("FaceBeautyLevelSets[0]", p.FaceBeautyLevelSets[0]);
  printSet("FaceBeautyLevelSets[1]", p.FaceBeautyLevelSets[1]);
  printSet("FaceBeautyLevelSets[2]", p.FaceBeautyLevelSets[2]);
  *out << " lalevelSliderValue=" << p.lalevelSliderValue
       << " laAutoModeSliderValue=" << p.laAutoModeSliderValue
       << " bgBlurStrength=" << p.bgBlurStrength;
  printSet("FaceBeautyCurrentSet", p.FaceBeautyCurrentSet);
  *out << "}";
}

namespace {

// `count` lines "setting<n>=<n>", except those `replaced` gives (without their newline).
std::string ConfigText(int count, const std::map<int, std::string>& replaced = {}) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    // A number in `replaced` that is beyond `count` is never looked up, so it has no effect.
    const auto found = replaced.find(line);
    text += found != replaced.end() ? found->second
                                    : "setting" + std::to_string(line) + "=" + std::to_string(line);
    text += '\n';
  }
  return text;
}

// What a full ConfigText(63) gives: line n's value n wherever line n has a setting.
EffectParameterSet FullFileState() {
  // Starting from the defaults matters only for a setting no line reaches. The values 6 and 61
  // appear nowhere below because those two lines are dropped.
  EffectParameterSet p;
  p.bgEffectSliderValue = 1;
  p.bgModeSliderValue = 2;
  p.bgBlurStrengthLevel1 = 3;
  p.bgBlurStrength = 3;
  p.bgBlurStrengthLevel2 = 4;
  p.bgBlurStrengthLevel3 = 5;
  p.bgExtraSliderValue = 7;
  p.autoframeSliderValue = 8;
  p.autoframeScalingSliderValue = 9;
  p.enable_rooms = 10;
  p.fdfbMaxFaceCountValue = 11;
  p.fdfbParam1Value = 12;
  for (size_t set = 0; set < 3; ++set) {
    for (size_t value = 0; value < 16; ++value) {
      p.FaceBeautyLevelSets[set][value] = static_cast<int32_t>(13 + 16 * set + value);
    }
  }
  p.FaceBeautyCurrentSet = p.FaceBeautyLevelSets[0];
  p.lalevelSliderValue = 62;
  p.laAutoModeSliderValue = 63;
  return p;
}

// Passes `text` through a real file and returns the defaults as the reader changed them. It must
// be called while a test runs, since the file's name comes from the current test. The cases of one
// test share that name, which works because they run one after another and each write truncates
// the file.
EffectParameterSet ReadText(const std::string& text) {
  const std::string path = std::string("dmft_config_reader_test_") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cfg";
  {
    // Binary mode keeps the bytes as the case spells them, with no newline translation on Windows.
    // The block ends the writer's life before the file is opened again for reading.
    const UniqueFile out(std::fopen(path.c_str(), "wb"));
    EXPECT_TRUE(out);
    // EXPECT_TRUE records the failure but does not stop the function, so the null file has to be
    // caught here before fwrite.
    if (!out) return {};
    std::fwrite(text.data(), 1, text.size(), out.get());
  }
  EffectParameterSet parameters;
  {
    const UniqueFile in(std::fopen(path.c_str(), "r"));
    EXPECT_TRUE(in);
    if (in) ReadDmftConfig(in.get(), parameters);
  }
  // Comes after the reader's block because Windows refuses to delete a file that is still open.
  std::remove(path.c_str());
  return parameters;
}

// `expected` is a plain function pointer, so a case's lambda must not capture anything: `full127`
// and `full126` can shape a text but not an expected state.
struct ReaderCase {
  const char* what;
  std::string text;
  EffectParameterSet (*expected)();
};

TEST(ReadDmftConfig, StoresEachLineByItsPosition) {
  // 127 characters: exactly what one read takes.
  const std::string full127 = "bgModeSliderValue=5" + std::string(108, 'x');
  // 126 characters and the newline: still one read.
  const std::string full126 = "bgModeSliderValue=5" + std::string(107, 'x');

  const ReaderCase cases[] = {
      {"every line in its place", ConfigText(63), FullFileState},
      {"lines after 63 ignored", ConfigText(63) + "setting64=64\nsetting65=65\n", FullFileState},
      {"line 6 and line 61 dropped whatever they hold",
       ConfigText(63, {{6, "ignored=-999"}, {61, "ignored=12345"}}), FullFileState},
      {"empty file", "", [] { return EffectParameterSet{}; }},
      {"short file: the rest keeps its defaults", ConfigText(4),
       [] {
         EffectParameterSet p;
         p.bgEffectSliderValue = 1;
         p.bgModeSliderValue = 2;
         p.bgBlurStrengthLevel1 = 3;
         p.bgBlurStrength = 3;
         p.bgBlurStrengthLevel2 = 4;
         return p;
       }},
      {"short file ending inside level set 0: the current set copies what level 0 holds",
       ConfigText(16),
       [] {
         EffectParameterSet p = FullFileState();
         p.FaceBeautyLevelSets = EffectParameterSet{}.FaceBeautyLevelSets;
         p.FaceBeautyLevelSets[0][0] = 13;
         p.FaceBeautyLevelSets[0][1] = 14;
         p.FaceBeautyLevelSets[0][2] = 15;
         p.FaceBeautyLevelSets[0][3] = 16;
         p.FaceBeautyCurrentSet = p.FaceBeautyLevelSets[0];
         p.lalevelSliderValue = 0;
         p.laAutoModeSliderValue = 0;
         return p;
       }},
      {"lines without '=' keep their setting, the next lines are read",
       ConfigText(63, {{1, "bgEffectSliderValue 9"}, {3, ""}, {14, "14"}, {63, "end"}}),
       [] {
         EffectParameterSet p = FullFileState();
         p.bgEffectSliderValue = 2;
         p.bgBlurStrengthLevel1 = 1;
         p.bgBlurStrength = 50;
         p.FaceBeautyLevelSets[0][1] = 2;
         p.FaceBeautyCurrentSet[1] = 2;
         p.laAutoModeSliderValue = 0;
         return p;
       }},
      {"line 3 sets the blur strength too", ConfigText(3, {{3, "bgBlurStrengthLevel1=70"}}),
       [] {
         EffectParameterSet p;
         p.bgEffectSliderValue = 1;
         p.bgModeSliderValue = 2;
         p.bgBlurStrengthLevel1 = 70;
         p.bgBlurStrength = 70;
         return p;
       }},
      {"clamps",
       ConfigText(63, {{1, "a=-7"},
                       {3, "a=0"},
                       {4, "a=-5"},
                       {5, "a=250"},
                       {13, "a=0"},
                       {20, "a=101"},
                       {21, "a=300"},
                       {22, "a=0"},
                       {23, "a=255"},
                       {37, "a=256"},
                       {44, "a=100"},
                       {60, "a=-1"}}),
       [] {
         EffectParameterSet p = FullFileState();
         p.bgEffectSliderValue = -7;
         p.bgBlurStrengthLevel1 = 1;
         p.bgBlurStrength = 1;
         p.bgBlurStrengthLevel2 = 1;
         p.bgBlurStrengthLevel3 = 100;
         p.FaceBeautyLevelSets[0][0] = 1;
         p.FaceBeautyLevelSets[0][7] = 100;
         p.FaceBeautyLevelSets[0][8] = 255;
         p.FaceBeautyLevelSets[0][9] = 1;
         p.FaceBeautyLevelSets[0][10] = 255;
         p.FaceBeautyLevelSets[1][8] = 255;
         p.FaceBeautyLevelSets[1][15] = 100;
         p.FaceBeautyLevelSets[2][15] = 1;
         p.FaceBeautyCurrentSet = p.FaceBeautyLevelSets[0];
         return p;
       }},
      {"number forms",
       ConfigText(12, {{1, "a= 42"},
                       {2, "a=42abc"},
                       {3, "a="},
                       {4, "a=+25"},
                       {5, "a = \t-8"},
                       {7, "a="},
                       {8, "a=b=9"},
                       {9, "a=--3"},
                       {10, "a=- 3"},
                       {11, "a=-"},
                       {12, "a=17\r"}}),
       [] {
         EffectParameterSet p;
         p.bgEffectSliderValue = 42;
         p.bgModeSliderValue = 42;
         // "a=" has an '=' and so gives 0, which the clamp raises to 1. The blur strength becomes
         // 1 as well, unlike the line without '=' that leaves it at 50.
         p.bgBlurStrengthLevel1 = 1;
         p.bgBlurStrength = 1;
         p.bgBlurStrengthLevel2 = 25;
         p.bgBlurStrengthLevel3 = 1;
         p.bgExtraSliderValue = 0;
         // Reading starts at the first '=', so "b=9" has no leading digit and gives 0. "--3" stops
         // at its second sign and "- 3" at the space after the sign.
         p.autoframeSliderValue = 0;
         p.autoframeScalingSliderValue = 0;
         p.enable_rooms = 0;
         p.fdfbMaxFaceCountValue = 0;
         p.fdfbParam1Value = 17;
         return p;
       }},
      {"numbers beyond 32 bits saturate, then clamp",
       ConfigText(12, {{1, "a=2147483647"},
                       {2, "a=2147483648"},
                       {3, "a=4294967346"},
                       {4, "a=-4294967246"},
                       {5, "a=-2147483648"},
                       {7, "a=-2147483649"},
                       {8, "a=99999999999999999999999999"},
                       {9, "a=-99999999999999999999999999"},
                       {10, "a=+00000000000000000000000012"},
                       {11, "a=-2147483647"}}),
       [] {
         EffectParameterSet p;
         p.bgEffectSliderValue = INT32_MAX;
         p.bgModeSliderValue = INT32_MAX;
         p.bgBlurStrengthLevel1 = 100;
         p.bgBlurStrength = 100;
         p.bgBlurStrengthLevel2 = 1;
         p.bgBlurStrengthLevel3 = 1;
         p.bgExtraSliderValue = INT32_MIN;
         p.autoframeSliderValue = INT32_MAX;
         p.autoframeScalingSliderValue = INT32_MIN;
         // Leading zeros leave the magnitude at 0, so the length of a number alone does not
         // saturate it.
         p.enable_rooms = 12;
         p.fdfbMaxFaceCountValue = -2147483647;
         p.fdfbParam1Value = 12;
         return p;
       }},
      {"a line of 127 characters and more is read as two lines: later settings shift",
       ConfigText(4, {{1, "a=11"}, {2, full127 + "=77"}, {3, "a=40"}, {4, "a=41"}}),
       [] {
         EffectParameterSet p;
         p.bgEffectSliderValue = 11;
         p.bgModeSliderValue = 5;
         p.bgBlurStrengthLevel1 = 77;
         p.bgBlurStrength = 77;
         p.bgBlurStrengthLevel2 = 40;
         p.bgBlurStrengthLevel3 = 41;
         return p;
       }},
      {"a line of 126 characters is one read",
       ConfigText(4, {{1, "a=11"}, {2, full126}, {3, "a=77"}, {4, "a=40"}}),
       [] {
         EffectParameterSet p;
         p.bgEffectSliderValue = 11;
         p.bgModeSliderValue = 5;
         p.bgBlurStrengthLevel1 = 77;
         p.bgBlurStrength = 77;
         p.bgBlurStrengthLevel2 = 40;
         return p;
       }},
      {"a 300-character line is three reads",
       ConfigText(5, {{1, "a=" + std::string(125, ' ') + "8" + std::string(174, ' ')}}),
       [] {
         EffectParameterSet p;
         p.bgEffectSliderValue = 0;
         p.bgBlurStrengthLevel2 = 2;
         p.bgBlurStrengthLevel3 = 3;
         p.bgExtraSliderValue = 5;
         return p;
       }},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison covers the whole parameter set, so a value stored in the wrong setting fails
    // the case too. A failure does not end the loop, and the trace names the case it belongs to.
    EXPECT_EQ(ReadText(c.text), c.expected());
  }
}

// The dmft.cfg that ships beside the service: every one of its 63 lines read, the blur
// strengths rising with the level and the working strength level 1's (so "blur level 1"
// is one strength whatever came before), the rest as the compiled-in defaults.
TEST(ReadDmftConfig, TheShippedFileHasEveryLineAndRisingBlurStrengths) {
  std::FILE* file = std::fopen(LUMORA_SHIPPED_DMFT_CFG, "r");
  ASSERT_NE(file, nullptr) << LUMORA_SHIPPED_DMFT_CFG;
  int lines = 0;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) lines += c == '\n';
  std::rewind(file);
  EffectParameterSet read;
  read.bgBlurStrengthLevel3 = -1;  // a line 5 missing would show
  read.laAutoModeSliderValue = -1;
  ReadDmftConfig(file, read);
  std::fclose(file);
  EXPECT_EQ(lines, 63);
  EffectParameterSet expected;
  expected.bgBlurStrengthLevel1 = 20;
  expected.bgBlurStrengthLevel2 = 50;
  expected.bgBlurStrengthLevel3 = 99;
  expected.bgBlurStrength = 20;
  EXPECT_EQ(read, expected);
  EXPECT_LT(read.bgBlurStrengthLevel1, read.bgBlurStrengthLevel2);
  EXPECT_LT(read.bgBlurStrengthLevel2, read.bgBlurStrengthLevel3);
}

}  // namespace
}  // namespace config
