// The four effect set-ups and the face beauty strength.
#include "engine/setup/effect_setups.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "diagnostics/log_message.h"
#include "engine/config/unique_file.h"
#include "engine/engine_state.h"
#include "engine/setup/selection_plan.h"
#include "engine/wallpaper/wallpaper_reader.h"
#include "os/last_error.h"

namespace engine {

namespace {

// Turns effect settings into SDK configurations: each set-up builds a payload from the state's
// EffectParameters, sends it through SendConfiguration and logs the answer. Memory that a payload
// points at is built on the heap and moves into SdkConfiguredMemory only once the SDK has accepted
// it, so a refused configuration leaves the earlier memory in place. CarryOutSelectionChange
// drives three of the set-ups from a plan, writing the parameters first because the set-ups read
// them back from the state. The set-ups take no lock; the set-up thread calls them while it holds
// the processing thread's idle token.
constexpr char kSegmentation[] = "Setup_KOSDK_Effect_Segmentation";
constexpr char kAutoframe[] = "Setup_KOSDK_Effect_Autoframe";
constexpr char kFaceBeauty[] = "Setup_KOSDK_Effect_FaceBeauty";
constexpr char kLighting[] = "Setup_KOSDK_Effect_LightingAdjustment";
constexpr char kStrength[] = "SetFaceBeautyStrength";

struct SdkAnswer {
  KoExpVimaStatus status;
  int32_t systemError;  // read right after the call
};

// Sends one configuration and keeps its status in KoStatus; nullopt, reported, when the
// bring-up left no interface or no context to send it to.
template <typename Payload>
std::optional<SdkAnswer> SendConfiguration(SdkObjects& Sdk, const char* setup, uint32_t type,
                                           const Payload& payload) {
  // Both handles are read once into locals, so the values checked for null are the values used in
  // the call.
  IKoExpVimaInterface* renderer = Sdk.pKoRenderer.load();
  const KoExpContext context = Sdk.hKoContext.load();
  if (renderer == nullptr || context == nullptr) {
    LogMessageA("%s, the SDK is not brought up: no configuration sent.\n", setup);
    return std::nullopt;
  }
  // The header describes the caller's payload, which therefore has to stay alive until SetConfig
  // returns.
  const KoExpVimaConfig header = ConfigHeader(type, payload);
  const KoExpVimaStatus status = renderer->SetConfig(context, &header);
  // The SDK's time per frame may change with it: the transform's estimate starts again.
  Sdk.configChanges.store(Sdk.configChanges.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
  // Read before any logging, since a later system call could replace the error code.
  const int32_t systemError = LastSystemError();
  Sdk.KoStatus.store(status);
  return SdkAnswer{status, systemError};
}

// Runs one set-up; an exception ends it with a message instead of leaving it.
template <typename Body>
void Guarded(const char* setup, Body&& body) noexcept {
  // A `return` inside the body ends only that set-up. When an exception unwinds it, the body's
  // locals are freed, including a picture or landmarks not yet handed to the state.
  try {
    body();
  } catch (...) {
    try {
      // Rethrows the exception in flight so that the inner handlers can tell its type and reach
      // what().
      throw;
    } catch (const std::exception& error) {
      LogMessageA("%s, stopped by an exception: %s\n", setup, error.what());
    } catch (...) {
      LogMessageA("%s, stopped by an exception of no standard kind.\n", setup);
    }
  }
}

// The picture for an enabling background-image configuration; null, reported, when
// KoWallpapers.png cannot be read.
std::unique_ptr<WallpaperConfiguration> LoadWallpaper() {
  std::optional<wallpaper::BgraImage> image = wallpaper::ReadWallpaperImage(kWallpaperFileName);
  if (!image) {
    LogMessageA("KoWallpapers.png image path is not correct!\n");
    return nullptr;
  }
  auto wallpaper = std::make_unique<WallpaperConfiguration>();
  wallpaper->image = std::move(*image);
  // Made from the image after its move into the heap object, so the record describes the image at
  // the place where it will stay.
  wallpaper->record = BackgroundImageRecord(wallpaper->image);
  return wallpaper;
}

}  // namespace

}  // namespace engine

void Setup_KOSDK_Effect_Segmentation(engine::EngineState& state, uint32_t isEnable) noexcept {
  engine::Guarded(engine::kSegmentation, [&state, isEnable] {
    // The reset also stands when nothing is sent, so a KoStatus of 0 alone does not prove that
    // SetConfig ran.
    state.Sdk.KoStatus.store(0);
    const config::EffectParameterSet& parameters = state.EffectParameters;
    std::unique_ptr<engine::WallpaperConfiguration> wallpaper;
    // isEnable has to be tested as well: going from selection 0x2 to 0 disables segmentation but
    // leaves bgEffectSliderValue at 3, and no picture is to be read then.
    if (isEnable != 0 && parameters.bgEffectSliderValue == 3) {
      wallpaper = engine::LoadWallpaper();
      // Leaves the SDK with its previous configuration and that configuration's picture still
      // owned by the state.
      if (!wallpaper) return;
    }
    const KoSegmentationPayload payload =
        engine::SegmentationPayload(isEnable, parameters, wallpaper ? &wallpaper->record : nullptr);
    const auto answer =
        engine::SendConfiguration(state.Sdk, engine::kSegmentation, kKoConfigSegmentation, payload);
    if (!answer) return;
    if (answer->status != kKoSuccess) {
      LogMessageA("Set segmentation config failed! KoStatus=%d, GetLastError=%d\n", answer->status,
                  answer->systemError);
      return;
    }
    // Accepted: the SDK reads this picture now, or none, and no longer the previous one.
    state.SdkConfiguredMemory.WallpaperImage = std::move(wallpaper);
    LogMessageA(
        "\tSegementation isEnable=%d, bgEffectSliderValue=%d, bgModeSliderValue=%d, "
        "bgBlurStrength=%d\n",
        static_cast<int>(isEnable), parameters.bgEffectSliderValue, parameters.bgModeSliderValue,
        parameters.bgBlurStrength);
  });
}

void Setup_KOSDK_Effect_Autoframe(engine::EngineState& state, uint32_t isEnable) noexcept {
  engine::Guarded(engine::kAutoframe, [&state, isEnable] {
    state.Sdk.KoStatus.store(0);
    const config::EffectParameterSet& parameters = state.EffectParameters;
    const KoAutoFramingPayload payload = engine::AutoframePayload(isEnable, parameters);
    const auto answer =
        engine::SendConfiguration(state.Sdk, engine::kAutoframe, kKoConfigAutoFraming, payload);
    if (!answer) return;
    if (answer->status != kKoSuccess) {
      LogMessageA("%s, SetConfig failed!KoStatus=%d\n", engine::kAutoframe, answer->status);
      return;
    }
    LogMessageA(
        "\tAutoFrame isEnable=%d, AutoFrameType(autoframeSliderValue)=%d, "
        "autoframeScalingSliderValue=%d, enable_rooms=%d\n",
        static_cast<int>(isEnable), parameters.autoframeSliderValue,
        parameters.autoframeScalingSliderValue, parameters.enable_rooms);
  });
}

void Setup_KOSDK_Effect_FaceBeauty(engine::EngineState& state, uint32_t isEnable) noexcept {
  engine::Guarded(engine::kFaceBeauty, [&state, isEnable] {
    state.Sdk.KoStatus.store(0);
    const config::EffectParameterSet& parameters = state.EffectParameters;
    auto configuration = std::make_unique<engine::FaceBeautyConfiguration>();
    {
      // The inner scope closes the file before the SDK call. A failed fopen gives null, for which
      // ReadLandmarks returns all-zero points, so the set-up goes on without the file.
      const config::UniqueFile file(std::fopen(engine::kLandmarkFileName, "r"));
      configuration->points = engine::ReadLandmarks(file.get());
    }
    // The entries are given the address of the points inside the heap object, so points and
    // entries have to be kept together.
    configuration->parameters =
        engine::FaceBeautyEntries(isEnable, parameters, configuration->points.data());
    KoFaceBeautyPayload payload{};
    payload.parameters = configuration->parameters.data();
    // A size in bytes, not a number of entries.
    payload.parametersSize = sizeof configuration->parameters;

    const auto answer =
        engine::SendConfiguration(state.Sdk, engine::kFaceBeauty, kKoConfigFaceBeauty, payload);
    if (!answer) return;
    if (answer->status != kKoSuccess) {
      LogMessageA("  Set FDFB config failed! KoStatus=%d\n", answer->status);
    } else {
      // On refusal the new object is freed at the end of the body, and the one from the last
      // accepted configuration stays.
      state.SdkConfiguredMemory.faceBeauty = std::move(configuration);
    }
    LogMessageA("\tFaceBeauty isEnable=%d, fdfbMaxFaceCountValue=%d\n", static_cast<int>(isEnable),
                parameters.fdfbMaxFaceCountValue);
  });
}

void Setup_KOSDK_Effect_LightingAdjustment(engine::EngineState& state) noexcept {
  engine::Guarded(engine::kLighting, [&state] {
    state.Sdk.KoStatus.store(0);
    const config::EffectParameterSet& parameters = state.EffectParameters;
    const KoLightingAdjustmentPayload payload = engine::LightingPayload(parameters);
    const auto answer = engine::SendConfiguration(state.Sdk, engine::kLighting,
                                                  kKoConfigLightingAdjustment, payload);
    if (!answer) return;
    if (answer->status != kKoSuccess) LogMessageA("Set lighting adjustment config failed!\n");
    // Logged after a refusal too; the enable value is a literal 0 because this set-up takes no
    // switch.
    LogMessageA(
        "\tLightingAdjustment isEnable=%d, lalevelSliderValue=%d, laAutoModeSliderValue=%d\n", 0,
        parameters.lalevelSliderValue, parameters.laAutoModeSliderValue);
  });
}

void SetFaceBeautyStrength(engine::EngineState& state, int32_t level) noexcept {
  // Checked before the cast below, which would turn -1 into a huge index.
  if (level < 0 || level > 2) {
    LogMessageA("%s, level %d is not a face beauty strength.\n", engine::kStrength, level);
    return;
  }
  LogMessageA("%s, going to set face beauty strength %d.\n", engine::kStrength, level);
  // Only the parameters change here; the SDK sees the new strength at the next face beauty set-up.
  state.EffectParameters.FaceBeautyCurrentSet =
      state.EffectParameters.FaceBeautyLevelSets[static_cast<size_t>(level)];
}

void CarryOutSelectionChange(engine::EngineState& state, uint32_t oldSelection,
                             uint32_t newSelection) noexcept {
  // Example: from 0 to 0x50000, bit 16 enables face beauty and bits 17-18 hold 2, so
  // faceBeautyLevel is 1 and faceBeauty is 1.
  const engine::SelectionPlan plan =
      engine::PlanSelectionChange(oldSelection, newSelection, state.EffectParameters);
  config::EffectParameterSet& parameters = state.EffectParameters;
  if (plan.bgModeSliderValue) parameters.bgModeSliderValue = *plan.bgModeSliderValue;
  if (plan.bgBlurStrength) parameters.bgBlurStrength = *plan.bgBlurStrength;
  if (plan.bgEffectSliderValue) parameters.bgEffectSliderValue = *plan.bgEffectSliderValue;
  // The tests ask whether a value is present, not whether it is nonzero: a planned 0 still runs
  // the set-up, to disable the effect. A set-up that fails does not stop those after it.
  if (plan.segmentation) Setup_KOSDK_Effect_Segmentation(state, *plan.segmentation);
  if (plan.autoframe) Setup_KOSDK_Effect_Autoframe(state, *plan.autoframe);
  // Comes before the face beauty set-up, which would otherwise send the previous strength.
  if (plan.faceBeautyLevel) SetFaceBeautyStrength(state, *plan.faceBeautyLevel);
  if (plan.faceBeauty) Setup_KOSDK_Effect_FaceBeauty(state, *plan.faceBeauty);
  if (plan.lightingNotice) {
    LogMessageA("%s, LightingAdjustment feature is not added. Not supposed to see this.\n",
                "Setup_KOSDK_Effect_ThreadFunction");
  }
}
