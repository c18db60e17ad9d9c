/*
 * Lock sleeps if the count was already nonzero; Unlock posts once if waiters remain.
 */
#include "Runtime/core/threads/LightweightLock.h"

#include "Runtime/core/threads/AtomicOps.h"

void LightweightLock::Lock()
{
    if (AtomicIncrement(&m_Count) != 1)
        m_Semaphore.WaitForSignal();
}

void LightweightLock::Unlock()
{
    if (AtomicDecrement(&m_Count) != 0)
        m_Semaphore.Signal();
}
