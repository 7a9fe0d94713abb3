// The start of a session's sampling thread when memory runs out there: nothing runs on that
// thread outside SamplingThread's own guard, so the first allocation the thread makes (here
// made to fail) is reported by that guard and the session tears down, instead of the host
// being ended by std::terminate. A program of its own, since it replaces operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "tuning/tests/fake_session_services.h"
#include "tuning/tests/tuning_fixtures.h"
#include "tuning/tuning_session.h"

namespace {

// Set on a thread: the next allocation there fails, and only that one.
thread_local bool failNextAllocation = false;

}  // namespace

void* operator new(std::size_t size) {
  if (failNextAllocation) {
    failNextAllocation = false;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace gearbox {
namespace {

using testing::CapturedConsole;
using testing::FakeFramework;
using testing::FakeSample;
using testing::FakeSessionServices;
using testing::TemporaryWorkingFolder;

// Runs the body on a new thread whose first allocation fails.
class FailingFirstAllocationRunner final : public ThreadRunner {
 public:
  bool RunThread(const std::function<void()>& body) override {
    std::thread sampling([&body] {
      failNextAllocation = true;
      body();
      failNextAllocation = false;
    });
    sampling.join();
    return true;
  }
};

TEST(SamplingStart, TheThreadsFirstAllocationFailingIsReportedAndTornDown) {
  TemporaryWorkingFolder folder;
  std::ofstream(folder.path() / "pnp_conf.json") << R"([
    {"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85,
     "D3D_usage_CPU_bound_indicator": 70, "kSleepTime": 100, "process_name": "Spaceship.exe",
     "kWindowSize": 200.0, "GPUTelemetryPeriod": 100, "Model": "kestrel"}])";
  FakeFramework platform;
  platform.library.prefMax = 6000;
  FakeSessionServices system;
  system.metrics.samples = {FakeSample{}};
  system.metrics.sharedLog = &platform.library.calls;
  FailingFirstAllocationRunner runner;
  const SessionServices services{system.timer, system.console, system.processes, system.ctrlHandler,
                                 runner,       system.metrics, system.endSession};
  CapturedConsole console;
  // A CSV switch longer than a string holds in place: a copy of it would allocate.
  const std::string csvSwitch = "0, and no log: longer than fifteen characters";
  EXPECT_EQ(RunTuningSession("Spaceship.exe", csvSwitch, services, platform.session), 0);
  const std::string out = console.Out();
  EXPECT_NE(out.find("SamplingThread: a standard exception was caught, with message "
                     "'std::bad_alloc'\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(platform.library.prefMax, 10000u);
  EXPECT_EQ(platform.library.calls.back(), "fwShutdown");
}

}  // namespace
}  // namespace gearbox
