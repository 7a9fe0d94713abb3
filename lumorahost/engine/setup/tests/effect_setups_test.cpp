// Each effect set-up against the fake SDK: what it sends and says on success and refusal,
// the wallpaper and its failures, the landmarks, the memory the SDK was given kept until
// a new configuration is accepted, no call without an SDK, and no exception let out.
#include "engine/setup/effect_setups.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "engine/setup/tests/setup_test_environment.h"

namespace engine::testing {
namespace {

// Runs each effect set-up against a fake SDK that records what it is sent and can be told to
// refuse or throw. A table of cases drives the behaviour the set-ups share: one configuration per
// run, the status stored in Sdk.KoStatus, and the messages logged. The remaining tests follow what
// is particular to an effect, chiefly the wallpaper and landmark memory in SdkConfiguredMemory,
// which may be replaced only once the SDK accepts a new configuration. Recorded configurations
// pile up in sdk_.configs until a test clears them, so the counts and indexes in a test depend on
// the order of its sends.
struct SetupCase {
  const char* name;
  std::function<void(EngineState&)> run;
  uint32_t type;
  uint32_t payloadSize;
  Strings accepted;  // the messages when the SDK accepts
  Strings refused;   // ... and when it refuses with -3 (the fake leaves system error 87)
};

// The refused messages differ by effect: segmentation and auto framing log the failure alone,
// while face beauty and lighting log the failure and then their usual line as well.
const SetupCase kSetups[] = {
    {"Setup_KOSDK_Effect_Segmentation",
     [](EngineState& state) { Setup_KOSDK_Effect_Segmentation(state, 5); },
     1,
     48,
     {"\tSegementation isEnable=5, bgEffectSliderValue=2, bgModeSliderValue=1, "
      "bgBlurStrength=50\n"},
     {"Set segmentation config failed! KoStatus=-3, GetLastError=87\n"}},
    {"Setup_KOSDK_Effect_Autoframe",
     [](EngineState& state) { Setup_KOSDK_Effect_Autoframe(state, 1); },
     2,
     32,
     {"\tAutoFrame isEnable=1, AutoFrameType(autoframeSliderValue)=1, "
      "autoframeScalingSliderValue=50, enable_rooms=0\n"},
     {"Setup_KOSDK_Effect_Autoframe, SetConfig failed!KoStatus=-3\n"}},
    {"Setup_KOSDK_Effect_FaceBeauty",
     [](EngineState& state) { Setup_KOSDK_Effect_FaceBeauty(state, 1); },
     3,
     16,
     {"\tFaceBeauty isEnable=1, fdfbMaxFaceCountValue=3\n"},
     {"  Set FDFB config failed! KoStatus=-3\n",
      "\tFaceBeauty isEnable=1, fdfbMaxFaceCountValue=3\n"}},
    {"Setup_KOSDK_Effect_LightingAdjustment",
     [](EngineState& state) { Setup_KOSDK_Effect_LightingAdjustment(state); },
     6,
     44,
     {"\tLightingAdjustment isEnable=0, lalevelSliderValue=0, laAutoModeSliderValue=0\n"},
     {"Set lighting adjustment config failed!\n",
      "\tLightingAdjustment isEnable=0, lalevelSliderValue=0, laAutoModeSliderValue=0\n"}},
};

using EffectSetups = SetupTest;

TEST_F(EffectSetups, EachSendsOneConfigurationAndSaysHowItWent) {
  for (const SetupCase& setup : kSetups) {
    SCOPED_TRACE(setup.name);
    // 77 is a status that neither outcome produces, so the 0 expected below proves that the set-up
    // stored the SDK's answer.
    Sdk.KoStatus.store(77);
    setup.run(*state_);
    ASSERT_EQ(sdk_.configs.size(), 1u);
    EXPECT_EQ(sdk_.configs[0].header.type, setup.type);
    EXPECT_EQ(sdk_.configs[0].header.payloadSize, setup.payloadSize);
    EXPECT_EQ(sdk_.configs[0].payload.size(), setup.payloadSize);
    EXPECT_EQ(sdk_.configs[0].header.zero0 | sdk_.configs[0].header.zero1, 0u);
    EXPECT_EQ(Sdk.KoStatus.load(), 0);
    EXPECT_EQ(Messages(), setup.accepted);

    sdk_.configs.clear();
    // The fake looks up its answer by call name; the same set-up is run again so that only the
    // SDK's reply differs between the two halves.
    sdk_.statuses["SetConfig"] = -3;
    setup.run(*state_);
    EXPECT_EQ(sdk_.configs.size(), 1u);
    EXPECT_EQ(Sdk.KoStatus.load(), -3);
    EXPECT_EQ(Messages(), setup.refused);

    sdk_.configs.clear();
    sdk_.statuses.clear();
    sdk_.onSetConfig = nullptr;
  }
  // Calls() is not emptied inside the loop, so it shows two sends for each case in table order,
  // and no other SDK call in between.
  EXPECT_EQ(Calls(), (Strings{"SetConfig 1", "SetConfig 1", "SetConfig 2", "SetConfig 2",
                              "SetConfig 3", "SetConfig 3", "SetConfig 6", "SetConfig 6"}));
}

TEST_F(EffectSetups, WithoutAnSdkInterfaceOrContextNothingIsCalled) {
  // Each pass takes away one of the two and leaves the other in place, so a set-up that tested
  // only the interface or only the context would fail one of them.
  for (const bool withoutInterface : {true, false}) {
    Sdk.pKoRenderer.store(withoutInterface ? nullptr : &sdk_);
    Sdk.hKoContext.store(withoutInterface ? FakeSdk::kContext : nullptr);
    for (const SetupCase& setup : kSetups) {
      SCOPED_TRACE(setup.name);
      Sdk.KoStatus.store(77);
      setup.run(*state_);
      // The status goes from 77 to 0 although nothing is sent: a set-up that is skipped does not
      // leave an earlier status behind.
      EXPECT_EQ(Sdk.KoStatus.load(), 0);
      EXPECT_EQ(Messages(), Strings{std::string(setup.name) +
                                    ", the SDK is not brought up: no configuration sent.\n"});
    }
  }
  EXPECT_EQ(Calls(), Strings{});
}

TEST_F(EffectSetups, AnExceptionEndsTheSetUpWithAMessageAndGoesNoFurther) {
  sdk_.onSetConfig = [](const KoExpVimaConfig&) { throw std::runtime_error("out of memory"); };
  for (const SetupCase& setup : kSetups) {
    setup.run(*state_);
    EXPECT_EQ(Messages(),
              Strings{std::string(setup.name) + ", stopped by an exception: out of memory\n"});
  }
  // An int does not derive from std::exception, so it has no what() text and takes the other
  // message.
  sdk_.onSetConfig = [](const KoExpVimaConfig&) { throw 42; };
  Setup_KOSDK_Effect_Autoframe(*state_, 1);
  EXPECT_EQ(
      Messages(),
      Strings{"Setup_KOSDK_Effect_Autoframe, stopped by an exception of no standard kind.\n"});
  // The face beauty case above threw inside SetConfig. Its buffers must not be kept as configured
  // memory, because the SDK never accepted them.
  EXPECT_EQ(SdkConfiguredMemory.faceBeauty, nullptr);
}

TEST_F(EffectSetups, BackgroundImageIsTheWallpaperAsBgraStrideColumnsTimes4) {
  UseWallpaper("rgb8.png");
  // Effect 3 is the image replacement, the one that makes an enabled segmentation set-up read the
  // wallpaper.
  EffectParameters.bgEffectSliderValue = 3;
  Setup_KOSDK_Effect_Segmentation(*state_, 1);
  ASSERT_EQ(sdk_.configs.size(), 1u);
  const RecordedConfig& sent = sdk_.configs[0];
  const auto payload = sent.PayloadAs<KoSegmentationPayload>();
  EXPECT_EQ(payload.enable, 1);
  EXPECT_EQ(payload.effect, 3);
  ASSERT_TRUE(sent.background.has_value());
  EXPECT_EQ(sent.background->first, 0u);
  EXPECT_EQ(sent.background->format, 1);
  EXPECT_EQ(sent.background->width, 7);
  EXPECT_EQ(sent.background->height, 5);
  // 7 columns times 4 bytes, with no padding at the end of a row.
  EXPECT_EQ(sent.background->stride, 28);
  EXPECT_EQ(sent.backgroundPixels, ExpectedBgra("rgb8.bgra"));
  EXPECT_EQ(Messages(), Strings{"\tSegementation isEnable=1, bgEffectSliderValue=3, "
                                "bgModeSliderValue=1, bgBlurStrength=50\n"});
}

TEST_F(EffectSetups, EnablingTheImageWithoutAReadableWallpaperSendsNothing) {
  EffectParameters.bgEffectSliderValue = 3;
  for (const char* fixture : {"", "truncated.png", "not-a-picture.png"}) {
    SCOPED_TRACE(fixture);
    // Removed on every pass, so that a picture from the pass before cannot stand in. The empty
    // fixture name leaves no file at all.
    std::filesystem::remove(kWallpaperFileName);
    if (*fixture != '\0') UseWallpaper(fixture);
    Sdk.KoStatus.store(77);
    Setup_KOSDK_Effect_Segmentation(*state_, 1);
    // No configuration went out, yet the status is 0 and not 77, so a status of 0 alone does not
    // tell that the SDK was configured. The message does.
    EXPECT_EQ(Sdk.KoStatus.load(), 0);
    EXPECT_EQ(Messages(), Strings{"KoWallpapers.png image path is not correct!\n"});
  }
  EXPECT_EQ(Calls(), Strings{});
}

TEST_F(EffectSetups, DisablingNeedsNoWallpaperAndSendsNone) {
  EffectParameters.bgEffectSliderValue = 3;
  // Effect 3 stays selected in both passes, so the null picture below is due to enable being 0 and
  // not to the effect or to a file that is absent.
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "with KoWallpapers.png" : "without KoWallpapers.png");
    if (withFile) UseWallpaper("rgb8.png");
    Setup_KOSDK_Effect_Segmentation(*state_, 0);
    ASSERT_EQ(sdk_.configs.size(), 1u);
    const auto payload = sdk_.configs[0].PayloadAs<KoSegmentationPayload>();
    EXPECT_EQ(payload.enable, 0);
    EXPECT_EQ(payload.effect, 3);
    EXPECT_EQ(payload.backgroundImage, nullptr);
    EXPECT_EQ(Messages(), Strings{"\tSegementation isEnable=0, bgEffectSliderValue=3, "
                                  "bgModeSliderValue=1, bgBlurStrength=50\n"});
    sdk_.configs.clear();
  }
}

