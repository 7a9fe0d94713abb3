// The picture reader of this build against the expected bytes of the test pictures, the
// same for both builds: 8-bit colour exactly, with and without alpha; grey, 16-bit and
// palette pictures as the same-looking opaque colour; failures for what is not a picture.
// The size in a PNG's header, and the limits a wallpaper is held to before anything is
// decoded: decoders that count their calls show what reaches them.
#include "engine/wallpaper/wallpaper_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/wallpaper/png_size.h"
#include "engine/wallpaper/wallpaper_limits.h"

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

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
  for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A PNG's signature and IHDR chunk (8-bit grey) for a picture of `width` x `height`, with
// no picture data after it: enough for the header, never for a decoder.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendBigEndian(bytes, 13);
  bytes.insert(bytes.end(), {'I', 'H', 'D', 'R'});
  AppendBigEndian(bytes, width);
  AppendBigEndian(bytes, height);
  bytes.insert(bytes.end(), {8, 0, 0, 0, 0, 0, 0, 0, 0});  // depth, kinds, then the CRC
  return bytes;
}

TEST(PngSize, ReadsTheHeadersWidthAndHeightBigEndian) {
  const std::vector<uint8_t> header = PngHeader(0x01020304, 0xA0B0C0D0);
  struct Case {
    const char* what;
    size_t at;      // the byte changed, or header.size() for none
    uint8_t value;  // its new value
    size_t count;   // the bytes given
    bool read;
  };
  for (const Case& c : {Case{"the whole header", header.size(), 0, header.size(), true},
                        Case{"its first 24 bytes", header.size(), 0, kPngHeaderBytes, true},
                        Case{"23 bytes", header.size(), 0, kPngHeaderBytes - 1, false},
                        Case{"another signature", 1, 'p', header.size(), false},
                        Case{"another chunk length", 11, 14, header.size(), false},
                        Case{"another chunk first", 12, 'i', header.size(), false}}) {
    std::vector<uint8_t> bytes = header;
    if (c.at < bytes.size()) bytes[c.at] = c.value;
    const std::optional<PictureSize> size = PngSize(bytes.data(), c.count);
    ASSERT_EQ(size.has_value(), c.read) << c.what;
    if (size) {
      EXPECT_EQ(size->width, 0x01020304u) << c.what;
      EXPECT_EQ(size->height, 0xA0B0C0D0u) << c.what;
    }
  }
}

// A wallpaper file in the current folder, removed at the end, and the messages written.
class WallpaperLimits : public ::testing::Test {
 protected:
  // Named for the test: ctest runs the tests of this fixture side by side in one folder.
  const std::string file_ = std::string("wallpaper_limits_") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                            ".png";
  ~WallpaperLimits() override { std::filesystem::remove(file_); }

  // Writes `bytes` as the file, then zero bytes up to `fileBytes` when it is longer.
  void WriteFile(const std::vector<uint8_t>& bytes, uint64_t fileBytes = 0) {
    std::ofstream file(file_, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (fileBytes > bytes.size()) {
      file.seekp(static_cast<std::streamoff>(fileBytes - 1));
      file.put('\0');
    }
    ASSERT_TRUE(file.good());
  }

  // Reads the file with a decoder that counts its calls and the bytes it is given and
  // gives a picture of `width` x `height`.
  std::optional<BgraImage> ReadCounting(int32_t width, int32_t height) {
    return ReadWallpaperImage(file_.c_str(), [&](const std::vector<uint8_t>& file) {
      ++decodes_;
      decodedBytes_ = file.size();
      BgraImage image;
      image.width = width;
      image.height = height;
      return std::optional<BgraImage>(std::move(image));
    });
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const std::wstring& text : log_.Texts()) texts.emplace_back(text.begin(), text.end());
    log_.Clear();
    return texts;
  }

  std::string BeyondPicture(uint32_t width, uint32_t height) const {
    return file_ + " is not read: its picture is " + std::to_string(width) + " x " +
           std::to_string(height) +
           " pixels, beyond the 8192 a side and 16777216 pixels that a wallpaper may have.\n";
  }

  int decodes_ = 0;
  size_t decodedBytes_ = 0;
  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
};

