// SetConfig through the interface: every rule that refuses a configuration, the forms it
// takes, and the copy it keeps once the caller's memory has gone.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "renderer_fixture.h"
#include "test_configs.h"
#include "test_frames.h"

namespace koexp_standin::testing {
namespace {

using Spoil = void (*)(TestConfigs&, KoExpVimaConfig&);

// One row of the table. A sound configuration of `type` is built first and `spoil` then changes
// its payload or its header, so `expected` is the answer to that change alone.
struct ConfigCase {
  const char* what;
  uint32_t type;
  // Gets both the payloads and the header: payload rules are broken through the first argument,
  // header rules through the second. A lambda here can't capture, since this is a plain function
  // pointer.
  Spoil spoil;
  int32_t expected;
};

// Not null, so a null check lets it pass, but reading through it would crash the test on ordinary
// platforms. Rows that use it prove that the pointer is never followed.
const KoExpVimaImage* const kUnreadable = reinterpret_cast<const KoExpVimaImage*>(uintptr_t{8});

// Refusals come first, grouped by configuration type, then the forms that are taken. Limits are
// mostly tested from both sides: a face count of 5 is refused here and 4 is taken further down. A
// new rule needs a row in which everything else stays sound, or another rule could give the same
// status and hide it.
const ConfigCase kConfigCases[] = {
    // The header.
    {"unknown type 4", 4, [](TestConfigs&, KoExpVimaConfig& c) { c.type = 4; }, kInvalidArgument},
    {"type 0", 0, [](TestConfigs&, KoExpVimaConfig& c) { c.type = 0; }, kInvalidArgument},
    {"first zero field set", 1, [](TestConfigs&, KoExpVimaConfig& c) { c.reserved0 = 1; },
     kInvalidArgument},
    {"last zero field set", 1, [](TestConfigs&, KoExpVimaConfig& c) { c.reserved1 = 1; },
     kInvalidArgument},
    {"null payload", 1, [](TestConfigs&, KoExpVimaConfig& c) { c.payload = nullptr; },
     kInvalidArgument},
    {"payload one byte short", 1, [](TestConfigs&, KoExpVimaConfig& c) { --c.payloadSize; },
     kInvalidArgument},
    {"payload one byte long", 6, [](TestConfigs&, KoExpVimaConfig& c) { ++c.payloadSize; },
     kInvalidArgument},
    {"size of another type", 3, [](TestConfigs&, KoExpVimaConfig& c) { c.payloadSize = 32; },
     kInvalidArgument},
    // Segmentation.
    {"segmentation enable 2", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.enable = 2; }, kInvalidArgument},
    {"segmentation mode 0", 1, [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.mode = 0; },
     kInvalidArgument},
    {"segmentation mode 3", 1, [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.mode = 3; },
     kInvalidArgument},
    {"segmentation effect 1", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.effect = 1; }, kInvalidArgument},
    {"segmentation effect 4", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.effect = 4; }, kInvalidArgument},
    {"packed bit 8", 1, [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.packed |= 1u << 8; },
     kInvalidArgument},
    {"packed bit 31", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.packed |= 1u << 31; }, kInvalidArgument},
    {"segmentation reserved", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.reserved[19] = 1; }, kInvalidArgument},
    {"background missing", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.segmentation.background = nullptr; },
     kInvalidArgument},
    {"background NV12", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.background.format = kKoExpFormatNv12; },
     kInvalidArgument},
    {"background width 0", 1, [](TestConfigs& t, KoExpVimaConfig&) { t.background.width = 0; },
     kInvalidArgument},
    {"background height -1", 1, [](TestConfigs& t, KoExpVimaConfig&) { t.background.height = -1; },
     kInvalidArgument},
    {"background too wide", 1, [](TestConfigs& t, KoExpVimaConfig&) { t.background.width = 8193; },
     kInvalidArgument},
    {"background stride below width * 4", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.background.stride = 31; }, kInvalidArgument},
    {"background without data", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.background.data = nullptr; }, kInvalidArgument},
    {"background flags", 1, [](TestConfigs& t, KoExpVimaConfig&) { t.background.flags = 1; },
     kInvalidArgument},
    {"background reserved", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.background.reserved[39] = 1; }, kInvalidArgument},
    // Auto framing.
    {"framing enable 2", 2, [](TestConfigs& t, KoExpVimaConfig&) { t.framing.enable = 2; },
     kInvalidArgument},
    {"framing scale 0, as sent when the type is not 1", 2,
     [](TestConfigs& t, KoExpVimaConfig&) { t.framing.scale = 0.0; }, kSuccess},
    {"framing scale negative", 2, [](TestConfigs& t, KoExpVimaConfig&) { t.framing.scale = -1.0; },
     kInvalidArgument},
    {"framing scale NaN", 2,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // NaN compares false with every number, so a test such as scale < 0 would not catch it.
       t.framing.scale = std::numeric_limits<double>::quiet_NaN();
     },
     kInvalidArgument},
    {"framing scale infinite", 2,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // Infinity is not negative, so a check of the sign alone would let it through; the scale
       // has to be finite too.
       t.framing.scale = std::numeric_limits<double>::infinity();
     },
     kInvalidArgument},
    {"framing reserved", 2, [](TestConfigs& t, KoExpVimaConfig&) { t.framing.reserved[0] = 1; },
     kInvalidArgument},
    // Face beauty.
    {"no parameter array", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.faceBeauty.entries = nullptr; }, kInvalidArgument},
    {"array of 17 entries", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.faceBeauty.entriesSize = 17 * 24; },
     kInvalidArgument},
    {"ids out of order", 3,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // The two ids change places, so each id still occurs exactly once. Only a check of every id
       // against its position in the array notices this.
       t.entries[3].setting.id = 4;
       t.entries[4].setting.id = 3;
     },
     kInvalidArgument},
    {"max face count 5", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[0].setting.value = 5; }, kInvalidArgument},
    {"max face count -1", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[0].setting.value = -1; }, kInvalidArgument},
    {"strength 0", 3, [](TestConfigs& t, KoExpVimaConfig&) { t.entries[2].setting.value = 0; },
     kInvalidArgument},
    {"strength 101", 3, [](TestConfigs& t, KoExpVimaConfig&) { t.entries[9].setting.value = 101; },
     kInvalidArgument},
    {"late strength 0", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[15].setting.value = 0; }, kInvalidArgument},
    {"colour above 24 bits", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[10].setting.value = 0x01000000; },
     kInvalidArgument},
    {"entry 16 not zero", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[16].setting.value = 1; }, kInvalidArgument},
    {"entry reserved", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[5].setting.reserved[15] = 1; },
     kInvalidArgument},
    {"landmark points missing", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[17].landmarks.points = nullptr; },
     kInvalidArgument},
    {"landmark id 16", 3, [](TestConfigs& t, KoExpVimaConfig&) { t.entries[17].landmarks.id = 16; },
     kInvalidArgument},
    {"159 points", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[17].landmarks.pointCount = 159; },
     kInvalidArgument},
    {"3 faces", 3, [](TestConfigs& t, KoExpVimaConfig&) { t.entries[17].landmarks.faceCount = 3; },
     kInvalidArgument},
    {"41 points per face", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[17].landmarks.pointsPerFace = 41; },
     kInvalidArgument},
    {"landmark reserved", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.entries[17].landmarks.reserved[5] = 1; },
     kInvalidArgument},
    {"point of the wrong face", 3, [](TestConfigs& t, KoExpVimaConfig&) { t.points[40].face = 0; },
     kInvalidArgument},
    {"point of the wrong index", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.points[159].index = 0; }, kInvalidArgument},
    {"point not finite", 3,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // Only y is spoilt and x stays finite, so a check of x alone would miss it.
       t.points[7].y = std::numeric_limits<float>::infinity();
     },
     kInvalidArgument},
    {"no landmarks given: every point zero", 3,
     [](TestConfigs& t, KoExpVimaConfig&) { t.points.fill(KoExpLandmarkPoint{}); }, kSuccess},
    // Lighting.
    {"lighting enable 2", 6, [](TestConfigs& t, KoExpVimaConfig&) { t.lighting.enable = 2; },
     kInvalidArgument},
    {"lighting mode 2", 6, [](TestConfigs& t, KoExpVimaConfig&) { t.lighting.mode = 2; },
     kInvalidArgument},
    {"lighting level above 8 bits", 6,
     [](TestConfigs& t, KoExpVimaConfig&) { t.lighting.level = 256; }, kInvalidArgument},
    {"lighting reserved", 6, [](TestConfigs& t, KoExpVimaConfig&) { t.lighting.reserved[31] = 1; },
     kInvalidArgument},
    // Forms that are taken.
    {"segmentation with a background image", 1, [](TestConfigs&, KoExpVimaConfig&) {}, kSuccess},
    {"segmentation blur without an image", 1,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // The same null image is refused in "background missing", where the effect is the
       // background image. Blur uses no image, so here it is fine.
       t.segmentation.effect = kKoExpSegmentationBlur;
       t.segmentation.background = nullptr;
     },
     kSuccess},
    {"disabled segmentation whose image pointer is not to be read", 1,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // The effect is still the background image, so only the cleared enable field keeps the
       // image from being looked at. Enable therefore has to be tested before the pointer is
       // followed.
       t.segmentation.enable = 0;
       t.segmentation.background = kUnreadable;
     },
     kSuccess},
    {"blur with every packed value bit", 1,
     [](TestConfigs& t, KoExpVimaConfig&) {
       t.segmentation.effect = kKoExpSegmentationBlur;
       t.segmentation.mode = 2;
       // Under blur even a pointer that is set must be left alone, not just a null one.
       t.segmentation.background = kUnreadable;
       // Sets bits 0 to 7 and 12 to 19, the ones that may carry values. Bits 8 to 11 and 20 to 31
       // stay clear; the rows for bits 8 and 31 show that a set bit there is refused.
       t.segmentation.packed = 0x000FF0FFu;
     },
     kSuccess},
    {"background with rows of exactly width * 4", 1,
     [](TestConfigs& t, KoExpVimaConfig&) { t.background.stride = 32; }, kSuccess},
    {"auto framing", 2, [](TestConfigs&, KoExpVimaConfig&) {}, kSuccess},
    {"auto framing off, any type and rooms", 2,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // With framing off, neither a negative type nor zero rooms is a reason to refuse. The scale
       // keeps its sound value, so this row says nothing about a bad scale while framing is off.
       t.framing.enable = 0;
       t.framing.type = -3;
       t.framing.rooms = 0;
     },
     kSuccess},
    {"face beauty", 3, [](TestConfigs&, KoExpVimaConfig&) {}, kSuccess},
    {"face beauty off", 3, [](TestConfigs& t, KoExpVimaConfig&) { t.entries[0].setting.value = 0; },
     kSuccess},
    {"face beauty at the range ends", 3,
     [](TestConfigs& t, KoExpVimaConfig&) {
       // Each value sits on the last step its rule allows: 4 faces (5 is refused), strengths 1 and
       // 100 (0 and 101 are refused) and the largest 24-bit colour (0x01000000 is refused).
       t.entries[0].setting.value = 4;
       t.entries[2].setting.value = 1;
       t.entries[15].setting.value = 100;
       t.entries[10].setting.value = 0x00FFFFFF;
     },
     kSuccess},
    {"lighting", 6, [](TestConfigs&, KoExpVimaConfig&) {}, kSuccess},
    {"lighting off in mode 0 at level 255", 6,
     [](TestConfigs& t, KoExpVimaConfig&) {
       t.lighting.enable = 0;
       t.lighting.mode = 0;
       // The highest level that fits 8 bits; 256 is refused above.
       t.lighting.level = 255;
     },
     kSuccess},
};