TEST_F(EffectSetups, TheWallpaperTheSdkHoldsStaysUntilANewConfigurationIsAccepted) {
  EffectParameters.bgEffectSliderValue = 3;
  UseWallpaper("rgb8.png");
  Setup_KOSDK_Effect_Segmentation(*state_, 1);
  ASSERT_EQ(sdk_.configs.size(), 1u);
  // Both are copies because later sends grow sdk_.configs, which can move its elements and leave a
  // reference dangling. The copied record still carries the original data address, which is what
  // gets compared.
  const KoExpVimaImage held = *sdk_.configs[0].background;
  const std::vector<uint8_t> heldPixels = sdk_.configs[0].backgroundPixels;
  // What the SDK was given is still there, unchanged (a freed picture would be reported
  // by AddressSanitizer here).
  const auto expectHeld = [&] {
    ASSERT_NE(SdkConfiguredMemory.WallpaperImage, nullptr);
    EXPECT_EQ(SdkConfiguredMemory.WallpaperImage->image.pixels.data(), held.data);
    EXPECT_EQ(std::memcmp(held.data, heldPixels.data(), heldPixels.size()), 0);
  };

  UseWallpaper("grey8.png");
  // A refused replacement: the new picture is built in memory of its own, so the one the SDK still
  // uses is neither overwritten nor released.
  sdk_.statuses["SetConfig"] = -1;
  Setup_KOSDK_Effect_Segmentation(*state_, 1);
  ASSERT_EQ(sdk_.configs.size(), 2u);
  EXPECT_NE(sdk_.configs[1].background->data, held.data);
  expectHeld();

  // Without a file the set-up ends before the SDK is called. The count stays at 2 and the held
  // picture stays too.
  std::filesystem::remove(kWallpaperFileName);
  sdk_.statuses.clear();
  Setup_KOSDK_Effect_Segmentation(*state_, 1);
  EXPECT_EQ(sdk_.configs.size(), 2u);
  expectHeld();

  // A refused disable also leaves the SDK with the old configuration, so the picture must survive
  // this as well.
  sdk_.statuses["SetConfig"] = -1;
  Setup_KOSDK_Effect_Segmentation(*state_, 0);
  expectHeld();

  UseWallpaper("palette8.png");
  sdk_.statuses.clear();
  Setup_KOSDK_Effect_Segmentation(*state_, 1);
  // The four sends are the first accepted one, the refused grey8 picture, the refused disable and
  // this one. The attempt without a file sent nothing.
  ASSERT_EQ(sdk_.configs.size(), 4u);
  ASSERT_NE(SdkConfiguredMemory.WallpaperImage, nullptr);
  EXPECT_EQ(SdkConfiguredMemory.WallpaperImage->image.pixels.data(),
            sdk_.configs[3].background->data);
  EXPECT_EQ(sdk_.configs[3].backgroundPixels, ExpectedBgra("palette8.bgra"));

  // An accepted disable carries no picture, so the SDK has no more use for the old one and it can
  // be released.
  Setup_KOSDK_Effect_Segmentation(*state_, 0);
  EXPECT_EQ(SdkConfiguredMemory.WallpaperImage, nullptr);
}

