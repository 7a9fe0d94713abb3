// What the frame path has done since the host came up, for the live state: each thread
// counts in a cache line of its own, as the only writer of its words, so a count is a
// plain load and store with no locked instruction, and no other thread's writes move the
// line away. The live state publisher reads them now and then.
#pragma once

#include <atomic>
#include <cstdint>

namespace frames {

// One more on a counter that only the calling thread writes.
inline void Bump(std::atomic<uint64_t>& counter) {
  counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Written by the frame worker (setups also by the service's start, before the worker runs).
struct alignas(64) WorkerCounters {
  std::atomic<uint64_t> requests{0};       // requests answered, of any command
  std::atomic<uint64_t> passedThrough{0};  // frames answered with their own input
  std::atomic<uint64_t> refused{0};        // frames refused by the size rule or their format
  std::atomic<uint64_t> setups{0};         // set-ups of a selection started
};

// Written by the processing thread.
struct alignas(64) ProcessingCounters {
  std::atomic<uint64_t> processed{0};    // frames the SDK turned into a result
  std::atomic<uint64_t> sdkFailures{0};  // frames the SDK was given and gave no result for
  std::atomic<int32_t> lastSdkError{0};  // the SDK's status at the last of them
};

struct PathCounters {
  WorkerCounters worker;
  ProcessingCounters processing;
};

}  // namespace frames
