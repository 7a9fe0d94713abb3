// The picture reader of this build against the expected bytes of the test pictures, the
// same for both builds: 8-bit colour exactly, with and without alpha; grey, 16-bit and
// palette pictures as the same-looking opaque colour; failures for what is not a picture.
#include "engine/wallpaper/wallpaper_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wallpaper {
namespace {

// The test pictures are 7 x 5 (see fixtures/make_fixtures.py, which wrote them).
constexpr int32_t kWidth = 7;
constexpr int32_t kHeight = 5;

std::string Fixture(const std::string& name) {
#ifdef _WIN32
  return std::string(LUMORA_WALLPAPER_FIXTURES) + "\\" + name;
#else
  return std::string(LUMORA_WALLPAPER_FIXTURES) + "/" + name;
#endif
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct PictureCase {
  const char* name;  // NAME.png, expected bytes in NAME.bgra
  int tolerance;     // per byte: 0 exact
};

class ReadsPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ReadsPicture, AsTheExpectedOpaqueBgra) {
  const PictureCase& picture = GetParam();
  const std::vector<uint8_t> expected = FileBytes(Fixture(std::string(picture.name) + ".bgra"));
  ASSERT_EQ(expected.size(), size_t{kWidth} * kHeight * 4) << "missing expected bytes";

  const auto image = ReadWallpaperImage(Fixture(std::string(picture.name) + ".png").c_str());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, kWidth);
  EXPECT_EQ(image->height, kHeight);
  ASSERT_EQ(image->pixels.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_LE(std::abs(int{image->pixels[i]} - int{expected[i]}), picture.tolerance)
        << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << "): got "
        << int{image->pixels[i]} << ", expected " << int{expected[i]};
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ReadsPicture,
    ::testing::Values(PictureCase{"rgb8", 0}, PictureCase{"rgba8", 0}, PictureCase{"grey8", 0},
                      PictureCase{"palette8", 0},
                      // Truncating and scaling 16 bits down to 8 differ by at most one.
                      PictureCase{"rgb16", 1}),
    [](const ::testing::TestParamInfo<PictureCase>& picture) {
      return std::string(picture.param.name);
    });

TEST(ReadWallpaperImage, GivesNothingForWhatIsNotAReadablePicture) {
  for (const char* name : {"missing.png", "truncated.png", "not-a-picture.png"}) {
    EXPECT_FALSE(ReadWallpaperImage(Fixture(name).c_str()).has_value()) << name;
  }
}

TEST(FitsImageRecord, TakesOnlyWhatTheRecordAndA32BitCountHold) {
  struct Case {
    uint64_t width;
    uint64_t height;
    bool fits;
  };
  for (const Case& c : {Case{0, 5, false}, Case{7, 0, false}, Case{1, 1, true},
                        Case{536870911, 1, true},   // stride 2,147,483,644
                        Case{536870912, 1, false},  // stride past 2^31 - 1
                        Case{65536, 16383, true}, Case{65536, 16384, false},  // 2^32 bytes
                        Case{1, uint64_t{1} << 62, false}}) {
    EXPECT_EQ(FitsImageRecord(c.width, c.height), c.fits) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace wallpaper
