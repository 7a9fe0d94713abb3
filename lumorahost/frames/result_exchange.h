// Finished results on their way from the processing thread to the frame worker. The
// worker copies the newest finished result into the DMFT's record while the processing
// thread may already be writing the next one; neither ever waits for the other, and the
// worker never sees a result that is still being written. Four buffers change hands:
// one the worker copies from, one waiting as the newest, one the processing thread
// writes, and a spare that takes the place of a buffer the SDK still holds after a sync
// that ran out. Only the index of the waiting one is shared, as one atomic word.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "channel/frame_size.h"

namespace frames {

// What a buffer holds: a whole result of one frame geometry, or nothing usable.
struct ResultTag {
  bool valid = false;
  channel::FrameGeometry geometry{};
  uint32_t frameSize = 0;
  uint32_t sdkGeneration = 0;  // of the SDK that made it (SdkHealth::Generation)
};

struct ResultSlot {
  ResultTag tag;
  alignas(64) std::array<uint8_t, channel::kMaxFrameBytes> bytes;
};

class ResultExchange {
 public:
  ResultExchange();
  ResultExchange(const ResultExchange&) = delete;
  ResultExchange& operator=(const ResultExchange&) = delete;

  // Processing thread. The buffer the next result is written into.
  uint8_t* WriteBuffer() { return slots_[write_].bytes.data(); }
  // The write buffer, tagged, becomes the newest result; an invalid tag withdraws the
  // newest result (the worker then answers with the request's own input).
  void Publish(const ResultTag& tag);
  // The SDK keeps the write buffer (its sync ran out): writing goes on in the spare. At
  // most one buffer is lent at a time; false when one already is.
  bool LendWriteBuffer();
  // The SDK has let the lent buffer go: it is the spare again.
  void ReturnLentBuffer();
  bool HasLentBuffer() const { return lent_; }

  // Worker. The newest result published so far (the same one again when nothing newer
  // came); the worker may read it until its next call.
  const ResultSlot& Newest();

  // Every buffer back to holding nothing usable (no thread may be using the exchange).
  void Reset();

 private:
  static constexpr uint32_t kFresh = 4;  // beside the index of the waiting buffer

  // The shared word and each thread's own indices have a cache line each: the worker's
  // reads of its index never wait for a line the processing thread has just written.
  std::array<ResultSlot, 4> slots_;
  alignas(64) std::atomic<uint32_t> waiting_{1};
  alignas(64) uint32_t read_ = 0;   // the worker's
  alignas(64) uint32_t write_ = 2;  // the processing thread's, with the spare
  uint32_t spare_ = 3;
  bool lent_ = false;
};

}  // namespace frames