using KoExpConfigRules = RendererTest;

// All rows run on one context, so the test also shows that a refusal does not spoil the context
// for the configurations that follow.
TEST_F(KoExpConfigRules, EachRuleRefusesAndTheSoundFormsAreTaken) {
  const KoExpContext context = NewContext();
  // The log's refusal count runs on through the whole table, so this counter runs along with it
  // instead of starting again for each row.
  uint32_t refused = 0;
  for (const ConfigCase& c : kConfigCases) {
    SCOPED_TRACE(c.what);
    // Made anew for each row so that no change leaks into the next one. It has to live until
    // SetConfig returns, because the configuration points into it.
    TestConfigs configs;
    KoExpVimaConfig config = configs.Config(c.type);
    // Comes after Config, so that a changed header field is not overwritten. Payload changes still
    // arrive, since the configuration refers to the payload by pointer.
    c.spoil(configs, config);
    EXPECT_EQ(renderer_->SetConfig(context, &config), c.expected);
    // The type is logged for refused configurations too. It is compared with the record as sent,
    // after the change, not with the row's own type.
    EXPECT_EQ(faults_.Calls("SetConfig.Type"), config.type);
    if (c.expected != kSuccess) ++refused;
    // Checked after accepted rows as well, where the count must not move.
    EXPECT_EQ(faults_.Calls("SetConfig.Refused"), refused);
  }
}

