#pragma once
// Asynchronous operations: long loads that scripts poll, re-prioritise or yield from coroutines.
// An operation is reference counted; the creator holds the first reference and whoever queues it
// takes one more. The last Release deletes it through its virtual destructor.
#include <atomic>
#include <cstddef>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    // (the behaviour that owns the waiting coroutine, the coroutine's user data)
    typedef void CoroutineCallback(Object* behaviour, void* userData);
    typedef void CoroutineCleanup(void* userData);

    AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual ~AsyncOperation();
    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int /*priority*/) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool /*allow*/) {}

    // Operations live on the serialization label.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    void Retain();
    // Deletes the operation when the count reaches 0.
    void Release();
    int GetRetainCount() const { return m_RefCount.load(); }

    // Stores the four values; the behaviour is kept by instance id (0 for null). All nulls unhook a
    // waiting coroutine.
    void SetCoroutineCallback(CoroutineCallback* callback, Object* behaviour, void* userData,
                              CoroutineCleanup* cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Resumes the waiting coroutine when its behaviour still exists; the cleanup runs either way.
    void InvokeCoroutine();
    // The cleanup only: the coroutine is abandoned without resuming.
    void CleanupCoroutine();

private:
    std::atomic<int32_t> m_RefCount;
    CoroutineCallback* m_CoroutineCallback;
    CoroutineCleanup* m_CoroutineCleanup;
    void* m_CoroutineUserData;
    int m_CoroutineBehaviour;
};
