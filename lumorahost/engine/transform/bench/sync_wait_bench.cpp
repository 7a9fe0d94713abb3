// The wait for a slow SDK natively (sync_wait_measure.h): the wait with the estimate
// beside today's poll, both with the system's short pause.
#include <cstdio>

#include "engine/transform/bench/sync_wait_measure.h"
#include "os/short_pause.h"

int main() {
  threads::SystemShortPause system;
  engine::bench::ReportWaits(stdout, system, nullptr, nullptr);
  return 0;
}