TEST_F(KoExpConfigRules, ANullConfigurationIsRefused) {
  // The context is a live one, so the null configuration is the only thing to refuse.
  EXPECT_EQ(renderer_->SetConfig(NewContext(), nullptr), kInvalidArgument);
}

// The caller's payloads are spoilt, then freed, before the frame that reports the effects
// the renderer holds: only its own copy can still say which are on.
TEST_F(KoExpConfigRules, TheCopyOutlivesTheCallersMemory) {
  const KoExpContext context = NewContext();
  // On the heap, so that the payloads can be freed in the middle of the test.
  auto configs = std::make_unique<TestConfigs>();
  for (const uint32_t type : {kKoExpConfigSegmentation, kKoExpConfigAutoFraming,
                              kKoExpConfigFaceBeauty, kKoExpConfigLighting}) {
    const KoExpVimaConfig config = configs->Config(type);
    ASSERT_EQ(renderer_->SetConfig(context, &config), kSuccess) << type;
  }
  // Each payload is switched off before it is freed, because freed memory may keep its old bytes
  // for a while. A renderer that had only kept pointers could otherwise still find the effects on
  // and pass.
  configs->framing.enable = 0;
  configs->lighting.enable = 0;
  // Face beauty is switched off through its largest face count, the value in entry 0; a count of 0
  // means off.
  configs->entries[0].setting.value = 0;
  configs->segmentation.enable = 0;
  configs.reset();

  // A small NV12 picture, 4 pixels wide and 2 high, with rows of 4 bytes and so no padding. Its
  // content doesn't matter here, only the effects that are reported with it.
  TestFrame input(kKoExpFormatNv12, 4, 2, 4);
  TestFrame output(kKoExpFormatNv12, 4, 2, 4);
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  EXPECT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
  // Type n is reported as bit n - 1. Types 1, 2, 3 and 6 give 0x1 + 0x2 + 0x4 + 0x20 = 0x27, so
  // all four effects are still on.
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Effects"), 0x27u);
}

