// FramewatchAPI.dll over a frame report that this test process publishes itself, so the
// figures are known: what the exports answer, their statuses, and the injected faults.
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "frame_report_region.h"
#include "frame_ring.h"
#include "framewatch_api.h"
#include "standin_faults.h"
#include "unique_handle.h"

namespace framewatch_standin {
namespace {

// Calls the exports on a report published under this process's own id, so the test is both the
// reporting process and the client. The usual path is Publish, Present to append frames with known
// times, fwStartStream, and then the data exports, whose figures follow from those times. The
// fixture initialises the library before each test and shuts it down afterwards, while its
// StandinFaults member resets faults and counts. Frames are stamped relative to the real clock, so
// rates are compared within a tolerance.
constexpr uint8_t kUntouched = 0xAB;

uint32_t Self() { return ::GetCurrentProcessId(); }

int64_t Now() {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Fills every byte with kUntouched, so a record the library did not write still shows 0xAB in a
// flag that the library sets to 0 or 1.
template <typename Record>
std::vector<Record> UntouchedRecords(size_t count) {
  std::vector<Record> records(count);
  std::memset(static_cast<void*>(records.data()), kUntouched, sizeof(Record) * count);
  return records;
}

// faults_ is constructed before SetUp runs, so fwInitialize meets no leftover fault. TearDown runs
// before the members are destroyed, so the library is shut down while the region still exists.
class FramewatchLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fwInitialize(), FW_STATUS_SUCCESS); }
  // The status is ignored because some tests have already shut the library down themselves.
  void TearDown() override { fwShutdown(); }

  FrameReport& Publish(uint32_t swapChains) {
    // The region's name depends only on the process id, so the old one is let go before another is
    // created.
    region_.reset();
    region_ = FrameReportRegion::Create(Self(), swapChains);
    EXPECT_TRUE(region_.has_value());
    return region_->report();
  }

  // `count` frames of `frameMs` on every swap chain, the newest `agoMs` before now.
  void Present(int count, double frameMs, double gpuMs, double agoMs = 0.0) {
    FrameReport& report = region_->report();
    // Milliseconds become ticks here: on a 10 MHz clock perMs is 10000, so a 10 ms frame is 100000
    // ticks.
    const double perMs = static_cast<double>(report.ticksPerSecond.load()) / 1000.0;
    const int64_t last = Now() - static_cast<int64_t>(agoMs * perMs);
    const auto frame = static_cast<int64_t>(frameMs * perMs);
    const auto busy = static_cast<int64_t>(gpuMs * perMs);
    // Counts down so that frames are appended oldest first: with a count of 3 they end at last - 2
    // * frame, last - frame and last.
    for (int i = count - 1; i >= 0; --i) {
      for (uint32_t chain = 0; chain < report.swapChainCount.load(); ++chain) {
        // Only chain 0 carries GPU time, so further chains add frames but no GPU work.
        AppendFrame(report, {last - i * frame, frame, chain == 0 ? busy : 0, chain});
      }
    }
  }

  StandinFaults faults_;
  std::optional<FrameReportRegion> region_;
};

