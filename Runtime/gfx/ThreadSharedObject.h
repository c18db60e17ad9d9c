#pragma once
// Reference-counted base of shader objects shared between owners; counts change atomically so
// that any thread may drop the last reference.
#include <cstdint>

#include "Runtime/core/threads/AtomicOps.h"

class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    virtual ~ThreadSharedObject() {}

    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { AtomicIncrement(&m_RefCount); }
    // Deletes the object through its virtual destructor when this was the last reference.
    void Release() const
    {
        if (AtomicDecrement(&m_RefCount) == 0)
            delete this;
    }

    int GetRefCount() const { return AtomicLoad(&m_RefCount); }

private:
    mutable volatile int32_t m_RefCount;
};
