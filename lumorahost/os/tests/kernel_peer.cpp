// Peer process for the cross-process kernel test: opens the region and the two events
// named on its command line and answers each request with 2 * value + 1.
// Usage: kernel_peer REGION REQUEST_EVENT REPLY_EVENT ROUNDS; exits 0 after all rounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "os/event.h"
#include "os/shared_region.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: kernel_peer REGION REQUEST_EVENT REPLY_EVENT ROUNDS\n");
    return 2;
  }
  kernel::SharedRegion region = kernel::SharedRegion::Open(argv[1], sizeof(uint32_t));
  kernel::Event request = kernel::Event::Open(argv[2]);
  kernel::Event reply = kernel::Event::Open(argv[3]);
  if (!region || !request || !reply) {
    std::fprintf(stderr, "kernel_peer: cannot open %s (%u), %s (%u), %s (%u)\n", argv[1],
                 region.Error(), argv[2], request.Error(), argv[3], reply.Error());
    return 3;
  }
  auto* word = static_cast<volatile uint32_t*>(region.data());
  const long rounds = std::strtol(argv[4], nullptr, 10);
  for (long i = 0; i < rounds; ++i) {
    if (request.Wait(10000) != kernel::WaitResult::Signaled) return 4;
    *word = *word * 2 + 1;
    if (!reply.Set()) return 5;
  }
  return 0;
}
