// For tests: the processes of one executable, found by name in a snapshot of the system's
// processes, so that a process that outlived its test (one the control manager no longer
// tracks, for example) is found and ended before it disturbs the next test.
#pragma once

#include <cstdint>
#include <vector>

namespace wine_testing {

// The ids of the running processes whose executable file is `exeName` (case ignored).
std::vector<uint32_t> ProcessesNamed(const wchar_t* exeName);

// Waits up to `timeoutMs` for every process named `exeName` to end, then ends those still
// running; returns how many it had to end.
int EndProcessesNamed(const wchar_t* exeName, uint32_t timeoutMs);

}  // namespace wine_testing
