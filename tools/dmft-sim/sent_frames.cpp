// The sending times of recent frames.
#include "sent_frames.h"

#include <algorithm>

namespace dmft_sim {

// Stopping at the first young frame relies on frames being added in order of time, oldest in
// front. A frame exactly maxAge_ old is kept.
void SentFrames::Forget(uint64_t nowMicroseconds) {
  while (!frames_.empty() && frames_.front().at + maxAge_ < nowMicroseconds) frames_.pop_front();
}

void SentFrames::Add(uint32_t sequence, uint64_t sentAtMicroseconds) {
  Forget(sentAtMicroseconds);
  frames_.push_back({sequence, sentAtMicroseconds});
}

bool SentFrames::Recent(uint32_t sequence, uint64_t nowMicroseconds) {
  Forget(nowMicroseconds);
  // The search runs from the newest frame back.
  return std::any_of(frames_.rbegin(), frames_.rend(),
                     [sequence](const Sent& sent) { return sent.sequence == sequence; });
}

}  // namespace dmft_sim
