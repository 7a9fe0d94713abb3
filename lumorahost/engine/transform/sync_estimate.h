// The SDK's time per frame for one geometry and configuration, from the frames it last
// finished: the transform's wait for a frame sleeps for most of it before its first poll,
// instead of keeping a core busy polling while the GPU works.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

// What the SDK's time depends on: the picture it is given and its configuration.
struct SyncKey {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  int32_t format = 0;
  uint32_t configChanges = 0;  // SdkObjects::configChanges when the frame was submitted
  bool operator==(const SyncKey&) const = default;
};

class SyncEstimate {
 public:
  // How long a frame of `key` may be left alone after its submission before the first
  // poll: the shortest of the last kFrames that finished, less a margin (a twentieth of
  // it, at least kLeastMarginUs) and less the timer's lateness (the largest of the last
  // kFrames sleeps'); 0 (poll from the start) while no frame of `key` has finished. A
  // frame given no sleep because the timer's lateness is as long as what it would sleep
  // counts as a sleep that was on time, so that a late spell of the timer ages out and
  // the sleep is tried again.
  uint64_t SleepUs(const SyncKey& key);
  // The sleep before a first poll ended `us` later than it was asked to (a timer that
  // keeps a coarser time than it is given, a processor slow to come back from idle).
  void SleptLate(uint64_t us);
  // A frame of `key` finished `us` after its submission. A frame of another key starts
  // the estimate again.
  void Record(const SyncKey& key, uint64_t us);
  // A frame of `key` was found finished at the first poll after its sleep, `us` after
  // its submission: the SDK was quicker than that by a time nobody saw, or the sleep ran
  // late. The first such frame in a row counts `us` as its time (an upper bound of it).
  // Recorded every time, though, a sleep's own time would hold the next sleeps near it
  // when the SDK has become much quicker, shortened only by the margin a frame: after
  // each such frame the sleep is a quarter of the one before, until a frame is found
  // running and its time is measured (Record). (The timer's own lateness no longer
  // looks like a quicker SDK: SleptLate takes it off the sleeps.)
  void FoundFinished(const SyncKey& key, uint64_t us);

  static constexpr size_t kFrames = 8;
  // Beyond this many quarterings the sleep is nothing anyway.
  static constexpr uint32_t kMostQuarterings = 16;
  // A measured time may end up to a poll's pause (100 us) and that pause's overshoot
  // after the SDK's end, and a sleep of milliseconds ends later than a short pause (the
  // processor has gone deeper idle: 300 us and more was seen here); below this margin the
  // first poll after the sleep would often find a steady SDK's frame finished, late.
  static constexpr uint64_t kLeastMarginUs = 400;

 private:
  SyncKey key_{};
  std::array<uint64_t, kFrames> times_{};
  size_t count_ = 0;
  size_t next_ = 0;
  uint32_t finishedInARow_ = 0;             // frames found finished at their first poll
  std::array<uint64_t, kFrames> lateUs_{};  // the timer's, whatever the key
  size_t nextLate_ = 0;
  void Store(uint64_t us);
};

}  // namespace engine
