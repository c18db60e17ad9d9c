#pragma once
// 32-bit atomics, all with full (sequentially consistent) barriers.
#include <cstdint>

// Adds and returns the new value.
inline int32_t AtomicAdd(volatile int32_t* value, int32_t addend)
{
    return __atomic_add_fetch(value, addend, __ATOMIC_SEQ_CST);
}

inline int32_t AtomicIncrement(volatile int32_t* value)
{
    return AtomicAdd(value, 1);
}
inline int32_t AtomicDecrement(volatile int32_t* value)
{
    return AtomicAdd(value, -1);
}

// Stores desired when *value equals expected; true when it did.
inline bool AtomicCompareExchange(volatile int32_t* value, int32_t expected, int32_t desired)
{
    return __atomic_compare_exchange_n(value, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

inline int32_t AtomicLoad(const volatile int32_t* value)
{
    return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}

inline void FullMemoryBarrier()
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}
