// The leak judgement's rule and text.
#include "handle_judgement.h"

namespace soak {
namespace {

std::string Text(const HandleReading& reading) {
  if (reading.count) return std::to_string(*reading.count);
  return reading.why + (reading.failed ? " (FAILED)" : "");
}

}  // namespace

HandleJudgement JudgeHandles(const std::vector<RunHandles>& runs, int slack) {
  HandleJudgement judgement;
  for (const RunHandles& run : runs) {
    const bool leaked =
        run.settled.count && run.end.count && *run.end.count > *run.settled.count + slack;
    judgement.leaks += leaked ? 1 : 0;
    judgement.failedReadings += (run.settled.failed ? 1 : 0) + (run.end.failed ? 1 : 0);
    judgement.text += (judgement.text.empty() ? "" : ", ") + Text(run.settled) + " -> " +
                      Text(run.end) + (leaked ? " (LEAK)" : "");
  }
  return judgement;
}

}  // namespace soak