TEST_F(EffectSetups, FaceBeautySendsTheLandmarksOfTheFileOrZeroPoints) {
  std::FILE* file = std::fopen(kLandmarkFileName, "w");
  ASSERT_NE(file, nullptr);
  // Line i holds the pair (i + 0.5, 1000 + i). Point 41 is therefore face 41 / 40 = 1, index 41 %
  // 40 = 1, with x 41.5.
  for (int i = 0; i < 160; ++i) std::fprintf(file, "%d.5 %d\n", i, 1000 + i);
  std::fclose(file);
  Setup_KOSDK_Effect_FaceBeauty(*state_, 1);
  // The file is read anew by each set-up: once it is gone, the second run must send zero points
  // and not those of the first.
  std::filesystem::remove(kLandmarkFileName);
  Setup_KOSDK_Effect_FaceBeauty(*state_, 1);

  ASSERT_EQ(sdk_.configs.size(), 2u);
  for (const RecordedConfig& sent : sdk_.configs) {
    const auto payload = sent.PayloadAs<KoFaceBeautyPayload>();
    // 18 entries of 24 bytes each make 432.
    EXPECT_EQ(payload.parametersSize, 432u);
    ASSERT_EQ(sent.faceBeautyEntries.size(), 18u);
    const KoFaceBeautyEntry& landmarks = sent.faceBeautyEntries[17];
    EXPECT_EQ(landmarks.value, 160);
    EXPECT_EQ(landmarks.faceCount, 4);
    EXPECT_EQ(landmarks.pointsPerFace, 40);
    ASSERT_EQ(sent.landmarks.size(), 160u);
  }
  const std::vector<KoLandmarkPoint>& fromFile = sdk_.configs[0].landmarks;
  EXPECT_EQ(fromFile[41].face, 1);
  EXPECT_EQ(fromFile[41].index, 1);
  EXPECT_EQ(fromFile[41].x, 41.5f);
  EXPECT_EQ(fromFile[159].y, 1159.0f);
  const std::vector<KoLandmarkPoint>& withoutFile = sdk_.configs[1].landmarks;
  const KoLandmarkPoint zero{};
  for (const KoLandmarkPoint& point : withoutFile) {
    // Compares whole points, so the face and index numbers must be zero too, not only the
    // coordinates. The entry still announces 160 points.
    ASSERT_EQ(std::memcmp(&point, &zero, sizeof zero), 0);
  }
}

