// For tests: a DMFT on a thread of its own, as a camera pipeline drives the service. It
// opens the channel's region and events by name, sends frames of one geometry back to
// back while the service reads ready, each marked with its number in every band of rows
// (banded_frames.h), and judges every answer: the request's own frame, or the whole frame
// of an earlier request no older than the one answered before, or torn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "channel/dmft_channel.h"
#include "channel/frame_size.h"
#include "os/event.h"
#include "os/shared_region.h"

namespace frames::testing {

class DmftStream {
 public:
  struct Counts {
    uint64_t answered = 0;
    uint64_t torn = 0;        // answers that were neither, or went back to an older frame
    uint64_t processed = 0;   // answers with an earlier request's frame the effects changed
    uint64_t unanswered = 0;  // a request still waiting when the stream ended (at most 1)
  };

  // Opens the channel and starts sending; Opened() says whether the channel was there.
  explicit DmftStream(const channel::FrameGeometry& geometry);
  // Stop.
  ~DmftStream();
  DmftStream(const DmftStream&) = delete;
  DmftStream& operator=(const DmftStream&) = delete;

  bool Opened() const { return opened_; }
  // Waits until `count` requests have been answered; false when the stream ended first or
  // they did not come within `boundMs`.
  bool AwaitAnswers(uint64_t count, uint32_t boundMs = 10000);
  // Ends the stream: it sends nothing more and gives up a request still waiting. It ends
  // by itself once the service reads not ready (dwServerStatus 0) or an answer has not
  // come within 5 s, or when it has sent kMaxBandedSequence requests.
  void Stop();
  Counts Result();

 private:
  void Run();
  // Sends one request; false when its answer did not come.
  bool SendOne(uint32_t sequence);
  bool Stopping();

  const channel::FrameGeometry geometry_;
  kernel::SharedRegion region_;
  kernel::Event start_;
  kernel::Event complete_;
  bool opened_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  Counts counts_;
  uint32_t newestEarlier_ = 0;  // the newest earlier request an answer has carried
  bool ended_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace frames::testing
