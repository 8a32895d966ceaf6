#pragma once
// Every allocation of the program counted (the global operator new
// replaced), for the allocations a row costs. A benchmark program is one
// source file: include this in it once, and in nothing else.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocation_count {
inline std::atomic<int64_t> allocations{0};
}  // namespace allocation_count

__attribute__((noinline)) void* operator new(std::size_t n) {
    allocation_count::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
