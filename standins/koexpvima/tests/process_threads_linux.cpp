// The threads of this process natively: the entries of /proc/self/task.
#include <filesystem>
#include <system_error>

#include "process_threads.h"

namespace koexp_standin::testing {

int ProcessThreads() {
  std::error_code error;
  int threads = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/task", error), end;
       !error && entry != end; entry.increment(error)) {
    ++threads;
  }
  return error ? -1 : threads;
}

}  // namespace koexp_standin::testing
