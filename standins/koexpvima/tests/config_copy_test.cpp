// What the renderer keeps of a configuration: the values unpacked, the background's rows
// without their padding, the landmark points; and reads bounded by the records' sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <variant>

#include "config_reader.h"
#include "test_configs.h"

namespace koexp_standin::testing {
namespace {

template <class Settings>
Settings Read(const KoExpVimaConfig& config) {
  std::optional<EffectUpdate> update = ReadConfig(config);
  EXPECT_TRUE(update.has_value());
  EXPECT_TRUE(update && std::holds_alternative<Settings>(*update));
  return update && std::holds_alternative<Settings>(*update) ? std::get<Settings>(*update)
                                                             : Settings{};
}

// The background's last row ends its buffer: a copy that read whole strides would read
// past it (and the sanitizer would say so).
TEST(KoExpConfigCopy, TheBackgroundRowsAreCopiedWithoutTheirPadding) {
  TestConfigs configs;
  const size_t stride = 40;
  const size_t rowBytes = 32;
  const size_t size = stride * 3 + rowBytes;
  auto exact = std::make_unique<uint8_t[]>(size);
  std::memcpy(exact.get(), configs.backgroundPixels.data(), size);
  configs.background.data = exact.get();

  const auto settings = Read<SegmentationSettings>(configs.Config(kKoExpConfigSegmentation));
  EXPECT_TRUE(settings.enable);
  EXPECT_EQ(settings.mode, 1);
  EXPECT_EQ(settings.effect, kKoExpSegmentationBackgroundImage);
  EXPECT_EQ(settings.blurStrength, 0x23);
  EXPECT_EQ(settings.extra, 0x45);
  ASSERT_NE(settings.background, nullptr);
  EXPECT_EQ(settings.background->width, 8);
  EXPECT_EQ(settings.background->height, 4);
  ASSERT_EQ(settings.background->pixels.size(), rowBytes * 4);
  for (size_t row = 0; row < 4; ++row) {
    EXPECT_EQ(std::memcmp(settings.background->pixels.data() + row * rowBytes,
                          exact.get() + row * stride, rowBytes),
              0)
        << row;
  }
}

TEST(KoExpConfigCopy, NoBackgroundIsKeptForBlur) {
  TestConfigs configs;
  configs.segmentation.effect = kKoExpSegmentationBlur;
  EXPECT_EQ(Read<SegmentationSettings>(configs.Config(kKoExpConfigSegmentation)).background,
            nullptr);
}

TEST(KoExpConfigCopy, FaceBeautyValuesAndPointsAreKept) {
  TestConfigs configs;
  const auto settings = Read<FaceBeautySettings>(configs.Config(kKoExpConfigFaceBeauty));
  for (size_t id = 0; id < kFaceBeautyValues; ++id) {
    EXPECT_EQ(settings.values[id], configs.entries[id].setting.value) << id;
  }
  EXPECT_EQ(std::memcmp(settings.points.data(), configs.points.data(), sizeof configs.points), 0);
}

}  // namespace
}  // namespace koexp_standin::testing
