// The DMFT's side of a stream, for tests.
#include "frames/testing/dmft_stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace frames::testing {

namespace {

constexpr uint32_t kAnswerBoundMs = 5000;
constexpr uint32_t kWaitSliceMs = 20;

// A flat frame: every luma byte `stamp`, every chroma byte 128 (NV12: the plane after
// the luma rows; YUY2: every odd byte). Filled and checked with the library's block
// operations, so the DMFT turns requests round as fast as a real one.
void FillFlat(uint8_t* frame, const channel::FrameGeometry& g, uint32_t bytes, uint8_t stamp) {
  if (g.mediaFormat != DMFT_FORMAT_YUY2) {
    const uint32_t luma = g.height * g.stride;
    std::memset(frame, stamp, luma);
    std::memset(frame + luma, 128, bytes - luma);
    return;
  }
  frame[0] = stamp;
  frame[1] = 128;
  for (uint32_t done = 2; done < bytes; done *= 2)
    std::memcpy(frame + done, frame, std::min(done, bytes - done));
}

// Whether `frame` is flat with some stamp: each byte equals the one a period further on.
bool IsFlat(const uint8_t* frame, const channel::FrameGeometry& g, uint32_t bytes) {
  if (frame[0] == 0) return false;
  if (g.mediaFormat == DMFT_FORMAT_YUY2)
    return frame[1] == 128 && std::memcmp(frame, frame + 2, bytes - 2) == 0;
  const uint32_t luma = g.height * g.stride;
  return std::memcmp(frame, frame + 1, luma - 1) == 0 && frame[luma] == 128 &&
         std::memcmp(frame + luma, frame + luma + 1, bytes - luma - 1) == 0;
}

}  // namespace

DmftStream::DmftStream(const channel::FrameGeometry& geometry)
    : geometry_(geometry),
      frameBytes_(static_cast<uint32_t>(channel::CheckFrameSize(geometry).frameBytes)),
      region_(kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES)),
      start_(kernel::Event::Open(DMFT_EVENT_START_PROCESS)),
      complete_(kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS)) {
  opened_ = region_ && start_ && complete_ && channel::CheckFrameSize(geometry).fits;
  if (!opened_) {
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
  uint8_t stamp = 1;
  while (!Stopping() && serverStatus.load() == 1) {
    if (!SendOne(stamp)) break;
    stamp = static_cast<uint8_t>(stamp % 127 + 1);
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

bool DmftStream::SendOne(uint8_t stamp) {
  auto* record = static_cast<DMFTSharedData*>(region_.data());
  record->dwWidth = geometry_.width;
  record->dwHeight = geometry_.height;
  record->dwStride = geometry_.stride;
  record->dwMediaFormat = geometry_.mediaFormat;
  record->dwCmd = CMD_PROCESS;
  FillFlat(record->frameData, geometry_, frameBytes_, stamp);
  start_.Set();

  bool answered = false;
  for (uint32_t waited = 0; waited < kAnswerBoundMs && !answered; waited += kWaitSliceMs) {
    answered = complete_.Wait(kWaitSliceMs) == kernel::WaitResult::Signaled;
    if (!answered && Stopping()) break;
  }
  if (!answered) {
    std::lock_guard lock(mutex_);
    ++counts_.unanswered;
    return false;
  }

  const bool whole = IsFlat(record->frameData, geometry_, frameBytes_);
  std::lock_guard lock(mutex_);
  ++counts_.answered;
  if (!whole) ++counts_.torn;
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
  if (thread_.joinable()) thread_.join();
}

DmftStream::Counts DmftStream::Result() {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace frames::testing
