// Every allocation of the process counted, for the tests that show a path allocates
// nothing. The library replaces the global operator new and delete of the whole program
// that links it, so each such test is a program of its own, and none is built under
// ThreadSanitizer, whose runtime defines them itself.
#pragma once

#include <cstdint>

namespace kernel::testing {

// Starts counting, from 0, the allocations of every thread.
void StartCountingAllocations();
// Stops counting; the allocations made since the start.
uint64_t StopCountingAllocations();

}  // namespace kernel::testing
