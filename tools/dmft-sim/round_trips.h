// What dmft-sim counts over a run: the answers of each kind, completions missing or extra,
// and the round trips' median, 99th percentile and worst.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame_stamp.h"

namespace dmft_sim {

class RunTally {
 public:
  // One request's round trip in microseconds (answered requests only).
  void AddRoundTrip(double microseconds) { roundTrips_.push_back(microseconds); }
  // A frame's answer; a processed frame with the same stamp as the last processed answer
  // counts as repeated.
  void AddAnswer(const Verdict& verdict);
  void AddCommandAnswered() { ++commands_; }
  void AddMissing() { ++missing_; }
  void AddExtra() { ++extra_; }
  void AddRestart() { ++restarts_; }

  uint64_t Requests() const { return frames_ + commands_ + missing_; }
  uint64_t Processed() const { return processed_; }
  uint64_t PassedThrough() const { return ownInput_; }
  uint64_t Repeated() const { return repeated_; }
  uint64_t Torn() const { return torn_; }
  uint64_t Foreign() const { return foreign_; }
  uint64_t Missing() const { return missing_; }
  uint64_t Extra() const { return extra_; }
  uint64_t Stale() const { return stale_; }
  uint64_t Restarts() const { return restarts_; }
  // Answers that break the hand-shake: torn, foreign, missing, extra or stale.
  uint64_t Failures() const { return torn_ + foreign_ + missing_ + extra_ + stale_; }

  // Percentile `share` (0 to 1) of the round trips in microseconds; 0 without any.
  double Percentile(double share) const;
  double Worst() const;

  // "N requests: P processed, T passed through, R repeated; stale S, torn X, foreign Y,
  // missing M, extra E; round trip median A ms, p99 B ms, p99.9 C ms, worst D ms"
  std::string Summary() const;

 private:
  std::vector<double> roundTrips_;
  uint64_t frames_ = 0, commands_ = 0, processed_ = 0, ownInput_ = 0, repeated_ = 0;
  uint64_t torn_ = 0, foreign_ = 0, missing_ = 0, extra_ = 0, stale_ = 0, restarts_ = 0;
  bool haveLast_ = false;
  Stamp last_;
};

}  // namespace dmft_sim
