// FramewatchAPI.dll stand-in: the nine exports over the frame reports of target processes,
// with the faults and call counts that tests set and read in the registry.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "framewatch_api.h"
#include "injected_exception.h"
#include "win32/cpu_name.h"
#include "win32/process_streams.h"
#include "win32/standin_registry.h"
#include "window_figures.h"

namespace framewatch_standin {
namespace {

// Answers the exports from one process-wide Library. Apart from recording an argument, an export
// first runs Injected, before the mutex is taken, so a fault can end the call without touching
// library state. It then locks, checks `initialized` where it needs it, and works on the open
// streams. The two data exports share TakeSnapshot, which copies a stream's ring and picks the
// window; they reduce that copy to figures in a local record and copy it out to the caller. The
// offset kept here shifts the window of both.
struct Library {
  std::mutex mutex;
  bool initialized = false;
  double metricsOffsetMs = 0.0;
  ProcessStreams streams;
};

// The static is built on the first call, and C++ makes that initialisation thread-safe, so the
// mutex exists before any export can lock it.
Library& State() {
  static Library library;
  return library;
}

// Counts the call, then applies what a test injected for the operation: raises the
// exception named by Faults\<operation>Throws, or returns the status Faults\<operation>
// (0: carry on). An unknown exception kind is refused with FW_STATUS_ERROR.
Status Injected(const std::string& operation) {
  // Counted before any fault applies, so a call that raises or is refused still shows in the
  // counts.
  registry::CountCall(operation);
  const std::string kind = registry::FaultText(operation + "Throws");
  // A throw goes before a status: with both set for an operation, the status is not read.
  if (!kind.empty()) {
    std::string message = registry::FaultText("ThrowMessage");
    if (message.empty()) message = "injected " + kind + " from " + operation;
    RaiseInjected(kind, message);
    return FW_STATUS_ERROR;
  }
  return registry::FaultValue(operation);
}

// Infinity would pass the comparison alone, so isfinite is what refuses it; NaN fails both tests.
bool IsWindow(double windowMs) { return std::isfinite(windowMs) && windowMs > 0.0; }

// Reads the clock that the report's times are taken from, so its value can be compared with
// endTicks directly.
int64_t Now() {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// What one data call works from. `window` is set only when `status` is SUCCESS; with NO_DATA,
// `swapChains` can still hold the count of a valid report that has no frame in the window.
struct Snapshot {
  Status status = FW_STATUS_SUCCESS;
  uint32_t swapChains = 0;
  int64_t ticksPerSecond = 1;
  RingCopy ring;
  std::optional<TickWindow> window;
};

// Leaves `swapChains` at 0, so a NO_DATA made here gives the caller a count of 0 and no records.
Snapshot Failed(Status status) {
  Snapshot snapshot;
  snapshot.status = status;
  return snapshot;
}

// The stream's frames over the window: INVALID_SESSION without a stream, PROCESS_NOT_EXIST
// once the process has ended, NO_DATA without a published report or without a frame in the
// window, ERROR for a region that is not a report. Caller holds the library's lock.
Snapshot TakeSnapshot(Library& library, uint32_t processId, double windowMs) {
  ProcessStreams::Stream* stream = library.streams.Find(processId);
  if (stream == nullptr) return Failed(FW_STATUS_INVALID_SESSION);
  // Tested before the report is looked at, so an ended process gets this answer even if its last
  // frames would still fall in the window.
  if (stream->ProcessEnded()) return Failed(FW_STATUS_PROCESS_NOT_EXIST);
  const FrameReport* report = stream->Report();
  // A writer that has created its region but not yet filled the header publishes no magic.
  if (report == nullptr || report->magic.load(std::memory_order_acquire) == 0)
    return Failed(FW_STATUS_NO_DATA);
  // A magic of 0 was answered above, so this refuses a foreign magic, another version or header
  // values out of range.
  if (!IsValidReport(*report)) return Failed(FW_STATUS_ERROR);

  Snapshot snapshot;
  snapshot.swapChains = report->swapChainCount.load(std::memory_order_relaxed);
  // Changes the count but not the frames: 3 forced on a one-chain report adds chains 1 and 2 with
  // nothing presented. 0 means no override, and a value above kMaxSwapChains is cut to it.
  if (const uint32_t forced = registry::FaultValue("SwapChainCount"); forced != 0) {
    snapshot.swapChains = std::min(forced, kMaxSwapChains);
  }
  snapshot.ticksPerSecond = report->ticksPerSecond.load(std::memory_order_relaxed);
  snapshot.ring = CopyRing(*report);
  snapshot.window =
      WindowOf(snapshot.ring, Now(), windowMs, library.metricsOffsetMs, snapshot.ticksPerSecond);
  if (!snapshot.window) snapshot.status = FW_STATUS_NO_DATA;
  return snapshot;
}

// Keeps the caller's in-out count as it came in, both the latest and the highest, because the
// export later overwrites it.
void RecordCountOnEntry(uint32_t count) {
  registry::SetCallValue("fwGetFramesPerSecondData.CountOnEntry", count);
  if (count > registry::CallValue("fwGetFramesPerSecondData.MaxCountOnEntry")) {
    registry::SetCallValue("fwGetFramesPerSecondData.MaxCountOnEntry", count);
  }
}

}  // namespace
}  // namespace framewatch_standin

using namespace framewatch_standin;

// May be called again while initialised: it succeeds and leaves the open streams and the offset as
// they are.
extern "C" FW_STATUS fwInitialize() {
  if (const Status injected = Injected("fwInitialize"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  library.initialized = true;
  return FW_STATUS_SUCCESS;
}

// The period is recorded ahead of the fault check, so a test can read the argument even of a call
// that a fault ended.
extern "C" FW_STATUS fwSetGPUTelemetryPeriod(uint32_t periodMs) {
  registry::SetCallValue("fwSetGPUTelemetryPeriod.PeriodMs", periodMs);
  if (const Status injected = Injected("fwSetGPUTelemetryPeriod"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  // The figures come from the frames the process reports, so the period is only checked.
  return periodMs >= 1 && periodMs <= 1000 ? FW_STATUS_SUCCESS : FW_STATUS_ERROR;
}

extern "C" FW_STATUS fwStartStream(uint32_t processId) {
  registry::SetCallValue("fwStartStream.ProcessId", processId);
  if (const Status injected = Injected("fwStartStream"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  return library.streams.Start(processId);
}

// A null buffer asks for the size, and a second call with that much room gets the name. The size
// counts the terminating null, so a 10-character name needs 11.
extern "C" FW_STATUS fwGetCpuName(char* buffer, uint32_t* size) {
  if (const Status injected = Injected("fwGetCpuName"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  if (size == nullptr) return FW_STATUS_ERROR;
  const std::string name = CpuName();
  const auto needed = static_cast<uint32_t>(name.size() + 1);
  if (buffer == nullptr) {
    *size = needed;
    return FW_STATUS_SUCCESS;
  }
  // Compared before the caller's capacity is replaced by the needed size, which is handed back on
  // failure too.
  const bool fits = *size >= needed;
  *size = needed;
  if (!fits) return FW_STATUS_ERROR;
  std::memcpy(buffer, name.c_str(), needed);
  return FW_STATUS_SUCCESS;
}

extern "C" FW_STATUS fwSetMetricsOffset(double offset) {
  if (const Status injected = Injected("fwSetMetricsOffset"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  if (!std::isfinite(offset) || offset < 0.0) return FW_STATUS_ERROR;
  // Stays in force for later data calls until it is set again or fwShutdown returns it to 0.
  library.metricsOffsetMs = offset;
  return FW_STATUS_SUCCESS;
}

// On entry *swapChainCount is the room in fpsRecords, on return the number of swap chains, which
// can be larger than the number written: room for 1 with 3 chains fills one record and returns 3.
extern "C" FW_STATUS fwGetFramesPerSecondData(uint32_t processId, void* fpsRecords, double windowMs,
                                              uint32_t* swapChainCount) {
  if (swapChainCount != nullptr) RecordCountOnEntry(*swapChainCount);
  if (const Status injected = Injected("fwGetFramesPerSecondData"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  if (fpsRecords == nullptr || swapChainCount == nullptr || !IsWindow(windowMs))
    return FW_STATUS_ERROR;

  const Snapshot snapshot = TakeSnapshot(library, processId, windowMs);
  // NO_DATA carries on, so the caller still gets the count and a zeroed record for each chain it
  // has room for.
  if (snapshot.status != FW_STATUS_SUCCESS && snapshot.status != FW_STATUS_NO_DATA)
    return snapshot.status;
  auto* records = static_cast<FpsRecord*>(fpsRecords);
  const uint32_t written = std::min(*swapChainCount, snapshot.swapChains);
  for (uint32_t chain = 0; chain < written; ++chain) {
    // Zeroed first, so the reserved bytes, and the figures when there is no window, go out as 0.
    FpsRecord record{};
    record.swap_chain = chain;
    if (snapshot.window) {
      const FrameRateFigures figures =
          FrameRateOver(snapshot.ring.frames, chain, *snapshot.window, snapshot.ticksPerSecond);
      record.frame_count = figures.frames;
      record.fps_avg = figures.fpsAvg;
      record.fps_low = figures.fpsLow;
      record.fps_valid = figures.valid ? 1 : 0;
    }
    std::memcpy(&records[chain], &record, sizeof record);
  }
  *swapChainCount = snapshot.swapChains;
  return snapshot.status;
}

// One record covers all swap chains, so the whole frame list is passed on without a chain. On
// NO_DATA the record is still written, with gpu_valid 0.
extern "C" FW_STATUS fwGetGPUData(uint32_t processId, void* gpuRecord, double windowMs) {
  if (const Status injected = Injected("fwGetGPUData"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  if (gpuRecord == nullptr || !IsWindow(windowMs)) return FW_STATUS_ERROR;

  const Snapshot snapshot = TakeSnapshot(library, processId, windowMs);
  if (snapshot.status != FW_STATUS_SUCCESS && snapshot.status != FW_STATUS_NO_DATA)
    return snapshot.status;
  GpuRecord record{};
  if (snapshot.window) {
    const GpuFigures figures = GpuUtilizationOver(snapshot.ring.frames, *snapshot.window);
    record.gpu_utilization = figures.utilization;
    record.frame_count = figures.frames;
    record.gpu_valid = figures.valid ? 1 : 0;
  }
  std::memcpy(gpuRecord, &record, sizeof record);
  return snapshot.status;
}

extern "C" FW_STATUS fwStopStream(uint32_t processId) {
  if (const Status injected = Injected("fwStopStream"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  return library.streams.Stop(processId);
}

// Drops the streams and the offset too, so the next fwInitialize starts from the defaults. An
// injected status returns earlier and leaves all of it in place.
extern "C" FW_STATUS fwShutdown() {
  if (const Status injected = Injected("fwShutdown"); injected != 0) return injected;
  Library& library = State();
  std::lock_guard lock(library.mutex);
  if (!library.initialized) return FW_STATUS_SERVICE_NOT_INITIALIZED;
  library.streams.Clear();
  library.initialized = false;
  library.metricsOffsetMs = 0.0;
  return FW_STATUS_SUCCESS;
}
