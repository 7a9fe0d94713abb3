// For tests: the threads this process runs, to show that a stand-in's worker threads end.
#pragma once

namespace koexp_standin::testing {

// The threads of this process now; -1 when they cannot be counted.
int ProcessThreads();

// The threads of this process whose system name is `name`; -1 when they cannot be read.
int ProcessThreadsNamed(const char* name);

// Counts the threads again until there are at most `most` or a few seconds have passed (a
// joined thread may still be listed for a moment); answers the last count.
int ProcessThreadsFallenTo(int most);

}  // namespace koexp_standin::testing
