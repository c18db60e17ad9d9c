#pragma once
#include <cstdint>

#include "Runtime/core/threads/AtomicOps.h"
#include "Runtime/core/threads/Semaphore.h"

// Uncontended Lock and Unlock are one atomic add each; waiters sleep on the semaphore.
// Not recursive: the owner must not lock it twice, and only the owner unlocks it.
class LightweightLock
{
public:
    LightweightLock() : m_Count(0) {}
    LightweightLock(const LightweightLock&) = delete;
    LightweightLock& operator=(const LightweightLock&) = delete;

    void Lock()
    {
        if (AtomicIncrement(&m_Count) != 1)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (AtomicDecrement(&m_Count) != 0)
            m_Semaphore.Signal();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(LightweightLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        LightweightLock& m_Lock;
    };

private:
    // The owner plus the threads waiting for it.
    volatile int32_t m_Count;
    Semaphore m_Semaphore;
};
