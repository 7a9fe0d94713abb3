// The live state record's sequence counter in C++: the service's writer and a reader,
// over the record's memory as 32-bit words, each copied whole with an atomic access, as
// live_state.h describes. Header-only, for the service and for the programs that read.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "frames/live_state.h"

namespace live_state {

inline constexpr size_t kWords = sizeof(LumoraLiveState) / sizeof(uint32_t);
inline constexpr size_t kSequenceWord = offsetof(LumoraLiveState, sequence) / sizeof(uint32_t);
// How often a reader tries before it gives up on a record that stays mid-write.
inline constexpr int kReadAttempts = 100000;

// Writes `state` (all but its sequence) into the record at `words`, the sequence odd
// while it writes. For the record's one writer only.
inline void Write(uint32_t* words, const LumoraLiveState& state) {
  std::array<uint32_t, kWords> source;
  std::memcpy(source.data(), &state, sizeof state);
  std::atomic_ref<uint32_t> sequence(words[kSequenceWord]);
  const uint32_t before = sequence.load(std::memory_order_relaxed);
  sequence.store(before + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  for (size_t i = 0; i < kWords; ++i) {
    if (i != kSequenceWord) {
      std::atomic_ref<uint32_t>(words[i]).store(source[i], std::memory_order_relaxed);
    }
  }
  sequence.store(before + 2, std::memory_order_release);
}

// Copies a whole record from `words` into `copy`; false when every attempt found it
// being written. The record is only read (a reader's view may be read-only); the words
// are loaded through atomic references, which need them writable in type only.
inline bool Read(const uint32_t* words, LumoraLiveState& copy) {
  auto* shared = const_cast<uint32_t*>(words);
  std::atomic_ref<uint32_t> sequence(shared[kSequenceWord]);
  std::array<uint32_t, kWords> target;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const uint32_t before = sequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0) {
      std::this_thread::yield();
      continue;
    }
    for (size_t i = 0; i < kWords; ++i) {
      target[i] = std::atomic_ref<uint32_t>(shared[i]).load(std::memory_order_relaxed);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) == before) {
      std::memcpy(&copy, target.data(), sizeof copy);
      return true;
    }
  }
  return false;
}

}  // namespace live_state
