// The set-up plan of a change of selection, as one table: which parameters change, which
// set-ups run with which argument, for every field of the selection word.
#include "engine/setup/selection_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

namespace engine {

// Checks PlanSelectionChange as a pure function of the old word, the new word and the parameters.
// Each row of the table gives two selection words and the complete plan expected, and the
// comparison covers the whole plan, so a set-up too many fails as surely as one too few. The two
// print functions only serve failure messages, where they list the fields that hold a value.
template <typename Value>
void PrintField(std::ostream* out, const char* name, const std::optional<Value>& value) {
  // A field that holds 0 is printed and an empty one is not, since 0 means running a set-up
  // disabled. The cast prints every value as a number, whatever its type.
  if (value) *out << name << "=" << static_cast<int64_t>(*value) << " ";
}

// GoogleTest finds this through the namespace of SelectionPlan, so it has to stay in engine and
// outside the unnamed namespace; otherwise failures would show raw bytes.
void PrintTo(const SelectionPlan& plan, std::ostream* out) {
  *out << "{ ";
  PrintField(out, "bgModeSliderValue", plan.bgModeSliderValue);
  PrintField(out, "bgBlurStrength", plan.bgBlurStrength);
  PrintField(out, "bgEffectSliderValue", plan.bgEffectSliderValue);
  PrintField(out, "segmentation", plan.segmentation);
  PrintField(out, "autoframe", plan.autoframe);
  PrintField(out, "faceBeautyLevel", plan.faceBeautyLevel);
  PrintField(out, "faceBeauty", plan.faceBeauty);
  if (plan.lightingNotice) *out << "lightingNotice ";
  *out << "}";
}

namespace {

// Fields that a row does not name in its plan stay empty, which states that they must not be
// touched.
struct PlanCase {
  const char* what;
  uint32_t oldSelection;
  uint32_t newSelection;
  SelectionPlan plan;
};

// The default blur strengths are level 1: 1, level 2: 30, level 3: 99.
const PlanCase kPlanCases[] = {
    {"blur on", 0x0, 0x1, {.bgEffectSliderValue = 2, .segmentation = 1}},
    {"blur to replacement", 0x1, 0x2, {.bgEffectSliderValue = 3, .segmentation = 1}},
    {"replacement off keeps the effect", 0x2, 0x0, {.segmentation = 0}},
    {"blur level 3 alone runs segmentation disabled",
     0x0,
     0x30,
     {.bgBlurStrength = 99, .segmentation = 0}},
    {"blur level 2", 0x30, 0x20, {.bgBlurStrength = 30, .segmentation = 0}},
    {"blur level 1", 0x30, 0x10, {.bgBlurStrength = 1, .segmentation = 0}},
    {"blur level changed while blur is on sends it on again",
     0x1,
     0x31,
     {.bgBlurStrength = 99, .bgEffectSliderValue = 2, .segmentation = 1}},
    {"mode field 2 selects mode 1", 0x0, 0x8, {.bgModeSliderValue = 1, .segmentation = 0}},
    {"mode field 3 selects mode 2", 0x8, 0xC, {.bgModeSliderValue = 2, .segmentation = 0}},
    {"mode field 1 selects mode 2", 0x0, 0x4, {.bgModeSliderValue = 2, .segmentation = 0}},
    {"blur wins over replacement", 0x0, 0x3, {.bgEffectSliderValue = 2, .segmentation = 1}},
    {"blur bit set while replacement stays on",
     0x2,
     0x3,
     {.bgEffectSliderValue = 2, .segmentation = 1}},
    {"every segmentation field at once",
     0x0,
     0x39,
     {.bgModeSliderValue = 1, .bgBlurStrength = 99, .bgEffectSliderValue = 2, .segmentation = 1}},
    {"face beauty on, strength 0 to 2", 0x10000, 0x50000, {.faceBeautyLevel = 1, .faceBeauty = 1}},
    {"strength 3 with face beauty off", 0x0, 0x60000, {.faceBeautyLevel = 2, .faceBeauty = 0}},
    {"strength back to 0", 0x70000, 0x10000, {.faceBeautyLevel = 0, .faceBeauty = 1}},
    {"face beauty off, strength unchanged", 0x50000, 0x40000, {.faceBeauty = 0}},
    {"blur and auto framing on",
     0x0,
     0x101,
     {.bgEffectSliderValue = 2, .segmentation = 1, .autoframe = 1}},
    {"auto framing off alone", 0x101, 0x1, {.autoframe = 0}},
    {"every effect on",
     0x0,
     0x1010101,
     {.bgEffectSliderValue = 2,
      .segmentation = 1,
      .autoframe = 1,
      .faceBeauty = 1,
      .lightingNotice = true}},
    {"a bit of no meaning", 0x0, 0x80, {}},
    {"bits of no meaning in every gap", 0x0, 0xFEF8FEC0, {}},
    {"lighting adjustment", 0x0, 0x1000000, {.lightingNotice = true}},
    {"lighting adjustment off", 0x1000000, 0x0, {.lightingNotice = true}},
    {"no change", 0xFFFFFFFF, 0xFFFFFFFF, {}},
};

TEST(PlanSelectionChange, TouchesExactlyTheEffectsWhoseBitsChanged) {
  const config::EffectParameterSet parameters;
  for (const PlanCase& c : kPlanCases) {
    // The bits with a meaning are 0x3F, 0x100, 0x70000 and 0x1000000, together 0x0107013F. The row
    // with 0xFEF8FEC0 sets exactly the others and expects an empty plan. A row with equal words
    // expects nothing either, even with every bit set.
    EXPECT_EQ(PlanSelectionChange(c.oldSelection, c.newSelection, parameters), c.plan)
        << c.what << ": 0x" << std::hex << c.oldSelection << " -> 0x" << c.newSelection;
  }
}

TEST(PlanSelectionChange, TakesTheBlurStrengthsFromTheParameters) {
  config::EffectParameterSet parameters;
  // Values unlike the defaults 1, 30 and 99 show that the strengths are read from the parameters
  // and not from constants.
  parameters.bgBlurStrengthLevel1 = 11;
  parameters.bgBlurStrengthLevel2 = 22;
  parameters.bgBlurStrengthLevel3 = 33;
  // The level field is 0 here, not 1, and still selects the level 1 strength; the table's row for
  // 0x10 shows the same for field value 1.
  EXPECT_EQ(PlanSelectionChange(0x30, 0x0, parameters).bgBlurStrength, 11);
  EXPECT_EQ(PlanSelectionChange(0x0, 0x20, parameters).bgBlurStrength, 22);
  EXPECT_EQ(PlanSelectionChange(0x0, 0x30, parameters).bgBlurStrength, 33);
}

}  // namespace
}  // namespace engine
