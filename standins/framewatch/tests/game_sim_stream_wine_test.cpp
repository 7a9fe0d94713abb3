// FramewatchAPI.dll watching a real game-sim process: its figures follow the PrefMax the
// platform stand-in holds, its swap chains are counted, and its end is noticed.
#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "child_process.h"
#include "framewatch_api.h"
#include "registry_store.h"
#include "running_program.h"
#include "standin_faults.h"

namespace framewatch_standin {
namespace {

// Each test launches game-sim.exe as a real child process, starts a stream on its process id and
// polls the API about every 100 ms until the figures fit a condition or time runs out. The
// assertions then run on the last sample taken, so a timeout shows up as a failed expectation. The
// fixture empties the registry store before and after each test, so a PrefMax set by one test does
// not reach the next.
constexpr double kWindowMs = 500.0;

struct Figures {
  FW_STATUS status = FW_STATUS_ERROR;
  FpsRecord fps{};
  GpuRecord gpu{};
  // Starts at 1 so that the 3 expected by the swap chain test can only come from the call.
  uint32_t swapChains = 1;
};

Figures Query(uint32_t processId) {
  Figures figures;
  std::vector<FpsRecord> records(8);
  figures.status =
      fwGetFramesPerSecondData(processId, records.data(), kWindowMs, &figures.swapChains);
  const FW_STATUS gpu = fwGetGPUData(processId, &figures.gpu, kWindowMs);
  // The GPU status replaces only a success, so a failure of the frame rate call is not hidden by a
  // GPU call that works.
  if (figures.status == FW_STATUS_SUCCESS) figures.status = gpu;
  figures.fps = records[0];
  return figures;
}

// Queries every 100 ms until `done` holds for valid figures, for up to `timeoutMs`.
template <typename Done>
Figures QueryUntil(uint32_t processId, Done done, DWORD timeoutMs = 20000) {
  // The unsigned difference from this start stays right when the tick count wraps: from 0xFFFFFF00
  // to 0x00000100 it gives 512 ms.
  const DWORD start = ::GetTickCount();
  Figures figures;
  do {
    figures = Query(processId);
    if (figures.status == FW_STATUS_SUCCESS && figures.fps.fps_valid && figures.gpu.gpu_valid &&
        done(figures)) {
      break;
    }
    ::Sleep(100);
  } while (::GetTickCount() - start < timeoutMs);
  // After a timeout these are the last figures read, whether or not the condition held, so callers
  // have to check them again.
  return figures;
}

class GameSimStream : public ::testing::Test {
 protected:
  void SetUp() override {
    nexa_standin::RegistryStore::Reset();
    ASSERT_EQ(fwInitialize(), FW_STATUS_SUCCESS);
  }
  void TearDown() override {
    fwShutdown();
    nexa_standin::RegistryStore::Reset();
  }
  static std::string GameSim(const std::string& options) {
    return wine_testing::ProgramFolder() + "game-sim.exe " + options;
  }

  StandinFaults faults_;
};

TEST_F(GameSimStream, UtilisationFallsWhenPrefMaxMakesTheCpuTheBottleneck) {
  wine_testing::RunningProgram game(GameSim("--gpu-ms 12 --cpu-ms 6 --seconds 120"));
  ASSERT_TRUE(game.started());
  ASSERT_EQ(fwStartStream(game.processId()), FW_STATUS_SUCCESS);

  // PrefMax 10000: GPU bound, 12 ms frames, the GPU always busy.
  const Figures full =
      QueryUntil(game.processId(), [](const Figures& f) { return f.gpu.gpu_utilization >= 95.0; });
  ASSERT_EQ(full.status, FW_STATUS_SUCCESS);
  EXPECT_GE(full.gpu.gpu_utilization, 95.0);
  EXPECT_GT(full.fps.fps_avg, 20.0);
  // 1000 / 12 is 83.3 fps, so the limit of 90 leaves a little room for timing noise.
  EXPECT_LT(full.fps.fps_avg, 90.0) << "never faster than 1000 / 12";
  EXPECT_GT(full.fps.fps_low, 0.0);
  EXPECT_LE(full.fps.fps_low, full.fps.fps_avg * 1.05);

  // PrefMax 3000: the CPU needs 20 ms, the GPU is busy 12 of them. The figures are
  // averages over a window, so they settle once the window holds slow frames only.
  nexa_standin::RegistryStore().SetValue("PrefMax", 3000);
  // The CPU time grows from 6 ms to 6 * 10000 / 3000 = 20 ms, and 12 / 20 gives 60% utilisation.
  // The rate must also be below 55, because the window may still hold fast frames from before the
  // change.
  const Figures slow = QueryUntil(game.processId(), [](const Figures& f) {
    return f.gpu.gpu_utilization > 55.0 && f.gpu.gpu_utilization < 65.0 && f.fps.fps_avg < 55.0;
  });
  ASSERT_EQ(slow.status, FW_STATUS_SUCCESS);
  EXPECT_NEAR(slow.gpu.gpu_utilization, 60.0, 5.0);
  EXPECT_LT(slow.fps.fps_avg, 55.0) << "never faster than 1000 / 20";

  // The object keeps its process handle after this, so Windows cannot give the id to another
  // process while the two queries below run.
  game.Terminate();
  FpsRecord fps{};
  GpuRecord gpu{};
  uint32_t count = 1;
  EXPECT_EQ(fwGetFramesPerSecondData(game.processId(), &fps, kWindowMs, &count),
            FW_STATUS_PROCESS_NOT_EXIST);
  EXPECT_EQ(fwGetGPUData(game.processId(), &gpu, kWindowMs), FW_STATUS_PROCESS_NOT_EXIST);
}

TEST_F(GameSimStream, CountsTheSwapChainsTheGameReports) {
  wine_testing::RunningProgram game(GameSim("--swap-chains 3 --seconds 60"));
  ASSERT_TRUE(game.started());
  ASSERT_EQ(fwStartStream(game.processId()), FW_STATUS_SUCCESS);
  // The condition accepts anything, so this returns the first sample whose frame rate and GPU
  // figures are both valid.
  const Figures figures = QueryUntil(game.processId(), [](const Figures&) { return true; });
  ASSERT_EQ(figures.status, FW_STATUS_SUCCESS);
  EXPECT_EQ(figures.swapChains, 3u);
}

TEST_F(GameSimStream, AGameThatEndsByItselfIsReportedGone) {
  wine_testing::RunningProgram game(GameSim("--seconds 1"));
  ASSERT_TRUE(game.started());
  ASSERT_EQ(fwStartStream(game.processId()), FW_STATUS_SUCCESS);
  ASSERT_TRUE(game.WaitForExit(30000));
  FpsRecord fps{};
  uint32_t count = 1;
  EXPECT_EQ(fwGetFramesPerSecondData(game.processId(), &fps, kWindowMs, &count),
            FW_STATUS_PROCESS_NOT_EXIST);
  // The stream outlives its process: it still blocks a second start until it is stopped.
  EXPECT_EQ(fwStartStream(game.processId()), FW_STATUS_SESSION_ALREADY_EXISTS);
  EXPECT_EQ(fwStopStream(game.processId()), FW_STATUS_SUCCESS);
}

}  // namespace
}  // namespace framewatch_standin
