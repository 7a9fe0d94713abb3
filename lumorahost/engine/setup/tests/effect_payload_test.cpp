// The payload bytes of each effect at the offsets the SDK reads them from: the auto
// framing scale, the segmentation word, the face beauty parameters with the colour word
// and the landmarks entry, the wallpaper record, lighting, and the header.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/setup/effect_payload_builders.h"

namespace engine {
namespace {

// The value of type T at byte `offset` of `record`.
template <typename T, typename Record>
T At(const Record& record, size_t offset) {
  // Copying the bytes out reads a field without relying on the record's member names or on
  // alignment. The caller must keep offset plus the size of T within the record, as nothing here
  // checks it.
  static_assert(std::is_trivially_copyable_v<Record>);
  T value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + offset, sizeof value);
  return value;
}

// Every byte of `record` outside the fields at `named` (offset, width) is 0.
template <typename Record>
void ExpectZeroOutside(const Record& record, std::vector<std::pair<size_t, size_t>> named) {
  // Expands the named fields into single byte offsets, so {4, 4} skips bytes 4 to 7. Padding is
  // not skipped, which means that the builders must zero it as well.
  std::set<size_t> skipped;
  for (const auto& [offset, width] : named) {
    for (size_t i = 0; i < width; ++i) skipped.insert(offset + i);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  for (size_t i = 0; i < sizeof record; ++i) {
    if (skipped.count(i) == 0) {
      EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
  }
}

TEST(AutoframePayload, ScaleFollowsTheSliderForType1Only) {
  struct Case {
    int32_t type;
    int32_t slider;
    double scale;
  };
  for (const Case& c : {Case{1, 0, 0.5}, Case{1, 25, 0.75}, Case{1, 50, 1.0}, Case{1, 60, 2.0},
                        Case{1, 100, 6.0}, Case{2, 25, 0.0}, Case{2, 100, 0.0}, Case{0, 60, 0.0}}) {
    config::EffectParameterSet parameters;
    parameters.autoframeSliderValue = c.type;
    parameters.autoframeScalingSliderValue = c.slider;
    parameters.enable_rooms = 7;
    // The enable argument 5 must arrive as 1 in the first byte: any such non-zero value is reduced
    // to a flag, not copied.
    const KoAutoFramingPayload payload = AutoframePayload(5, parameters);
    EXPECT_EQ(At<uint8_t>(payload, 0), 1);
    EXPECT_EQ(At<int32_t>(payload, 4), c.type);
    EXPECT_DOUBLE_EQ(At<double>(payload, 8), c.scale)
        << "type " << c.type << ", slider " << c.slider;
    EXPECT_EQ(At<int32_t>(payload, 16), 7);
    ExpectZeroOutside(payload, {{0, 1}, {4, 4}, {8, 8}, {16, 4}});
  }
  EXPECT_EQ(At<uint8_t>(AutoframePayload(0, config::EffectParameterSet{}), 0), 0);
}

TEST(SegmentationPayload, CarriesEnableModeEffectPictureAndThePackedWord) {
  config::EffectParameterSet parameters;
  parameters.bgModeSliderValue = 2;
  parameters.bgEffectSliderValue = 3;
  parameters.bgBlurStrength = 0x1FF;      // only the low 8 bits are sent
  parameters.bgExtraSliderValue = 0x1AB;  // likewise, into bits 12-19
  const KoExpVimaImage picture{};
  const KoSegmentationPayload on = SegmentationPayload(7, parameters, &picture);
  EXPECT_EQ(At<uint8_t>(on, 0), 1);
  EXPECT_EQ(At<int32_t>(on, 4), 2);
  EXPECT_EQ(At<int32_t>(on, 8), 3);
  EXPECT_EQ(At<const void*>(on, 16), &picture);
  // 0x1FF cut to 8 bits is 0xFF in bits 0-7, and 0x1AB cut to 0xAB and shifted by 12 is 0xAB000;
  // together they make 0xAB0FF. Bits 8-11 stay 0.
  EXPECT_EQ(At<uint32_t>(on, 24), 0xAB0FFu);
  ExpectZeroOutside(on, {{0, 1}, {4, 4}, {8, 4}, {16, 8}, {24, 4}});

  const KoSegmentationPayload off = SegmentationPayload(0, parameters, nullptr);
  EXPECT_EQ(At<uint8_t>(off, 0), 0);
  EXPECT_EQ(At<const void*>(off, 16), nullptr);
}

TEST(BackgroundImageRecord, DescribesThePictureAsBgraWithStrideColumnsTimes4) {
  // Five rows of 7 pixels at 4 bytes each take 140 bytes, and one row gives the stride of 28. The
  // record points into this vector, so the image has to outlive it.
  wallpaper::BgraImage image{7, 5, std::vector<uint8_t>(7 * 5 * 4)};
  const KoExpVimaImage record = BackgroundImageRecord(image);
  EXPECT_EQ(At<uint32_t>(record, 0), 0u);
  EXPECT_EQ(At<uint8_t*>(record, 8), image.pixels.data());
  EXPECT_EQ(At<int32_t>(record, 16), 1);
  EXPECT_EQ(At<int32_t>(record, 20), 7);
  EXPECT_EQ(At<int32_t>(record, 24), 5);
  EXPECT_EQ(At<int32_t>(record, 28), 28);
  // The range {16, 16} covers the four 32-bit fields checked above, from format to stride. Bytes 0
  // to 7 and whatever follows byte 31 must be zero.
  ExpectZeroOutside(record, {{8, 8}, {16, 16}});
}

// A current set whose every value differs from the defaults and from each other.
config::EffectParameterSet FaceBeautyParametersForTest() {
  config::EffectParameterSet parameters;
  parameters.fdfbMaxFaceCountValue = 3;
  parameters.fdfbParam1Value = 9;
  // Distinct values make a swapped or shifted entry show up. The three at indexes 8 to 10 stay
  // below 256 because they are packed into one word, a byte each.
  parameters.FaceBeautyCurrentSet = {31,  32,  33,  34, 35, 36, 37, 38,
                                     203, 115, 142, 42, 43, 44, 45, 46};
  return parameters;
}

TEST(FaceBeautyEntries, HoldTheIdsAndValuesOfTheCurrentSet) {
  const KoLandmarkPoint points[kKoLandmarkPoints] = {};
  const FaceBeautyParameters entries = FaceBeautyEntries(1, FaceBeautyParametersForTest(), points);
  // Ids 0 and 1 come from the face count and fdfbParam1Value. Ids 2 to 9 take set values 0 to 7,
  // id 10 packs values 8 to 10 (203, 115, 142 are 0xCB, 0x73, 0x8E), and from id 11 to 15 the id
  // equals the index in the set.
  const int32_t expectedValues[16] = {3,  9,  31,       32, 33, 34, 35, 36,
                                      37, 38, 0xCB738E, 42, 43, 44, 45, 46};
  for (size_t id = 0; id < 16; ++id) {
    EXPECT_EQ(At<int32_t>(entries[id], 0), static_cast<int32_t>(id));
    EXPECT_EQ(At<int32_t>(entries[id], 4), expectedValues[id]) << "id " << id;
    ExpectZeroOutside(entries[id], {{0, 4}, {4, 4}});
  }
  // Entry 16 carries nothing but its id, so its value must be 0 too.
  EXPECT_EQ(At<int32_t>(entries[16], 0), 16);
  ExpectZeroOutside(entries[16], {{0, 4}});
}

TEST(FaceBeautyEntries, ColourWordPacksValues9To11) {
  config::FaceBeautyLevelSet set = config::kFaceBeautyLevel0;
  EXPECT_EQ(FaceBeautyColourWord(set), (203 << 16) | (115 << 8) | 142);
  // Values 9 to 11 counted from one are indexes 8 to 10. 1, 255 and 16 become the bytes 0x01, 0xFF
  // and 0x10, highest first.
  set[8] = 1;
  set[9] = 255;
  set[10] = 16;
  EXPECT_EQ(FaceBeautyColourWord(set), 0x01FF10);
}

TEST(FaceBeautyEntries, Id0IsTheFaceCountOnlyWhenEnabledAndNothingElseChanges) {
  const KoLandmarkPoint points[kKoLandmarkPoints] = {};
  const config::EffectParameterSet parameters = FaceBeautyParametersForTest();
  const FaceBeautyParameters on = FaceBeautyEntries(2, parameters, points);
  FaceBeautyParameters off = FaceBeautyEntries(0, parameters, points);
  EXPECT_EQ(on[0].value, 3);
  EXPECT_EQ(off[0].value, 0);
  // Levelling the one entry that may differ lets a single comparison cover the rest, padding and
  // the landmarks address included. Both calls are given the same points, since otherwise entry 17
  // would differ.
  off[0].value = on[0].value;
  EXPECT_EQ(std::memcmp(&on, &off, sizeof on), 0);
}

TEST(FaceBeautyEntries, LandmarksEntryPointsAt160PointsOf4FacesOf40) {
  const KoLandmarkPoint points[kKoLandmarkPoints] = {};
  const FaceBeautyParameters entries = FaceBeautyEntries(1, FaceBeautyParametersForTest(), points);
  const KoFaceBeautyEntry& landmarks = entries[17];
  EXPECT_EQ(At<int32_t>(landmarks, 0), 17);
  // The total of 160 has to equal the two bytes checked below, 4 faces times 40 points. The entry
  // holds the address of the caller's array, not a copy, so the array must live as long as the
  // entry is used.
  EXPECT_EQ(At<int32_t>(landmarks, 4), 160);
  EXPECT_EQ(At<const void*>(landmarks, 8), points);
  EXPECT_EQ(At<uint8_t>(landmarks, 16), 4);
  EXPECT_EQ(At<uint8_t>(landmarks, 17), 40);
  ExpectZeroOutside(landmarks, {{0, 4}, {4, 4}, {8, 8}, {16, 2}});
}

TEST(LightingPayload, ManualModeSendsFlagAndLevelAutoModeSendsNothing) {
  struct Case {
    int32_t autoMode;
    int32_t level;
    int32_t manual;
    uint32_t sentLevel;
  };
  // Only auto mode 0 counts as manual; -1 is treated like 1, and the level 5 is then held back.
  // The level is cut to its low 8 bits, so 0x1FE is sent as 0xFE.
  for (const Case& c :
       {Case{0, 0, 1, 0}, Case{0, 0x1FE, 1, 0xFE}, Case{1, 5, 0, 0}, Case{-1, 5, 0, 0}}) {
    config::EffectParameterSet parameters;
    parameters.laAutoModeSliderValue = c.autoMode;
    parameters.lalevelSliderValue = c.level;
    const KoLightingAdjustmentPayload payload = LightingPayload(parameters);
    EXPECT_EQ(At<int32_t>(payload, 4), c.manual) << "auto mode " << c.autoMode;
    EXPECT_EQ(At<uint32_t>(payload, 8), c.sentLevel) << "auto mode " << c.autoMode;
    ExpectZeroOutside(payload, {{4, 4}, {8, 4}});
  }
}

TEST(ConfigHeader, CarriesTypePayloadAddressAndSize) {
  const KoAutoFramingPayload payload{};
  // The header keeps the payload's address and takes the size from its type, 32 bytes here. The
  // payload must therefore outlive the header.
  const KoExpVimaConfig header = ConfigHeader(kKoConfigAutoFraming, payload);
  EXPECT_EQ(At<uint32_t>(header, 0), 2u);
  EXPECT_EQ(At<const void*>(header, 8), &payload);
  EXPECT_EQ(At<uint32_t>(header, 16), 32u);
  ExpectZeroOutside(header, {{0, 4}, {8, 8}, {16, 4}});
}

}  // namespace
}  // namespace engine
