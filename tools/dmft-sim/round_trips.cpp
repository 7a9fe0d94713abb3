// The run's tally.
#include "round_trips.h"

#include <algorithm>
#include <cstdio>

namespace dmft_sim {

void RunTally::AddAnswer(const Verdict& verdict) {
  ++frames_;
  switch (verdict.kind) {
    case AnswerKind::OwnInput:
      ++ownInput_;
      break;
    case AnswerKind::Processed:
      // Other kinds of answer leave last_ alone, so a result that comes back after a
      // passed-through frame still counts as repeated. Stamps A, A, B, A count as three processed
      // and one repeated.
      if (haveLast_ && verdict.stamp == last_) {
        ++repeated_;
      } else {
        ++processed_;
      }
      haveLast_ = true;
      last_ = verdict.stamp;
      break;
    case AnswerKind::Torn:
      ++torn_;
      break;
    case AnswerKind::Foreign:
      ++foreign_;
      break;
    case AnswerKind::Stale:
      ++stale_;
      break;
  }
}

double RunTally::Percentile(double share) const {
  if (roundTrips_.empty()) return 0;
  // nth_element reorders what it works on, so it gets a copy and the round trips stay in the order
  // they were added.
  std::vector<double> sorted = roundTrips_;
  // Ten round trips at share 0.5 give index 5, the sixth smallest. The minimum keeps a share of 1
  // on the last element instead of one past it.
  const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(share * sorted.size()));
  // Only the element at this index needs its sorted place, which costs less than a full sort.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
  return sorted[at];
}

double RunTally::Worst() const {
  return roundTrips_.empty() ? 0 : *std::max_element(roundTrips_.begin(), roundTrips_.end());
}

std::string RunTally::Summary() const {
  // snprintf cuts a longer text to fit and still ends it with a null.
  char text[400];
  std::snprintf(
      text, sizeof text,
      "%llu requests: %llu processed, %llu passed through, %llu repeated; stale %llu, "
      "torn %llu, foreign %llu, missing %llu, extra %llu; round trip median %.2f ms, "
      "p99 %.2f ms, p99.9 %.2f ms, worst %.2f ms",
      static_cast<unsigned long long>(Requests()), static_cast<unsigned long long>(processed_),
      static_cast<unsigned long long>(ownInput_), static_cast<unsigned long long>(repeated_),
      static_cast<unsigned long long>(stale_), static_cast<unsigned long long>(torn_),
      static_cast<unsigned long long>(foreign_), static_cast<unsigned long long>(missing_),
      static_cast<unsigned long long>(extra_), Percentile(0.5) / 1000, Percentile(0.99) / 1000,
      Percentile(0.999) / 1000, Worst() / 1000);
  return text;
}

}  // namespace dmft_sim