// The effects a frame reports on: the latest configuration of each type, and face beauty
// only with a max face count above 0.
TEST_F(KoExpConfigRules, AFrameReportsTheEffectsOfTheLatestConfigurations) {
  const KoExpContext context = NewContext();
  TestConfigs configs;
  // Set before anything is sent: face beauty is configured below, but for no face, so it must not
  // be reported.
  configs.entries[0].setting.value = 0;
  // The three records hold pointers to the payloads in `configs`, not copies, so a later change to
  // a payload shows in a record already made.
  const KoExpVimaConfig lighting = configs.Config(kKoExpConfigLighting);
  const KoExpVimaConfig framing = configs.Config(kKoExpConfigAutoFraming);
  const KoExpVimaConfig faceBeauty = configs.Config(kKoExpConfigFaceBeauty);
  ASSERT_EQ(renderer_->SetConfig(context, &lighting), kSuccess);
  // Lighting has been sent while on. The record `lighting` now leads to a payload that is off, so
  // sending the same record again in the loop is a new configuration that must replace the first.
  configs.lighting.enable = 0;
  for (const KoExpVimaConfig* config : {&lighting, &framing, &faceBeauty}) {
    ASSERT_EQ(renderer_->SetConfig(context, config), kSuccess);
  }

  // YUY2 takes 2 bytes per pixel, so a row of 2 pixels fills the stride of 4 exactly.
  TestFrame input(kKoExpFormatYuy2, 2, 1, 4);
  TestFrame output(kKoExpFormatYuy2, 2, 1, 4);
  ASSERT_EQ(renderer_->ProcessingFrame(context, &input.record, &output.record), kSuccess);
  EXPECT_EQ(SyncUntilDone(*renderer_, context), kSuccess);
  // Only auto framing, type 2, is left as bit 1. Lighting's 0x20 would mean that the first
  // configuration was kept, and 0x4 that face beauty counted without a face.
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Effects"), 0x2u);
}

}  // namespace
}  // namespace koexp_standin::testing