TEST_F(EffectSetups, TheLandmarksTheSdkHoldsStayUntilANewConfigurationIsAccepted) {
  Setup_KOSDK_Effect_FaceBeauty(*state_, 1);
  ASSERT_NE(SdkConfiguredMemory.faceBeauty, nullptr);
  const KoFaceBeautyEntry* heldEntries =
      sdk_.configs[0].PayloadAs<KoFaceBeautyPayload>().parameters;
  const KoLandmarkPoint* heldPoints = sdk_.configs[0].faceBeautyEntries[17].points;
  // The addresses must match because the SDK was given pointers into this memory, not copies.
  // Moving or freeing either buffer would leave it with dangling pointers.
  EXPECT_EQ(SdkConfiguredMemory.faceBeauty->parameters.data(), heldEntries);
  EXPECT_EQ(SdkConfiguredMemory.faceBeauty->points.data(), heldPoints);

  sdk_.statuses["SetConfig"] = -1;
  // The refused configuration has enable 0, which would put 0 into entry 0. Finding 3 there
  // afterwards shows that the set-up builds new entries and does not edit the held ones.
  Setup_KOSDK_Effect_FaceBeauty(*state_, 0);
  EXPECT_EQ(SdkConfiguredMemory.faceBeauty->parameters.data(), heldEntries);
  EXPECT_EQ(heldEntries[0].value, 3);  // still the accepted, enabled configuration
  EXPECT_EQ(heldEntries[17].points, heldPoints);

  sdk_.statuses.clear();
  Setup_KOSDK_Effect_FaceBeauty(*state_, 0);
  ASSERT_EQ(sdk_.configs.size(), 3u);
  EXPECT_EQ(SdkConfiguredMemory.faceBeauty->parameters.data(),
            sdk_.configs[2].PayloadAs<KoFaceBeautyPayload>().parameters);
  EXPECT_EQ(SdkConfiguredMemory.faceBeauty->parameters[0].value, 0);
}