TEST_F(FramewatchLibrary, FiguresFollowTheFramesTheProcessReports) {
  // The expected figures follow from the frame times: 1000 / 16 gives 62.5 fps, and 5 busy
  // milliseconds of 25 give 20 percent.
  struct Case {
    double frameMs, gpuMs, windowMs;
    double fps, utilization;
  } const cases[] = {
      {10.0, 7.0, 1000.0, 100.0, 70.0},
      {16.0, 16.0, 800.0, 62.5, 100.0},
      {25.0, 5.0, 500.0, 40.0, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameMs);
    Publish(1);
    // 200 frames span at least 2000 ms, more than the longest window here, so the frames fill each
    // window.
    Present(200, c.frameMs, c.gpuMs);
    ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
    FpsRecord fps{};
    GpuRecord gpu{};
    uint32_t count = 1;
    ASSERT_EQ(fwGetFramesPerSecondData(Self(), &fps, c.windowMs, &count), FW_STATUS_SUCCESS);
    ASSERT_EQ(fwGetGPUData(Self(), &gpu, c.windowMs), FW_STATUS_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_NEAR(fps.fps_avg, c.fps, 0.01 * c.fps);
    // All frames last equally long, so the low figure equals the average.
    EXPECT_NEAR(fps.fps_low, c.fps, 0.01 * c.fps);
    EXPECT_EQ(fps.fps_valid, 1);
    EXPECT_NEAR(gpu.gpu_utilization, c.utilization, 0.5);
    EXPECT_EQ(gpu.gpu_valid, 1);
    // Closed so that the next case can start its own stream; a second start for the same process
    // would be refused.
    ASSERT_EQ(fwStopStream(Self()), FW_STATUS_SUCCESS);
  }
}

TEST_F(FramewatchLibrary, TheOffsetMovesTheWindowIntoThePast) {
  Publish(1);
  Present(100, 10.0, 10.0, 1000.0);  // a second at 100 fps
  Present(50, 20.0, 10.0);           // then a second at 50 fps, up to now
  ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
  FpsRecord fps{};
  GpuRecord gpu{};
  uint32_t count = 1;
  // The last 500 ms lie wholly in the 50 fps second.
  ASSERT_EQ(fwGetFramesPerSecondData(Self(), &fps, 500.0, &count), FW_STATUS_SUCCESS);
  EXPECT_NEAR(fps.fps_avg, 50.0, 1.0);
  // The 500 ms window now reaches from about 1700 to 1200 ms ago, wholly inside the 100 fps
  // second, whose frames keep the GPU busy throughout.
  ASSERT_EQ(fwSetMetricsOffset(1200.0), FW_STATUS_SUCCESS);
  ASSERT_EQ(fwGetFramesPerSecondData(Self(), &fps, 500.0, &count), FW_STATUS_SUCCESS);
  ASSERT_EQ(fwGetGPUData(Self(), &gpu, 500.0), FW_STATUS_SUCCESS);
  EXPECT_NEAR(fps.fps_avg, 100.0, 2.0);
  EXPECT_NEAR(gpu.gpu_utilization, 100.0, 0.5);
}

TEST_F(FramewatchLibrary, NoDataWithoutAReportOrWithoutRecentFrames) {
  // The stream opens although no region exists yet, and the same stream finds the report published
  // further down.
  ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
  auto fps = UntouchedRecords<FpsRecord>(1);
  auto gpu = UntouchedRecords<GpuRecord>(1);
  uint32_t count = 1;
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 1000.0, &count), FW_STATUS_NO_DATA);
  EXPECT_EQ(count, 0u) << "no report: no swap chain known";
  EXPECT_EQ(fwGetGPUData(Self(), gpu.data(), 1000.0), FW_STATUS_NO_DATA);
  // Zero and not 0xAB: NO_DATA still writes the record.
  EXPECT_EQ(gpu[0].gpu_valid, 0);
  EXPECT_EQ(gpu[0].gpu_utilization, 0.0);

  Publish(1);
  count = 1;
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 1000.0, &count), FW_STATUS_NO_DATA);
  // The published header makes the chain known before it has any frame, so its record is written
  // with zeros.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(fps[0].fps_valid, 0);
  EXPECT_EQ(fps[0].fps_avg, 0.0);

  // These frames lie about 2500 to 2000 ms back: outside a 1000 ms window, inside one of 3000 ms.
  Present(50, 10.0, 5.0, 2000.0);  // ended two seconds ago
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 1000.0, &count), FW_STATUS_NO_DATA);
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 3000.0, &count), FW_STATUS_SUCCESS);
  EXPECT_EQ(fps[0].fps_valid, 1);
}

