// The threads of this process natively: the entries of /proc/self/task, each named in
// its comm file.
#include <filesystem>
#include <fstream>
#include <string>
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

int ProcessThreadsNamed(const char* name) {
  std::error_code error;
  int named = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/task", error), end;
       !error && entry != end; entry.increment(error)) {
    std::ifstream comm(entry->path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++named;
  }
  return error ? -1 : named;
}

}  // namespace koexp_standin::testing
