// For the set-up tests: the fake SDK in place, the messages captured, the effects
// configuration at its start values, a folder of the test's own as the current folder
// (where the set-ups look for KoWallpapers.png and landmarks_input.txt), and a frame
// record that a test may map.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/config/effect_parameters.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/setup/effect_setups.h"
#include "engine/setup/setup_thread.h"
#include "os/media_clock.h"

namespace engine::testing {

using Strings = std::vector<std::string>;

// A clock that gives the readings a test sets, then keeps giving the last one.
class FakeClock final : public MediaClock {
 public:
  std::vector<int64_t> readings{0};
  int64_t Now() override {
    const int64_t now = readings.front();
    if (readings.size() > 1) readings.erase(readings.begin());
    return now;
  }
};

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    config::ResetEffectConfiguration();
    channel::ResetFrameState();
    isKoSDKSetupDone.store(0);
    SdkConfiguredMemory = {};
    Sdk.pKoRenderer.store(&sdk_);
    Sdk.hKoContext.store(FakeSdk::kContext);
    Sdk.KoStatus.store(0);
    UseMediaClock(&clock_);
    DiagnosticMode.store(1);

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
    DiagnosticMode.store(0);
    UseMediaClock(nullptr);
    channel::Channel.pDMFTSharedData.store(nullptr);
    Sdk.pKoRenderer.store(nullptr);
    Sdk.hKoContext.store(nullptr);
    SdkConfiguredMemory = {};
    channel::ResetFrameState();
    config::ResetEffectConfiguration();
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
    channel::Channel.pDMFTSharedData.store(record_.get());
    return *record_;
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
  FakeClock clock_;
  FakeSdk sdk_;

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::unique_ptr<DMFTSharedData> record_;
};

}  // namespace engine::testing