TEST_F(WallpaperLimits, APictureBeyondThemIsRefusedByItsHeaderBeforeAnyDecode) {
  struct Case {
    uint32_t width;
    uint32_t height;
    bool decoded;
    bool said;  // refused with a message that names the file and the picture's size
  };
  for (const Case& c :
       {Case{8192, 2048, true, false},  // at both limits: 16,777,216 pixels
        Case{4096, 4096, true, false}, Case{8192, 1, true, false}, Case{1, 8192, true, false},
        Case{8193, 1, false, true}, Case{1, 8193, false, true}, Case{8192, 2049, false, true},
        Case{4097, 4096, false, true}, Case{65536, 65536, false, true},
        Case{0xFFFFFFFF, 0xFFFFFFFF, false, true},
        // No picture: refused as the decoder refuses it, without a message.
        Case{0, 5, false, false}, Case{7, 0, false, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    WriteFile(PngHeader(c.width, c.height));
    decodes_ = 0;
    const auto image = ReadCounting(static_cast<int32_t>(c.width), static_cast<int32_t>(c.height));
    EXPECT_EQ(decodes_, c.decoded ? 1 : 0);
    EXPECT_EQ(image.has_value(), c.decoded);
    EXPECT_EQ(Messages(), c.said ? std::vector<std::string>{BeyondPicture(c.width, c.height)}
                                 : std::vector<std::string>{});
  }
}

TEST_F(WallpaperLimits, AFileBeyondItsLimitIsRefusedBeforeAnyDecode) {
  for (const uint64_t fileBytes : {kMaxFileBytes, kMaxFileBytes + 1}) {
    SCOPED_TRACE(fileBytes);
    WriteFile(PngHeader(7, 5), fileBytes);
    decodes_ = 0;
    decodedBytes_ = 0;
    const bool read = ReadCounting(7, 5).has_value();
    if (fileBytes <= kMaxFileBytes) {
      EXPECT_TRUE(read);
      EXPECT_EQ(decodes_, 1);
      EXPECT_EQ(decodedBytes_, fileBytes);  // the decoder is given the whole file
      EXPECT_EQ(Messages(), std::vector<std::string>{});
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(decodes_, 0);
      EXPECT_EQ(Messages(), std::vector<std::string>{
                                file_ + " is not read: the file is " + std::to_string(fileBytes) +
                                " bytes, beyond the 67108864 bytes that a wallpaper "
                                "file may have.\n"});
    }
  }
}

TEST_F(WallpaperLimits, APictureOfAnotherSizeThanItsHeaderSaysIsRefused) {
  WriteFile(PngHeader(7, 5));
  for (const auto& [width, height] : {std::pair{7, 4}, std::pair{6, 5}, std::pair{7, 5}}) {
    EXPECT_EQ(ReadCounting(width, height).has_value(), width == 7 && height == 5)
        << width << " x " << height;
  }
}

// The build's own decoder, counted: the picture at the limits is read whole, those beyond
// them never reach it, nor a picture that is not a PNG.
TEST_F(WallpaperLimits, TheBuildsDecoderReadsThePictureAtTheLimitsAndNoneBeyond) {
  const auto readCounted = [&](const std::string& path) {
    return ReadWallpaperImage(path.c_str(), [&](const std::vector<uint8_t>& file) {
      ++decodes_;
      return DecodePicture(file);
    });
  };

  const auto image = readCounted(Fixture("limit-8192x2048.png"));
  EXPECT_EQ(decodes_, 1);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 8192);
  ASSERT_EQ(image->height, 2048);
  ASSERT_EQ(image->pixels.size(), size_t{8192} * 2048 * 4);
  size_t wrong = 0;  // the fixture's grey is (7 x + 3 y) mod 256
  for (size_t y = 0; y < 2048; ++y) {
    for (size_t x = 0; x < 8192; ++x) {
      const uint8_t* pixel = image->pixels.data() + (y * 8192 + x) * 4;
      const uint8_t grey = static_cast<uint8_t>((7 * x + 3 * y) % 256);
      wrong += pixel[0] != grey || pixel[1] != grey || pixel[2] != grey || pixel[3] != 255;
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  struct Beyond {
    const char* name;
    uint32_t width;
    uint32_t height;
  };
  for (const Beyond& beyond :
       {Beyond{"beyond-8192x2049.png", 8192, 2049}, Beyond{"beyond-8193x1.png", 8193, 1}}) {
    decodes_ = 0;
    const std::string path = Fixture(beyond.name);
    EXPECT_FALSE(readCounted(path).has_value()) << beyond.name;
    EXPECT_EQ(decodes_, 0) << beyond.name;
    EXPECT_EQ(Messages(), std::vector<std::string>{path + " is not read: its picture is " +
                                                   std::to_string(beyond.width) + " x " +
                                                   std::to_string(beyond.height) +
                                                   " pixels, beyond the 8192 a side and "
                                                   "16777216 pixels that a wallpaper may have.\n"})
        << beyond.name;
  }

  // A 1 x 1 BMP, which either decoder reads: a wallpaper is a PNG, whose header gives
  // its size before anything is decoded.
  std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                              1,   0,   0,  0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 4, 0,
                              0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0};
  bmp.insert(bmp.end(), {10, 20, 30, 0});
  ASSERT_EQ(bmp.size(), 58u);
  WriteFile(bmp);
  decodes_ = 0;
  EXPECT_TRUE(DecodePicture(bmp).has_value()) << "the decoder reads the BMP";
  EXPECT_FALSE(readCounted(file_.c_str()).has_value());
  EXPECT_EQ(decodes_, 0);
}

}  // namespace
}  // namespace wallpaper
