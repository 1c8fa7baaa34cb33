#pragma once

// Counts heap allocations made by threads that ask for it. Include in exactly one source file
// of a test executable: it replaces the global allocation functions (operator new/delete and
// malloc/calloc/realloc) for the whole program with counting versions.
//
// Under a sanitizer, which brings its own allocator, nothing is replaced and nothing is
// counted: `testalloc::countingWorks` is false there.

#include "support/Sanitizers.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace testalloc
{
/** Set on a thread to count its allocations. */
inline thread_local bool counting = false;
inline std::atomic<long> allocations { 0 };
inline std::atomic<std::size_t> largestAllocation { 0 }; // bytes of the largest counted request

#ifdef VELLICOR_SANITIZED
inline constexpr bool countingWorks = false;
#else
inline constexpr bool countingWorks = true;

inline void noteAllocation (std::size_t bytes) noexcept
{
    if (! counting)
        return;

    allocations.fetch_add (1, std::memory_order_relaxed);
    auto largest = largestAllocation.load (std::memory_order_relaxed);
    while (bytes > largest && ! largestAllocation.compare_exchange_weak (largest, bytes, std::memory_order_relaxed))
    {
    }
}
#endif
} // namespace testalloc

#ifndef VELLICOR_SANITIZED
// glibc's own entry points, so the replacements below can forward to them.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (size_t n)
{
    testalloc::noteAllocation (n);
    return __libc_malloc (n);
}

extern "C" void* calloc (size_t n, size_t size)
{
    testalloc::noteAllocation (n * size);
    return __libc_calloc (n, size);
}

extern "C" void* realloc (void* p, size_t n)
{
    testalloc::noteAllocation (n);
    return __libc_realloc (p, n);
}

extern "C" void free (void* p)
{
    __libc_free (p);
}

void* operator new (std::size_t n)
{
    testalloc::noteAllocation (n);
    if (auto* p = __libc_malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t n)
{
    return operator new (n);
}

void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    testalloc::noteAllocation (n);
    return __libc_malloc (n == 0 ? 1 : n);
}

void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    return operator new (n, std::nothrow);
}

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
#endif
