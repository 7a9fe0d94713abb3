// Changes of selection that involve the background picture, run as the service's start
// runs the set-up: on the calling thread. Replacement on loads and describes the picture;
// replacement off is sent without one, whether or not the file is there; a missing
// picture holds back only the segmentation, not the other effects or the record.
#include <filesystem>

#include "engine/setup/tests/setup_test_environment.h"

namespace engine::testing {
namespace {

class WallpaperSelection : public SetupTest {
 protected:
  void RunSetUp(uint32_t oldSelection, uint32_t newSelection) {
    KoSDKEffectEnum.store(oldSelection);
    NewKoSDKEffectEnum.store(newSelection);
    RunSetup();
  }
};

TEST_F(WallpaperSelection, BlurToReplacementLoadsAndDescribesThePicture) {
  UseWallpaper("rgba8.png");
  RunSetUp(0x0, 0x1);
  sdk_.configs.clear();
  RunSetUp(0x1, 0x2);
  ASSERT_EQ(sdk_.configs.size(), 1u);
  const RecordedConfig& sent = sdk_.configs[0];
  const auto payload = sent.PayloadAs<KoSegmentationPayload>();
  EXPECT_EQ(payload.enable, 1);
  EXPECT_EQ(payload.effect, 3);
  ASSERT_TRUE(sent.background.has_value());
  EXPECT_EQ(sent.background->format, 1);
  EXPECT_EQ(sent.background->width, 7);
  EXPECT_EQ(sent.background->height, 5);
  EXPECT_EQ(sent.background->stride, 28);
  EXPECT_EQ(sent.backgroundPixels, ExpectedBgra("rgba8.bgra"));
  EXPECT_EQ(KoSDKEffectEnum.load(), 0x2u);
}

TEST_F(WallpaperSelection, ReplacementOffIsSentWithoutAPictureWithOrWithoutTheFile) {
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "with KoWallpapers.png" : "without KoWallpapers.png");
    UseWallpaper("rgb8.png");
    RunSetUp(0x0, 0x2);
    ASSERT_EQ(sdk_.configs.size(), 1u);
    ASSERT_TRUE(sdk_.configs[0].background.has_value());
    sdk_.configs.clear();

    if (!withFile) std::filesystem::remove(kWallpaperFileName);
    RunSetUp(0x2, 0x0);
    ASSERT_EQ(sdk_.configs.size(), 1u);
    const auto payload = sdk_.configs[0].PayloadAs<KoSegmentationPayload>();
    EXPECT_EQ(payload.enable, 0);
    EXPECT_EQ(payload.effect, 3);
    EXPECT_EQ(payload.backgroundImage, nullptr);
    EXPECT_EQ(KoSDKEffectEnum.load(), 0u);
    EXPECT_EQ(SdkConfiguredMemory.WallpaperImage, nullptr);
    sdk_.configs.clear();
  }
}

TEST_F(WallpaperSelection, AMissingPictureHoldsBackOnlyTheSegmentation) {
  isKoSDKSetupDone.store(0);
  RunSetUp(0x0, 0x102);
  ASSERT_EQ(sdk_.configs.size(), 1u);
  EXPECT_EQ(sdk_.configs[0].header.type, kKoConfigAutoFraming);
  EXPECT_EQ(KoSDKEffectEnum.load(), 0x102u);
  EXPECT_EQ(isKoSDKSetupDone.load(), 1);
  const Strings messages = Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "KoWallpapers.png image path is not correct!\n");
}

}  // namespace
}  // namespace engine::testing
