// For tests: another process that holds a named region open, as a DMFT does that keeps
// its handles. region_holder REGION READY_EVENT opens the region, sets the event (which
// the test created) and holds on until it is ended.
#include <windows.h>

#include <cstdio>

#include "os/event.h"
#include "os/shared_region.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: region_holder REGION READY_EVENT\n");
    return 2;
  }
  const kernel::SharedRegion region = kernel::SharedRegion::Open(argv[1], 1);
  const kernel::Event ready = kernel::Event::Open(argv[2]);
  if (!region || !ready) {
    std::fprintf(stderr, "region_holder: cannot open %s (%u) or %s (%u)\n", argv[1],
                 static_cast<unsigned>(region.Error()), argv[2],
                 static_cast<unsigned>(ready.Error()));
    return 1;
  }
  ready.Set();
  ::Sleep(INFINITE);
  return 0;
}