TEST_F(FramewatchLibrary, AnUnpublishedHeaderIsNoDataAForeignOneAnError) {
  // A region of the report's name that no report writer has filled.
  const win32_handles::UniqueKernelHandle mapping(
      ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FrameReport),
                           FrameReportName(Self()).c_str()));
  ASSERT_TRUE(mapping);
  const win32_handles::UniqueMappedView view(
      ::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(FrameReport)));
  ASSERT_TRUE(view);
  // `magic` is the first 32-bit word of FrameReport, so words[0] is that field.
  auto* words = static_cast<uint32_t*>(view.get());
  ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
  FpsRecord fps{};
  GpuRecord gpu{};
  uint32_t count = 1;
  // Windows hands out a new mapping of this kind filled with zeros, so the magic reads 0, as in a
  // region whose writer has not finished its header.
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), &fps, 500.0, &count), FW_STATUS_NO_DATA);
  EXPECT_EQ(count, 0u);

  words[0] = 0x12345678;  // someone else's magic
  // The NO_DATA answer set the count to 0; it is set back to 1 to show that the ERROR answers
  // leave it alone.
  count = 1;
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), &fps, 500.0, &count), FW_STATUS_ERROR);
  EXPECT_EQ(fwGetGPUData(Self(), &gpu, 500.0), FW_STATUS_ERROR);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_SUCCESS);
}

TEST_F(FramewatchLibrary, WritesAtMostTheCountOnEntryAndReturnsTheSwapChainCount) {
  Publish(3);
  Present(100, 10.0, 5.0);
  ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
  auto fps = UntouchedRecords<FpsRecord>(3);

  uint32_t count = 1;
  ASSERT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 500.0, &count), FW_STATUS_SUCCESS);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(fps[0].fps_valid, 1);
  // There was room for one record only, so the second keeps its fill.
  EXPECT_EQ(fps[1].fps_valid, kUntouched);

  // `count` still holds the 3 returned above, so this call has room for all the chains.
  ASSERT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 500.0, &count), FW_STATUS_SUCCESS);
  for (uint32_t chain = 0; chain < 3; ++chain) {
    EXPECT_EQ(fps[chain].swap_chain, chain);
    EXPECT_EQ(fps[chain].fps_valid, 1);
    EXPECT_NEAR(fps[chain].fps_avg, 100.0, 1.0);
  }
  count = 2;
  ASSERT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 500.0, &count), FW_STATUS_SUCCESS);
  EXPECT_EQ(faults_.Calls("fwGetFramesPerSecondData"), 3u);
  // The three calls came in with 1, 3 and 2: the latest is 2, the highest 3.
  EXPECT_EQ(faults_.Calls("fwGetFramesPerSecondData.CountOnEntry"), 2u);
  EXPECT_EQ(faults_.Calls("fwGetFramesPerSecondData.MaxCountOnEntry"), 3u);
}

TEST_F(FramewatchLibrary, ASwapChainOverrideChangesTheCountOfAnyProcess) {
  Publish(1);
  Present(100, 10.0, 5.0);
  ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
  faults_.SetSwapChainCount(3);
  auto fps = UntouchedRecords<FpsRecord>(3);
  uint32_t count = 3;
  ASSERT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 500.0, &count), FW_STATUS_SUCCESS);
  // The report has chain 0 only; chains 1 and 2 exist through the override, and their records are
  // written without valid figures.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(fps[0].fps_valid, 1);
  EXPECT_EQ(fps[2].fps_valid, 0) << "a swap chain that presents nothing";
}

