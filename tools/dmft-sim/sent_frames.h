// When the frames of the current connection were sent, as far back as a processed answer
// may come from: a result older than the bound is stale, however often the service
// repeats it.
#pragma once

#include <cstdint>
#include <deque>

namespace dmft_sim {

class SentFrames {
 public:
  explicit SentFrames(uint64_t maxAgeMicroseconds) : maxAge_(maxAgeMicroseconds) {}

  void Clear() { frames_.clear(); }
  void Add(uint32_t sequence, uint64_t sentAtMicroseconds);
  // Whether the frame of `sequence`, sent earlier on this connection, was sent at most the
  // bound before `nowMicroseconds`.
  bool Recent(uint32_t sequence, uint64_t nowMicroseconds);

 private:
  // Forgets the frames sent longer than the bound before `now`.
  void Forget(uint64_t nowMicroseconds);

  struct Sent {
    uint32_t sequence;
    uint64_t at;
  };
  uint64_t maxAge_;
  std::deque<Sent> frames_;
};

}  // namespace dmft_sim
