#pragma once

// Counts the mutexes taken by threads that ask for it. Include in exactly one source file of a
// test executable: it replaces pthread_mutex_lock, pthread_mutex_trylock and the read-write
// locks' lock functions for the whole program with counting versions. The framework's
// CriticalSection, std::mutex and std::shared_mutex all end up in them.
//
// Under a sanitizer, which intercepts the same functions, nothing is replaced and nothing is
// counted: `testlocks::countingWorks` is false there.

#include "support/Sanitizers.h"

#include <pthread.h>

#include <atomic>

namespace testlocks
{
/** Set on a thread to count the locks it takes. */
inline thread_local bool counting = false;
inline std::atomic<long> locks { 0 };

#ifdef VELLICOR_SANITIZED
inline constexpr bool countingWorks = false;
#else
inline constexpr bool countingWorks = true;

inline void noteLock() noexcept
{
    if (counting)
        locks.fetch_add (1, std::memory_order_relaxed);
}
#endif
} // namespace testlocks

#ifndef VELLICOR_SANITIZED
// glibc's own entry points, so the replacements below can forward to them. glibc exports them
// only in their first version, so the references name that version.
extern "C" int vellicor_glibc_mutex_lock (pthread_mutex_t*);
extern "C" int vellicor_glibc_mutex_trylock (pthread_mutex_t*);
extern "C" int vellicor_glibc_rwlock_rdlock (pthread_rwlock_t*);
extern "C" int vellicor_glibc_rwlock_wrlock (pthread_rwlock_t*);
__asm__ (".symver vellicor_glibc_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver vellicor_glibc_mutex_trylock, __pthread_mutex_trylock@GLIBC_2.2.5");
__asm__ (".symver vellicor_glibc_rwlock_rdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver vellicor_glibc_rwlock_wrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

extern "C" int pthread_mutex_lock (pthread_mutex_t* m) noexcept
{
    testlocks::noteLock();
    return vellicor_glibc_mutex_lock (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m) noexcept
{
    testlocks::noteLock();
    return vellicor_glibc_mutex_trylock (m);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
{
    testlocks::noteLock();
    return vellicor_glibc_rwlock_rdlock (l);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
{
    testlocks::noteLock();
    return vellicor_glibc_rwlock_wrlock (l);
}
#endif