TEST_F(FramewatchLibrary, RefusesBadArgumentsAndUnknownStreams) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FpsRecord fps{};
  GpuRecord gpu{};
  uint32_t count = 1;
  EXPECT_EQ(fwStartStream(0), FW_STATUS_INVALID_PID);
  EXPECT_EQ(fwStartStream(0x7FFFFFFC), FW_STATUS_INVALID_PID);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_INVALID_SESSION);
  // The arguments are sound, so the answer concerns the missing stream.
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), &fps, 100.0, &count), FW_STATUS_INVALID_SESSION);
  EXPECT_EQ(fwGetGPUData(Self(), &gpu, 100.0), FW_STATUS_INVALID_SESSION);

  // With a stream open but no report, a sound data call would answer NO_DATA, so the ERROR results
  // below come from the arguments.
  ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
  EXPECT_EQ(fwStartStream(Self()), FW_STATUS_SESSION_ALREADY_EXISTS);
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), nullptr, 100.0, &count), FW_STATUS_ERROR);
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), &fps, 100.0, nullptr), FW_STATUS_ERROR);
  EXPECT_EQ(fwGetGPUData(Self(), nullptr, 100.0), FW_STATUS_ERROR);
  for (const double window : {0.0, -5.0, nan, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(fwGetFramesPerSecondData(Self(), &fps, window, &count), FW_STATUS_ERROR) << window;
    EXPECT_EQ(fwGetGPUData(Self(), &gpu, window), FW_STATUS_ERROR) << window;
  }
  EXPECT_EQ(count, 1u) << "a refused call changes nothing";
  // Both ends of the accepted range, 1 to 1000, are tried from outside and from inside.
  EXPECT_EQ(fwSetGPUTelemetryPeriod(0), FW_STATUS_ERROR);
  EXPECT_EQ(fwSetGPUTelemetryPeriod(1001), FW_STATUS_ERROR);
  EXPECT_EQ(fwSetGPUTelemetryPeriod(1), FW_STATUS_SUCCESS);
  EXPECT_EQ(fwSetGPUTelemetryPeriod(1000), FW_STATUS_SUCCESS);
  // Each call overwrites the recorded period, so the last of the four is left.
  EXPECT_EQ(faults_.Calls("fwSetGPUTelemetryPeriod.PeriodMs"), 1000u);
  EXPECT_EQ(fwSetMetricsOffset(-1.0), FW_STATUS_ERROR);
  EXPECT_EQ(fwSetMetricsOffset(nan), FW_STATUS_ERROR);
  EXPECT_EQ(fwGetCpuName(nullptr, nullptr), FW_STATUS_ERROR);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_SUCCESS);
}

TEST_F(FramewatchLibrary, EveryOperationButInitializeNeedsAnInitializedLibrary) {
  // SetUp has already initialised the library, so it is shut down first. The arguments below are
  // sound, which leaves the missing initialisation as the reason for each refusal.
  ASSERT_EQ(fwShutdown(), FW_STATUS_SUCCESS);
  FpsRecord fps{};
  GpuRecord gpu{};
  uint32_t count = 1;
  uint32_t size = 0;
  EXPECT_EQ(fwSetGPUTelemetryPeriod(100), FW_STATUS_SERVICE_NOT_INITIALIZED);
  EXPECT_EQ(fwStartStream(Self()), FW_STATUS_SERVICE_NOT_INITIALIZED);
  EXPECT_EQ(fwGetCpuName(nullptr, &size), FW_STATUS_SERVICE_NOT_INITIALIZED);
  EXPECT_EQ(fwSetMetricsOffset(0.0), FW_STATUS_SERVICE_NOT_INITIALIZED);
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), &fps, 100.0, &count),
            FW_STATUS_SERVICE_NOT_INITIALIZED);
  EXPECT_EQ(fwGetGPUData(Self(), &gpu, 100.0), FW_STATUS_SERVICE_NOT_INITIALIZED);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_SERVICE_NOT_INITIALIZED);
  EXPECT_EQ(fwShutdown(), FW_STATUS_SERVICE_NOT_INITIALIZED);
}

