// The counting operator new, and the delete that goes with it.
#include "os/testing/counted_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the program's global new and delete with malloc and free, adding one to a shared
// counter for each allocation made through Allocate while counting is on. Starting zeroes the
// counter before raising the flag, and stopping lowers the flag before reading the total.
std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for exhausted memory here, so a request for 0
  // bytes asks for 1.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace kernel::testing {

void StartCountingAllocations() {
  allocations.store(0);
  counting.store(true);
}

uint64_t StopCountingAllocations() {
  counting.store(false);
  return allocations.load();
}

}  // namespace kernel::testing
