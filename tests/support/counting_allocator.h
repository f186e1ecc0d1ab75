// Counts every heap allocation of the test binary that includes it: a
// test reads gAllocations before and after the code that must not allocate.
// Include it in exactly one file of a binary (it replaces operator new).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The replacement pair is malloc and free underneath, which GCC's inliner
// cannot see matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static std::atomic<long> gAllocations{0};

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
