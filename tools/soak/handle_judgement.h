// The soak's leak judgement: each run of the service is read twice in the same state (a
// QuietReading), once it has settled and at its end, and leaks when the second count
// exceeds the first by more than a slack. A run without both readings is not judged; a
// reading that failed is a failure of its own. OS-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace soak {

struct HandleReading {
  std::optional<int> count;
  std::string why;      // without a count: why there is none
  bool failed = false;  // the reading was tried and failed (not just left out)

  static HandleReading Of(int count) { return {count, "", false}; }
  static HandleReading NotTaken(std::string why) { return {std::nullopt, std::move(why), false}; }
  static HandleReading Failed(std::string why) { return {std::nullopt, std::move(why), true}; }
};

struct RunHandles {
  HandleReading settled = HandleReading::NotTaken("not settled");
  HandleReading end = HandleReading::NotTaken("not read");
};

struct HandleJudgement {
  uint64_t leaks = 0;
  uint64_t failedReadings = 0;
  // "61 -> 61, 61 -> 74 (LEAK), not settled -> 60", one item per run.
  std::string text;
};

HandleJudgement JudgeHandles(const std::vector<RunHandles>& runs, int slack);

}  // namespace soak
