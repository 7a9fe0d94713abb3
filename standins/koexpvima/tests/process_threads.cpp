// The thread count's wait, the same in both builds.
#include <chrono>
#include <thread>

#include "process_threads.h"

namespace koexp_standin::testing {

int ProcessThreadsFallenTo(int most) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int threads = ProcessThreads();
  while (threads > most && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    threads = ProcessThreads();
  }
  return threads;
}

}  // namespace koexp_standin::testing
