// thread-costs: what the threads of a process cost between two moments, for the bench
// scripts, which measure Windows programs under Wine from outside them.
//   thread-costs save FILE PID: keeps the costs of PID's threads so far in FILE;
//   thread-costs since FILE PID [--apart NAME]...: one line with what PID's threads cost
//     since FILE was saved, those named NAME counted apart:
//     threads=N wakeups=N switches=N cpu_us=N started=N ended=N apart_threads=N
//     apart_wakeups=N apart_switches=N apart_cpu_us=N
//     (wake-ups are the voluntary context switches; switches counts both kinds; started
//     threads are counted whole, ended ones are lost).
// Exit code 0, 1 when the process or the file cannot be read, 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "thread_costs.h"

namespace {

constexpr char kUsage[] =
    "usage: thread-costs save FILE PID\n"
    "       thread-costs since FILE PID [--apart NAME]...\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

void Print(const char* prefix, const thread_costs::Totals& totals) {
  std::printf("%sthreads=%llu %swakeups=%llu %sswitches=%llu %scpu_us=%llu", prefix,
              static_cast<unsigned long long>(totals.threads), prefix,
              static_cast<unsigned long long>(totals.voluntary), prefix,
              static_cast<unsigned long long>(totals.Switches()), prefix,
              static_cast<unsigned long long>(totals.cpuNs / 1000));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 3 || (arguments[0] != "save" && arguments[0] != "since")) return Usage();
  const std::string& file = arguments[1];
  int pid = 0;
  if (std::sscanf(arguments[2].c_str(), "%d", &pid) != 1 || pid <= 0) return Usage();
  std::vector<std::string> apart;
  for (size_t i = 3; i < arguments.size(); i += 2) {
    if (arguments[0] != "since" || arguments[i] != "--apart" || i + 1 >= arguments.size()) {
      return Usage();
    }
    apart.push_back(arguments[i + 1]);
  }

  const std::vector<thread_costs::ThreadCost> now = thread_costs::ReadProcess(pid);
  if (now.empty()) {
    std::fprintf(stderr, "thread-costs: process %d cannot be read\n", pid);
    return 1;
  }
  if (arguments[0] == "save") {
    std::ofstream out(file);
    out << thread_costs::Format(now);
    if (!out.flush()) {
      std::fprintf(stderr, "thread-costs: cannot write %s\n", file.c_str());
      return 1;
    }
    return 0;
  }

  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto before = thread_costs::Parse(text);
  if (!in || !before) {
    std::fprintf(stderr, "thread-costs: %s holds no saved costs\n", file.c_str());
    return 1;
  }
  const auto isApart = [&](const thread_costs::ThreadCost& thread) {
    return std::find(apart.begin(), apart.end(), thread.name) != apart.end();
  };
  const thread_costs::Totals rest = thread_costs::Between(
      *before, now, [&](const thread_costs::ThreadCost& thread) { return !isApart(thread); });
  const thread_costs::Totals aside = thread_costs::Between(*before, now, isApart);
  Print("", rest);
  std::printf(" started=%llu ended=%llu ", static_cast<unsigned long long>(rest.started),
              static_cast<unsigned long long>(rest.ended));
  Print("apart_", aside);
  std::printf("\n");
  return 0;
}
