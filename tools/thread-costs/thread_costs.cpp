// The threads' costs from /proc.
#include "thread_costs.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <system_error>

namespace thread_costs {

namespace {

// Turns the text files under /proc/PID/task into one ThreadCost per thread, and two such lists
// into the totals of a chosen group. ReadProcess gathers the texts and hands them to the parsers,
// which report anything unusable as nullopt, so that a thread is either read whole or left out.
// Between works only on the lists, so either may come from ReadProcess or from a saved text
// through Parse. Counters are totals since a thread's start; only Between makes differences of
// them.
std::optional<uint64_t> Number(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits are read up to the first other character, so "1181 x" gives 1181. An empty text, a sign
  // or a value beyond 64 bits gives nothing.
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The number after "NAME:" on a line of its own, blanks between.
std::optional<uint64_t> Field(std::string_view status, std::string_view name) {
  for (size_t at = 0; at < status.size();) {
    // A last line without a newline ends with the text; at then passes the size and the loop
    // stops.
    const size_t end = std::min(status.find('\n', at), status.size());
    std::string_view line = status.substr(at, end - at);
    at = end + 1;
    // The name must start the line and be followed directly by the colon. So
    // "voluntary_ctxt_switches" matches neither the nonvoluntary line nor a longer name.
    if (line.substr(0, name.size()) != name || line.substr(name.size(), 1) != ":") continue;
    line.remove_prefix(name.size() + 1);
    // When only blanks follow, the line becomes empty and Number refuses it.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    return Number(line);
  }
  return std::nullopt;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path);
  // Read to the end of the stream, since files in /proc report a size of 0. A file that cannot be
  // opened gives an empty text, which the parsers refuse.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<Switches> ParseSwitches(std::string_view status) {
  const auto voluntary = Field(status, "voluntary_ctxt_switches");
  const auto involuntary = Field(status, "nonvoluntary_ctxt_switches");
  if (!voluntary || !involuntary) return std::nullopt;
  return Switches{*voluntary, *involuntary};
}

std::optional<uint64_t> ParseSchedstatNs(std::string_view schedstat) {
  // The first field is the time spent on the processor, already in nanoseconds.
  return Number(schedstat.substr(0, schedstat.find(' ')));
}

std::optional<uint64_t> ParseStatNs(std::string_view stat, long ticksPerSecond) {
  // The name in parentheses may hold blanks and parentheses itself: the fields that
  // count start after the last ')', with the state as field 3.
  const size_t close = stat.rfind(')');
  if (close == std::string_view::npos || ticksPerSecond <= 0) return std::nullopt;
  std::istringstream fields{std::string(stat.substr(close + 1))};
  std::string field;
  uint64_t ticks = 0;
  // Fields 14 and 15 are the user and system ticks, which are added; the earlier ones are only
  // stepped over. A text that ends before field 15 falls out of the loop to nullopt.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number < 14) continue;
    const auto value = Number(field);
    if (!value) return std::nullopt;
    ticks += *value;
    // With 100 ticks a second each tick is 10000000 ns, so 51 + 7 ticks give 580000000 ns.
    if (number == 15) return ticks * (1000000000ull / static_cast<uint64_t>(ticksPerSecond));
  }
  return std::nullopt;
}

std::vector<ThreadCost> ReadProcess(int pid) {
  std::vector<ThreadCost> threads;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  // A failure to open the directory or to step on ends the loop without throwing; the threads read
  // until then are kept.
  for (std::filesystem::directory_iterator entry(tasks, error), end; !error && entry != end;
       entry.increment(error)) {
    const auto tid = Number(entry->path().filename().string());
    const auto switches = ParseSwitches(ReadText(entry->path() / "status"));
    auto cpuNs = ParseSchedstatNs(ReadText(entry->path() / "schedstat"));
    // The fallback for when schedstat gives no number; it is coarser, as it counts whole clock
    // ticks.
    if (!cpuNs) cpuNs = ParseStatNs(ReadText(entry->path() / "stat"), ::sysconf(_SC_CLK_TCK));
    std::string name = ReadText(entry->path() / "comm");
    if (!tid || !switches || !cpuNs || name.empty()) continue;  // it ended meanwhile
    if (name.back() == '\n') name.pop_back();
    threads.push_back(
        {static_cast<int>(*tid), name, switches->voluntary, switches->involuntary, *cpuNs});
  }
  std::sort(threads.begin(), threads.end(),
            [](const ThreadCost& a, const ThreadCost& b) { return a.tid < b.tid; });
  return threads;
}

// Threads are matched by id, and the group test decides which of them count. A matched thread adds
// its growth, such as 130 - 100 = 30 switches; a new one adds its whole counts, all of which arose
// after the first reading.
Totals Between(const std::vector<ThreadCost>& before, const std::vector<ThreadCost>& after,
               const std::function<bool(const ThreadCost&)>& inGroup) {
  std::map<int, const ThreadCost*> earlier;
  for (const ThreadCost& thread : before) earlier[thread.tid] = &thread;
  Totals totals;
  for (const ThreadCost& thread : after) {
    if (!inGroup(thread)) continue;
    ++totals.threads;
    // A copy, so that the earlier counts can be taken off without touching the caller's reading.
    ThreadCost since = thread;
    const auto found = earlier.find(thread.tid);
    if (found == earlier.end()) {
      ++totals.started;
    } else {
      // A counter never goes back; a smaller one is another thread with the same id.
      const ThreadCost& was = *found->second;
      // All three counters must have held or grown; otherwise the later counts stay whole and the
      // thread is counted as started.
      if (was.voluntary <= since.voluntary && was.involuntary <= since.involuntary &&
          was.cpuNs <= since.cpuNs) {
        since.voluntary -= was.voluntary;
        since.involuntary -= was.involuntary;
        since.cpuNs -= was.cpuNs;
      } else {
        ++totals.started;
      }
      // Also erased for a reused id, whose earlier holder is therefore not counted as ended.
      earlier.erase(found);
    }
    totals.voluntary += since.voluntary;
    totals.involuntary += since.involuntary;
    totals.cpuNs += since.cpuNs;
  }
  // What remains was not matched by a group member of the second reading; the test leaves out
  // threads of other groups.
  for (const auto& [tid, thread] : earlier) totals.ended += inGroup(*thread) ? 1 : 0;
  return totals;
}

std::string Format(const std::vector<ThreadCost>& threads) {
  std::string text;
  for (const ThreadCost& thread : threads) {
    // The name goes last because it may hold blanks, while the four numbers cannot.
    text += std::to_string(thread.tid) + ' ' + std::to_string(thread.voluntary) + ' ' +
            std::to_string(thread.involuntary) + ' ' + std::to_string(thread.cpuNs) + ' ' +
            thread.name + '\n';
  }
  return text;
}

std::optional<std::vector<ThreadCost>> Parse(std::string_view text) {
  std::vector<ThreadCost> threads;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Each line must end with a newline, so a text cut off within a line is refused as a whole.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    uint64_t numbers[4] = {};
    for (uint64_t& number : numbers) {
      const size_t blank = line.find(' ');
      const auto value = Number(line.substr(0, blank));
      // A blank must follow each of the four numbers; the rest of the line, with any blanks, is
      // the name.
      if (!value || blank == std::string_view::npos) return std::nullopt;
      number = *value;
      line.remove_prefix(blank + 1);
    }
    if (line.empty()) return std::nullopt;
    threads.push_back(
        {static_cast<int>(numbers[0]), std::string(line), numbers[1], numbers[2], numbers[3]});
  }
  return threads;
}

}  // namespace thread_costs
