// The service's declarations of the SDK against the SDK stand-in, whose declarations are
// written separately: the bring-up, a frame and the teardown go through the stand-in's
// checks of every record, and faults set from outside reach the service's messages. In
// the Windows build through KoExpVima.dll's import library, with the faults in the
// registry; natively through the stand-in's static library.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/bringup/sdk_bringup.h"
#include "engine/engine_state.h"
#include "engine/setup/effect_setups.h"
#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"
#include "koexp_standin_faults.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

class SdkStandin : public ::testing::Test {
 protected:
  ~SdkStandin() override { TeardownKoSDKSupport(Sdk); }
  Strings Messages() {
    Strings texts;
    for (const auto& text : log_.Texts()) texts.emplace_back(text.begin(), text.end());
    log_.Clear();
    return texts;
  }
  bool Said(const std::string& text) {
    const Strings messages = Messages();
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  koexp_standin::StandinFaults faults_;
  testing::FakeMediaClock clock_;
  testing::RecordingFrameDumps dumps_;
  const std::unique_ptr<EngineState> state_ =
      std::make_unique<EngineState>(EngineServices{clock_, dumps_});
  SdkObjects& Sdk = state_->Sdk;
};

TEST_F(SdkStandin, BringUpAFrameAndTeardownAgreeOnEveryRecord) {
  faults_.SetDevices({{1, "Discrete X"}, {0, std::string(128, 'I')}});
  ASSERT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_), 0);
  // The stand-in took the chosen record back in CreateDevice: type and name matched.
  EXPECT_EQ(faults_.Calls("CreateDevice"), 1u);
  EXPECT_EQ(faults_.Calls("CreateContext"), 1u);
  const Strings messages = Messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Index: 1, deviceInfo.name: " + std::string(128, 'I') + " is found!\n"),
            messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "iGPU is selected.\n"), messages.end());

  // A frame: the stand-in checks both image records and writes its result.
  std::snprintf(Sdk.CacheFolderPath, sizeof Sdk.CacheFolderPath, "C:\\cache\\kelpiehome");
  std::vector<uint8_t> input(640 * 480 * 3 / 2, 100), output(input.size(), 0);
  const TransformFrame frame{
      640,          480,          640,          static_cast<uint32_t>(input.size()),
      kKoImageNv12, input.data(), output.data()};
  EXPECT_EQ(state_->Transformer.TransformResize(frame), TransformResult::Processed);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Width"), 640u);
  EXPECT_EQ(faults_.Calls("ProcessingFrame.Height"), 480u);
  EXPECT_EQ(faults_.CallText("PrepareProcessing.Folder"), "C:\\cache\\kelpiehome");
  // No effect is configured: the stand-in writes the input picture as it is over the zeros.
  EXPECT_EQ(output, input);
  EXPECT_TRUE(Messages().empty());
  Sdk.CacheFolderPath[0] = '\0';

  EXPECT_EQ(TeardownKoSDKSupport(Sdk), 0);
  EXPECT_EQ(faults_.Calls("DestroyContext"), 1u);
  EXPECT_EQ(faults_.Calls("DestroyDevice"), 1u);
  EXPECT_EQ(faults_.Calls("DestroyRenderer"), 1u);
}

TEST_F(SdkStandin, EveryEffectsConfigurationIsTakenAsTheServiceSendsIt) {
  ASSERT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_), 0);
  Messages();
  Setup_KOSDK_Effect_LightingAdjustment(*state_);
  for (uint32_t enable : {1u, 0u}) {
    Setup_KOSDK_Effect_Segmentation(*state_, enable);
    Setup_KOSDK_Effect_Autoframe(*state_, enable);
    Setup_KOSDK_Effect_FaceBeauty(*state_, enable);
  }
  // Framing type 2 sends a scale of 0.
  state_->EffectParameters.autoframeSliderValue = 2;
  Setup_KOSDK_Effect_Autoframe(*state_, 1);
  EXPECT_EQ(faults_.Calls("SetConfig"), 8u);
  EXPECT_EQ(faults_.Calls("SetConfig.Refused"), 0u);
  for (const std::string& message : Messages()) {
    EXPECT_EQ(message.find("failed"), std::string::npos) << message;
  }
}

TEST_F(SdkStandin, FaultsSetFromOutsideReachTheService) {
  faults_.SetDevices({});
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_), 1);
  EXPECT_TRUE(Said("No available Norvane GPU devices found !\n"));

  faults_.SetDevices({{0, "I"}});
  faults_.SetStatus("CreateContext", -9);
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_), 1);
  EXPECT_TRUE(Said("SDK CreateContext failed!\n"));
  EXPECT_NE(Sdk.hKoDevice.load(), nullptr);
  faults_.SetStatus("CreateContext", 0);

  faults_.SetEndlessDevices(true);
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_), 0);
  EXPECT_TRUE(Said("Device enumeration stopped after 64 devices: the SDK's list does not end.\n"));
  faults_.SetEndlessDevices(false);

  faults_.SetStatus("DestroyContext", -2);
  EXPECT_EQ(TeardownKoSDKSupport(Sdk), -1);
  const Strings refused = Messages();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].rfind("DestroyContext] failed!KoExpVimaStatus = -2, GetLastError = ", 0),
            0u);
  faults_.SetStatus("DestroyContext", 0);
  EXPECT_EQ(TeardownKoSDKSupport(Sdk), 0);

  faults_.SetStatus("CreateRenderer", 1);
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_), 1);
  EXPECT_TRUE(Said("Create Ko SDK Vima Instance failed!\n"));
}

}  // namespace
}  // namespace engine
