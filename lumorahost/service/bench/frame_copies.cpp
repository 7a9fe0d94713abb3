// The copies of a stream's frames.
#include "service/bench/frame_copies.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/scaler/nv12_scaler.h"
#include "engine/transform/processing_size.h"

namespace service::bench {

namespace {

// Integer arithmetic in size_t, widened before the product: a full-size luma plane plus half as
// much chroma, so 1920x1080 gives 3110400 bytes.
size_t Nv12Bytes(int32_t width, int32_t height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}

}  // namespace

FrameCopies::FrameCopies(int32_t width, int32_t height, const CopyCounts& counts,
                         ScaledCopies scaled)
    : width_(width), height_(height), counts_(counts), scaled_(scaled) {
  const engine::ProcessingSize size = engine::NV12ProcessingSize(width, height);
  pictureWidth_ = size.width;
  pictureHeight_ = size.height;
  scaledPath_ = size.scaled;
  frameBytes_ = Nv12Bytes(width, height);
  pictureBytes_ = Nv12Bytes(size.width, size.height);
  camera_.assign(frameBytes_, 20);
  record_.assign(frameBytes_, 40);
  input_.assign(frameBytes_, 60);
  // A plain copy writes the result's bytes from the picture's buffer.
  picture_.assign(std::max(frameBytes_, pictureBytes_), 80);
  result_.assign(frameBytes_, 100);
}

// Compares the running total of events after this request with the total before it, both rounded
// down. With 30 requests and a share of 10, index 2 carries one (3*10/30 = 1 against 0), while 0
// and 1 do not. A request carries at most one event, so a share above the request count is cut to
// it; the max keeps zero requests from dividing by zero.
bool FrameCopies::Carries(uint64_t index, uint64_t share) const {
  const uint64_t requests = std::max<uint64_t>(counts_.requests, 1);
  return (index + 1) * share / requests > index * share / requests;
}

void FrameCopies::Copy(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, size_t bytes) {
  std::memcpy(to.data(), from.data(), bytes);
  written_ += bytes;
}

void FrameCopies::WriteRecord() { std::memcpy(record_.data(), camera_.data(), frameBytes_); }

void FrameCopies::Round(uint64_t index) {
  if (Carries(index, counts_.handedOver)) Copy(input_, record_, frameBytes_);
  if (Carries(index, counts_.processed) && scaledPath_) {
    if (scaled_ == ScaledCopies::Plain) {
      Copy(picture_, input_, pictureBytes_);
      Copy(result_, picture_, frameBytes_);
    } else {
      ScaleNV12Frame(plans_, input_.data(), picture_.data(), width_, height_, pictureWidth_,
                     pictureHeight_);
      FillScaledRemainder(picture_.data(), pictureWidth_, pictureHeight_);
      ScaleNV12Frame(plans_, picture_.data(), result_.data(), pictureWidth_, pictureHeight_, width_,
                     height_);
      FillScaledRemainder(result_.data(), width_, height_);
      // The scaler writes past Copy, so its bytes are added here, the same sum the plain branch
      // counts.
      written_ += pictureBytes_ + frameBytes_;
    }
  }
  // Runs for every request: one without a processed frame answers with the result left by an
  // earlier round.
  Copy(record_, result_, frameBytes_);
}

void RunCopies(FrameCopies& copies, uint64_t requests, int fps,
               const std::function<void()>& onStart, const std::function<void()>& onEnd) {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t written = 0, done = 0;
  std::thread copier([&] {
    onStart();
    std::unique_lock lock(mutex);
    while (done < requests) {
      // The two counters hand the record back and forth: a round starts only once its frame is
      // written, and the next frame waits until done has caught up. That lets Round touch the
      // buffers with the mutex released.
      changed.wait(lock, [&] { return written > done; });
      lock.unlock();
      copies.Round(done);
      lock.lock();
      ++done;
      changed.notify_all();
    }
    lock.unlock();
    onEnd();
  });
  const auto interval = std::chrono::microseconds(1000000 / std::max(fps, 1));
  auto next = std::chrono::steady_clock::now();
  // The schedule advances by fixed steps (33333 us at 30 fps), so a late round does not shift the
  // later ones.
  for (uint64_t i = 0; i < requests; ++i, next += interval) {
    std::this_thread::sleep_until(next);
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done == i; });  // the DMFT waits for its answer
    copies.WriteRecord();
    ++written;
    changed.notify_all();
  }
  copier.join();
}

}  // namespace service::bench
