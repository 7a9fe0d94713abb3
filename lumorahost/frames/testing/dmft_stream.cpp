// The DMFT's side of a stream, for tests.
#include "frames/testing/dmft_stream.h"

#include <atomic>
#include <chrono>

#include "frames/testing/banded_frames.h"

namespace frames::testing {

namespace {

// Plays the DMFT's side of the channel: a thread sends numbered banded frames through the shared
// record, one request at a time, and judges each answer where it lies. The run ends at a stop, a
// server status other than 1, an unanswered request or the last number. Counts and end flag change
// under the mutex, and the condition variable wakes whoever awaits answers.
constexpr uint32_t kAnswerBoundMs = 5000;
constexpr uint32_t kWaitSliceMs = 20;

}  // namespace

DmftStream::DmftStream(const channel::FrameGeometry& geometry)
    : geometry_(geometry),
      region_(kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES)),
      start_(kernel::Event::Open(DMFT_EVENT_START_PROCESS)),
      complete_(kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS)) {
  opened_ = region_ && start_ && complete_ && channel::CheckFrameSize(geometry).fits;
  if (!opened_) {
    // No thread will run, so AwaitAnswers must not sit out its bound.
    ended_ = true;
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

DmftStream::~DmftStream() { Stop(); }

bool DmftStream::Stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void DmftStream::Run() {
  auto* record = static_cast<DMFTSharedData*>(region_.data());
  const std::atomic_ref<uint32_t> serverStatus(record->dwServerStatus);
  for (uint32_t sequence = 1; sequence <= kMaxBandedSequence; ++sequence) {
    if (Stopping() || serverStatus.load() != 1 || !SendOne(sequence)) break;
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

bool DmftStream::SendOne(uint32_t sequence) {
  auto* record = static_cast<DMFTSharedData*>(region_.data());
  record->dwWidth = geometry_.width;
  record->dwHeight = geometry_.height;
  record->dwStride = geometry_.stride;
  record->dwMediaFormat = geometry_.mediaFormat;
  record->dwCmd = CMD_PROCESS;
  FillBanded(record->frameData, geometry_, sequence);
  // Signalled last: the request must be complete in the record before the other side wakes.
  start_.Set();

  bool answered = false;
  // Waits in slices, 250 at most, so a stop is noticed after about 20 ms.
  for (uint32_t waited = 0; waited < kAnswerBoundMs && !answered; waited += kWaitSliceMs) {
    answered = complete_.Wait(kWaitSliceMs) == kernel::WaitResult::Signaled;
    if (!answered && Stopping()) break;
  }
  if (!answered) {
    std::lock_guard lock(mutex_);
    // Also counts a request whose wait a stop broke off.
    ++counts_.unanswered;
    return false;
  }

  const BandedVerdict verdict = JudgeBanded(record->frameData, geometry_, sequence);
  const bool earlier = verdict.kind == BandedVerdict::Kind::Earlier;
  // Earlier frames may repeat but not step back: after 7, another 7 is whole, while 6 counts as
  // torn.
  const bool whole =
      verdict.kind == BandedVerdict::Kind::Own || (earlier && verdict.sequence >= newestEarlier_);
  if (earlier) newestEarlier_ = verdict.sequence;
  std::lock_guard lock(mutex_);
  ++counts_.answered;
  if (!whole) ++counts_.torn;
  if (whole && earlier && verdict.changed) ++counts_.processed;
  changed_.notify_all();
  return true;
}

bool DmftStream::AwaitAnswers(uint64_t count, uint32_t boundMs) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(boundMs),
                    [&] { return ended_ || counts_.answered >= count; });
  return counts_.answered >= count;
}

void DmftStream::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Joined with the mutex released, since Run takes it to finish.
  if (thread_.joinable()) thread_.join();
}

DmftStream::Counts DmftStream::Result() {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace frames::testing
