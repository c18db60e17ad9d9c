/*
 * Keeps an operation alive by reference count and carries one hook for a coroutine waiting on it.
 * SetCoroutineCallback stores the hook, then InvokeCoroutine or CleanupCoroutine uses it up. Both
 * clear the callback before calling out, so the cleanup runs at most once per stored hook. A null
 * callback means nobody waits, whatever the other fields still hold.
 */
#include "Runtime/serialize/AsyncOperation.h"

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/PPtr.h"

AsyncOperation::AsyncOperation()
    : m_RefCount(1), m_CoroutineCallback(nullptr), m_CoroutineCleanup(nullptr), m_CoroutineUserData(nullptr),
      m_CoroutineBehaviour(0)
{
}

AsyncOperation::~AsyncOperation() {}

void* AsyncOperation::operator new(size_t size)
{
    return MallocWithLabel(size, 16, kMemSerialization, 0, __FILE__, __LINE__);
}

void AsyncOperation::operator delete(void* pointer)
{
    FreeWithLabel(pointer, kMemSerialization);
}

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this caller dropped the last
    // reference.
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* behaviour, void* userData,
                                          CoroutineCleanup* cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineBehaviour = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    m_CoroutineUserData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Unhooked before the call: the resumed coroutine may wait on this operation again.
    CoroutineCallback* callback = m_CoroutineCallback;
    // Copied to locals because the callback may store a new hook over these fields, and the
    // cleanup below must still get the old user data.
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    m_CoroutineCallback = nullptr;
    // A destroyed behaviour is not resumed, but its coroutine record is still freed.
    Object* behaviour = ResolveInstanceID(m_CoroutineBehaviour);
    if (behaviour != nullptr)
        callback(behaviour, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    m_CoroutineCallback = nullptr;
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineUserData);
}
