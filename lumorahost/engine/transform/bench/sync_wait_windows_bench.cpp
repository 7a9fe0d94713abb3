// The wait for a slow SDK as the Windows build waits, run under Wine by the bench script
// (sync_wait_measure.h): the wait with the estimate and the system's short pause, beside
// today's poll with the same pause and today's poll with Sleep(1) between polls, which on
// Windows lasts until the timer's next tick.
#include <windows.h>

#include <cstdio>

#include "engine/transform/bench/sync_wait_measure.h"
#include "os/short_pause.h"

namespace {

class TickSleep final : public threads::ShortPause {
 public:
  void For(std::chrono::microseconds) override { ::Sleep(1); }
};

}  // namespace

int main() {
  threads::SystemShortPause system;
  TickSleep tick;
  std::printf("the short pause %s a high-resolution timer\n",
              system.HighResolution() ? "waits on" : "has no (the processor is given up instead)");
  engine::bench::ReportWaits(stdout, system, &tick, "; with Sleep(1) between polls by");
  return 0;
}