TEST_F(EffectSetups, FaceBeautyStrengthCopiesTheLevelSetAndRefusesOtherLevels) {
  for (size_t level = 0; level < 3; ++level) {
    for (int32_t& value : EffectParameters.FaceBeautyLevelSets[level]) {
      // Fills the three level sets with 5, 15 and 25, so that the current set tells which level
      // was copied.
      value = static_cast<int32_t>(10 * level + 5);
    }
  }
  // Level 0 comes last, so the current set equals level set 0 when the refused levels are tried
  // below.
  for (const int32_t level : {1, 2, 0}) {
    SetFaceBeautyStrength(*state_, level);
    EXPECT_EQ(EffectParameters.FaceBeautyCurrentSet,
              EffectParameters.FaceBeautyLevelSets[static_cast<size_t>(level)]);
    EXPECT_EQ(Messages(), Strings{"SetFaceBeautyStrength, going to set face beauty strength " +
                                  std::to_string(level) + ".\n"});
  }
  // 3 is the first index past the three level sets and -1 lies below them. Both must be turned
  // down before they are used as an index, and the current set stays as it was.
  for (const int32_t level : {3, -1}) {
    SetFaceBeautyStrength(*state_, level);
    EXPECT_EQ(EffectParameters.FaceBeautyCurrentSet, EffectParameters.FaceBeautyLevelSets[0]);
    EXPECT_EQ(Messages(), Strings{"SetFaceBeautyStrength, level " + std::to_string(level) +
                                  " is not a face beauty strength.\n"});
  }
}

}  // namespace
}  // namespace engine::testing
