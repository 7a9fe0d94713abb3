// The yardstick of the service's processor time while it streams: the copies a frame goes
// through in the service, without the waits, signals and polls around them. Each
// request's answer is copied into the record; a frame handed to the processing thread is
// copied into its input buffer; a processed frame taller than the SDK takes is scaled to
// the SDK's picture and the result back, either by the service's own scaler (the copies as
// the service makes them) or as plain copies of the same bytes (what the memory allows).
// The bench runs the counts of a stream of the service through it at the stream's pace
// and compares the service's processor time with its.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scaler/column_plan_cache.h"

namespace service::bench {

struct CopyCounts {
  uint64_t requests = 0;
  uint64_t handedOver = 0;
  uint64_t processed = 0;
};

enum class ScaledCopies { ByTheScaler, Plain };

class FrameCopies {
 public:
  // NV12 frames of width x height without padding.
  FrameCopies(int32_t width, int32_t height, const CopyCounts& counts, ScaledCopies scaled);

  // The DMFT's part of a request, which is not the service's: the frame written into the
  // record.
  void WriteRecord();
  // The copies of request `index` (0 to counts.requests - 1): its answer, and its share of
  // the hand-overs and of the processed frames, which are spread evenly over the requests.
  void Round(uint64_t index);
  // The bytes the rounds so far have written.
  uint64_t WrittenBytes() const { return written_; }

 private:
  // Whether request `index` carries one of `share` events spread over the requests.
  bool Carries(uint64_t index, uint64_t share) const;
  void Copy(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, size_t bytes);

  const int32_t width_, height_;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  bool scaledPath_ = false;
  size_t frameBytes_ = 0, pictureBytes_ = 0;
  const CopyCounts counts_;
  const ScaledCopies scaled_;
  scaler::ColumnPlanCache plans_;
  std::vector<uint8_t> camera_, record_, input_, picture_, result_;
  uint64_t written_ = 0;
};

// Runs `requests` rounds of `copies` at `fps`: the calling thread writes each request's
// frame into the record, as the DMFT does on its own core, and a thread of its own then
// makes the round's copies, as the worker and the processing thread do on theirs. That
// thread calls `onStart` before its first round (to name itself, say, so that its cost
// can be read apart) and `onEnd` after its last, while it still runs (to read its cost).
// Returns when that thread has ended.
void RunCopies(FrameCopies& copies, uint64_t requests, int fps,
               const std::function<void()>& onStart, const std::function<void()>& onEnd);

}  // namespace service::bench
