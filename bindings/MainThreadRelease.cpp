/*
 * Frees a native record at once on the main thread, and from other threads parks it with its
 * deleter in a mutex-guarded list until the next drain.
 */
#include "bindings/MainThreadRelease.h"

#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/core/threads/Thread.h"

namespace
{
struct QueuedRelease
{
    NativeRecordDeleter deleter;
    void* record;
};

std::mutex& QueueMutex()
{
    // Allocated with new and never deleted, so a finalizer running during static destruction still
    // finds a live mutex.
    static std::mutex* s_Mutex = new std::mutex();
    return *s_Mutex;
}

std::vector<QueuedRelease>& Queue()
{
    static std::vector<QueuedRelease>* s_Queue = new std::vector<QueuedRelease>();
    return *s_Queue;
}
} // namespace

void ReleaseOnMainThread(NativeRecordDeleter deleter, void* record)
{
    if (deleter == nullptr || record == nullptr)
        return;
    if (CurrentThreadIsMainThread())
        return deleter(record);
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back(QueuedRelease{deleter, record});
}

void DrainMainThreadReleases()
{
    std::vector<QueuedRelease> ready;
    {
        std::lock_guard<std::mutex> lock(QueueMutex());
        // Swapping the list out lets the deleters run without the lock, which is not recursive.
        ready.swap(Queue());
    }
    for (const QueuedRelease& release : ready)
        release.deleter(release.record);
}

int GetQueuedMainThreadReleaseCount()
{
    std::lock_guard<std::mutex> lock(QueueMutex());
    return static_cast<int>(Queue().size());
}
