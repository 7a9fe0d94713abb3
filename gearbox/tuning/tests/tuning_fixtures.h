// Shared pieces of the tuning tests: a fixed clock, a temporary working folder, and a
// platform with its library loaded.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "power/tests/fake_framework.h"
#include "tuning/tuning_clock.h"
#include "tuning/tuning_config.h"

namespace gearbox::testing {

class FixedClock final : public TuningClock {
 public:
  uint32_t ticks = 5000;
  std::tm local{};
  bool localAvailable = true;

  FixedClock();
  uint32_t TickCount() override { return ticks; }
  bool LocalTime(std::tm& out) override {
    out = local;
    return localAvailable;
  }
};

// A fresh empty folder as the working directory for the test's life.
class TemporaryWorkingFolder {
 public:
  TemporaryWorkingFolder();
  ~TemporaryWorkingFolder();
  TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
  TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The text of a file in the folder.
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The fake platform with its session open: handle 42.
struct LoadedPlatform : FakeFramework {
  LoadedPlatform();
};

// `text` as a text-mode file holds it: each "\n" as CR LF on Windows.
std::string OnDisk(const std::string& text);

// A kestrel entry: PrefMax 2350 to 10000 in steps of 196.
TuningConfig KestrelConfig();

}  // namespace gearbox::testing