TEST_F(FramewatchLibrary, CpuNameSizeQueryThenName) {
  uint32_t size = 0;
  ASSERT_EQ(fwGetCpuName(nullptr, &size), FW_STATUS_SUCCESS);
  // A size of 1 would be the terminator alone, so this asks for a name that is not empty.
  ASSERT_GT(size, 1u);
  std::vector<char> name(size, 'x');
  uint32_t small = size - 1;
  EXPECT_EQ(fwGetCpuName(name.data(), &small), FW_STATUS_ERROR);
  // The failed call still writes back the size it needs.
  EXPECT_EQ(small, size);
  EXPECT_EQ(name[0], 'x') << "a short buffer is left alone";
  ASSERT_EQ(fwGetCpuName(name.data(), &size), FW_STATUS_SUCCESS);
  // strlen leaves out the terminator that `size` counts.
  EXPECT_EQ(std::strlen(name.data()) + 1, size);
}

TEST_F(FramewatchLibrary, AnInjectedStatusIsReturnedAndNothingElseHappens) {
  Publish(1);
  Present(100, 10.0, 5.0);
  ASSERT_EQ(fwStartStream(Self()), FW_STATUS_SUCCESS);
  auto fps = UntouchedRecords<FpsRecord>(1);
  auto gpu = UntouchedRecords<GpuRecord>(1);
  // Values that a working call would change: the report has one swap chain, and a size query never
  // gives 0.
  uint32_t count = 5;
  uint32_t size = 0;
  faults_.SetStatus("fwGetFramesPerSecondData", FW_STATUS_NO_DATA);
  faults_.SetStatus("fwGetGPUData", FW_STATUS_PROCESS_NOT_EXIST);
  // 12, 4 and 10 are not among the codes in fw_records.h, which shows that an injected number is
  // passed through as it is.
  faults_.SetStatus("fwGetCpuName", 12);
  faults_.SetStatus("fwSetGPUTelemetryPeriod", 4);
  faults_.SetStatus("fwSetMetricsOffset", 10);
  EXPECT_EQ(fwGetFramesPerSecondData(Self(), fps.data(), 500.0, &count), FW_STATUS_NO_DATA);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(fps[0].fps_valid, kUntouched);
  EXPECT_EQ(fwGetGPUData(Self(), gpu.data(), 500.0), FW_STATUS_PROCESS_NOT_EXIST);
  EXPECT_EQ(gpu[0].gpu_valid, kUntouched);
  EXPECT_EQ(fwGetCpuName(nullptr, &size), 12u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(fwSetGPUTelemetryPeriod(100), 4u);
  EXPECT_EQ(fwSetMetricsOffset(0.0), 10u);

  faults_.SetStatus("fwStopStream", FW_STATUS_INVALID_SESSION);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_INVALID_SESSION);
  // A status of 0 means no fault, so the next stop reaches the stream.
  faults_.SetStatus("fwStopStream", 0);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_SUCCESS) << "the injected status kept the stream open";

  faults_.SetStatus("fwStartStream", FW_STATUS_INVALID_PID);
  EXPECT_EQ(fwStartStream(Self()), FW_STATUS_INVALID_PID);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_INVALID_SESSION) << "no stream was opened";
  // The start at the top and the refused one both count.
  EXPECT_EQ(faults_.Calls("fwStartStream"), 2u);

  faults_.SetStatus("fwShutdown", FW_STATUS_ERROR);
  EXPECT_EQ(fwShutdown(), FW_STATUS_ERROR);
  // fwStopStream checks `initialized` before it looks for a stream, so this status tells an
  // initialised library from one that is shut down.
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_INVALID_SESSION) << "still initialised";
  faults_.SetStatus("fwShutdown", 0);
  ASSERT_EQ(fwShutdown(), FW_STATUS_SUCCESS);

  // The library is shut down here, so if fwInitialize went on despite the fault, the stop below
  // would answer INVALID_SESSION.
  faults_.SetStatus("fwInitialize", 8);
  EXPECT_EQ(fwInitialize(), 8u);
  EXPECT_EQ(fwStopStream(Self()), FW_STATUS_SERVICE_NOT_INITIALIZED) << "not initialised";
}

}  // namespace
}  // namespace framewatch_standin
