// Shared pieces of the tuning tests.
#include "tuning/tests/tuning_fixtures.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#ifdef _WIN32
#include "tuning/tests/win32/tuning_fixtures_on_disk.inc"
#else
#include "tuning/tests/native/tuning_fixtures_on_disk.inc"
#endif

namespace gearbox::testing {

// Gives the tuning tests fixed surroundings: a set date and time, a private working folder, an
// opened fake platform and a filled-in configuration. TemporaryWorkingFolder changes the working
// directory of the whole process and puts the previous one back when destroyed, so overlapping
// folders must end in reverse order of creation.
FixedClock::FixedClock() {
  // The fields count years from 1900 and months from 0: this is 3 February 2025, 07:05:09.
  local.tm_year = 2025 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 3;
  local.tm_hour = 7;
  local.tm_min = 5;
  local.tm_sec = 9;
}

TemporaryWorkingFolder::TemporaryWorkingFolder() : previous_(std::filesystem::current_path()) {
  static std::atomic<int> counter{0};
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  path_ = std::filesystem::temp_directory_path() /
          ("gearbox-tuning-" + std::string(test != nullptr ? test->name() : "test") + "-" +
           std::to_string(counter++));
  // The counter restarts at 0 in each process, so an earlier run may have left a folder of this
  // name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

TemporaryWorkingFolder::~TemporaryWorkingFolder() {
  std::error_code ignored;
  // Leaves the folder before removing it, because Windows refuses to delete a current directory.
  // The error_code overloads report failure without throwing from a destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryWorkingFolder::Read(const std::string& name) const {
  // Binary mode keeps any CR LF visible to the comparison.
  std::ifstream file(path_ / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

LoadedPlatform::LoadedPlatform() { EXPECT_EQ(session.Open(), 0u); }

TuningConfig KestrelConfig() {
  TuningConfig config;
  config.D3D_usage_up_threshold = 95;
  config.D3D_usage_down_threshold = 85;
  config.D3D_usage_CPU_bound_indicator = 70;
  config.pref_max_upper = 10000;
  config.pref_max_lower = 2350;
  config.up_step = 196;
  config.down_step = 196;
  config.kSleepTime = 100;
  config.process_name = "Spaceship.exe";
  config.Model = "kestrel";
  config.kWindowSize = 200.0;
  config.GPUTelemetryPeriod = 100;
  return config;
}

}  // namespace gearbox::testing
