// For the set-up tests: a fresh engine state with the fake SDK in place, the messages
// captured, a folder of the test's own as the current folder (where the set-ups look for
// KoWallpapers.png and landmarks_input.txt), and a frame record that a test may map.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/engine_state.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/setup/effect_setups.h"
#include "engine/setup/setup_thread.h"
#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"

namespace engine::testing {

using Strings = std::vector<std::string>;

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    Sdk.pKoRenderer.store(&sdk_);
    Sdk.hKoContext.store(FakeSdk::kContext);

    const std::string name =
        "lumora-setup-" +
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~SetupTest() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  static std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(LUMORA_WALLPAPER_FIXTURES) / name;
  }
  // Puts the test picture `name` in the current folder as KoWallpapers.png.
  static void UseWallpaper(const std::string& name) {
    std::filesystem::copy_file(Fixture(name), kWallpaperFileName,
                               std::filesystem::copy_options::overwrite_existing);
  }
  static std::vector<uint8_t> ExpectedBgra(const std::string& name) {
    const auto path = Fixture(name);
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file != nullptr) {
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
      std::fclose(file);
    }
    return bytes;
  }

  // A zeroed frame record, mapped as the channel maps it.
  DMFTSharedData& MapRecord() {
    record_ = std::make_unique<DMFTSharedData>();
    state_->Channel.pDMFTSharedData.store(record_.get());
    return *record_;
  }

  // One run of the set-up thread's procedure on the calling thread, with the launcher's
  // stop signal `setupStop_`.
  void RunSetup() {
    SetupRun run{*state_, setupStop_};
    Setup_KOSDK_Effect_ThreadFunction(&run);
  }

  // The messages written since the last call.
  Strings Messages() {
    Strings texts;
    for (const auto& entry : log_.Entries())
      texts.emplace_back(entry.second.begin(), entry.second.end());
    log_.Clear();
    return texts;
  }
  Strings Calls() { return std::exchange(sdk_.calls, {}); }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  FakeMediaClock clock_;
  RecordingFrameDumps dumps_;
  FakeSdk sdk_;
  const std::unique_ptr<EngineState> state_ =
      std::make_unique<EngineState>(EngineServices{clock_, dumps_});
  std::atomic<int32_t> setupStop_{0};
  // The state's words under the names the set-ups know them by.
  SdkObjects& Sdk = state_->Sdk;
  config::EffectParameterSet& EffectParameters = state_->EffectParameters;
  ConfiguredMemory& SdkConfiguredMemory = state_->SdkConfiguredMemory;
  std::atomic<uint32_t>& NewKoSDKEffectEnum = state_->NewKoSDKEffectEnum;
  std::atomic<uint32_t>& KoSDKEffectEnum = state_->KoSDKEffectEnum;
  std::atomic<int32_t>& isKoSDKSetupDone = state_->isKoSDKSetupDone;

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<DMFTSharedData> record_;
};

}  // namespace engine::testing
