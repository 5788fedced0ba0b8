// The program's operator new and delete, counting allocations while a benchmark asks for it.
#include "bench/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The replaced global operators serve the whole program, so any thread may allocate while another
// starts or stops the count; hence both are atomic.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

[[gnu::noinline]] void release(void* p) { std::free(p); }

}  // namespace

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    // malloc(0) may return null, which the next line would take for exhausted memory, so zero
    // bytes become one.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
// Counted once, by the operator it forwards to.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace bench {

void StartCountingAllocations() {
    // Zeroed before the flag goes up, or an allocation counted in between would be wiped.
    allocations = 0;
    counting = true;
}

long StopCountingAllocations() {
    counting = false;
    return allocations;
}

}  // namespace bench
