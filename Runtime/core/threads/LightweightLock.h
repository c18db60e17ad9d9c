#pragma once
#include <cstdint>

#include "Runtime/core/threads/Semaphore.h"

// Uncontended Lock and Unlock are one atomic add each; waiters sleep on the semaphore.
// Not recursive: the owner must not lock it twice, and only the owner unlocks it.
class LightweightLock
{
public:
    LightweightLock() : m_Count(0) {}
    LightweightLock(const LightweightLock&) = delete;
    LightweightLock& operator=(const LightweightLock&) = delete;

    void Lock();
    void Unlock();

private:
    // The owner plus the threads waiting for it.
    volatile int32_t m_Count;
    Semaphore m_Semaphore;
};
