// What the threads of a Linux process have cost, read from /proc: each thread's context
// switches (a voluntary one ends every wake-up: the thread ran and went back to waiting)
// and its time on a processor. A Wine program's threads are Linux threads, so this reads a
// Windows program under Wine from outside it as well as a native one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace thread_costs {

struct ThreadCost {
  int tid = 0;
  std::string name;  // the system's name of the thread (its comm)
  uint64_t voluntary = 0;
  uint64_t involuntary = 0;
  uint64_t cpuNs = 0;
};

// The counts of /proc/PID/task/TID/status ("voluntary_ctxt_switches" and
// "nonvoluntary_ctxt_switches"); nothing when either is missing.
struct Switches {
  uint64_t voluntary = 0;
  uint64_t involuntary = 0;
};
std::optional<Switches> ParseSwitches(std::string_view status);
// The time on a processor in /proc/PID/task/TID/schedstat (its first field, in ns).
std::optional<uint64_t> ParseSchedstatNs(std::string_view schedstat);
// The same from /proc/PID/task/TID/stat (user and system time, fields 14 and 15, in
// ticks of `ticksPerSecond`), where the system keeps no schedstat.
std::optional<uint64_t> ParseStatNs(std::string_view stat, long ticksPerSecond);

// Every thread of `pid` now, in the order of their ids; empty when the process is gone.
// A thread that ends while it is read is left out.
std::vector<ThreadCost> ReadProcess(int pid);

// What a group of threads cost between two readings of one process.
struct Totals {
  uint64_t threads = 0;  // threads of the group in the later reading
  uint64_t voluntary = 0;
  uint64_t involuntary = 0;
  uint64_t cpuNs = 0;
  // Threads of the group that started between the readings (counted whole) and that
  // ended (their cost since the first reading is lost).
  uint64_t started = 0;
  uint64_t ended = 0;
  uint64_t Switches() const { return voluntary + involuntary; }
};
Totals Between(const std::vector<ThreadCost>& before, const std::vector<ThreadCost>& after,
               const std::function<bool(const ThreadCost&)>& inGroup);

// A reading as text, a line per thread ("TID VOLUNTARY INVOLUNTARY CPU_NS NAME"), and
// back; nothing from text that is not such lines.
std::string Format(const std::vector<ThreadCost>& threads);
std::optional<std::vector<ThreadCost>> Parse(std::string_view text);

}  // namespace thread_costs
