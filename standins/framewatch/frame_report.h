// The frame report a game process publishes for FramewatchAPI.dll: the layout of the named
// shared region "Local\FramewatchStandin.Frames.<pid>", shared by the writer and the reader.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace framewatch_standin {

inline constexpr uint32_t kReportMagic = 0x52465746;  // "FWFR" in memory order
inline constexpr uint32_t kReportVersion = 1;
inline constexpr uint32_t kMaxSwapChains = 8;
inline constexpr uint64_t kRingEntries = 8192;
inline constexpr int64_t kMaxTicksPerSecond = 10'000'000'000;  // a clock of up to 10 GHz

// One present of one swap chain. Times are QueryPerformanceCounter ticks, so the writer and
// the reader share the clock.
struct FrameEntry {
  std::atomic<int64_t> endTicks;      // when the frame was presented
  std::atomic<int64_t> frameTicks;    // since the previous present of this swap chain
  std::atomic<int64_t> gpuBusyTicks;  // time the GPU spent on this frame
  std::atomic<uint32_t> swapChain;    // 0 to swapChainCount - 1
  uint32_t reserved;
};

// The writer sets everything else before it publishes `magic` (release); entry n of the
// ring lives in entries[n % kRingEntries] and `written` counts the entries ever written.
struct FrameReport {
  std::atomic<uint32_t> magic;
  std::atomic<uint32_t> version;
  std::atomic<uint32_t> swapChainCount;
  uint32_t reserved;
  std::atomic<int64_t> ticksPerSecond;
  std::atomic<uint64_t> written;
  FrameEntry entries[kRingEntries];
};

static_assert(std::atomic<int64_t>::is_always_lock_free &&
                  std::atomic<uint64_t>::is_always_lock_free &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the report is shared between processes: its words must be lock-free");
static_assert(sizeof(FrameEntry) == 32);
static_assert(sizeof(FrameReport) == 32 + 32 * kRingEntries);

inline std::string FrameReportName(uint32_t processId) {
  return "Local\\FramewatchStandin.Frames." + std::to_string(processId);
}

}  // namespace framewatch_standin
