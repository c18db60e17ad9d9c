#include "Runtime/objects/DelayedCallManager.h"

#include <iterator>
#include <mutex>
#include <new>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/MemoryPool.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
double DefaultCurrentTime()
{
    return 0.0;
}

int DefaultFrameCount()
{
    return 0;
}

DelayedCallClock s_Clock = {&DefaultCurrentTime, &DefaultFrameCount};

const int kNodePoolChunkBytes = 32768;

MemoryPool* s_NodePool = nullptr;
std::once_flag s_NodePoolOnce;

MemoryPool* CreateNodePool(size_t nodeBytes)
{
    void* storage =
        MallocWithLabel(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc, 0, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    MemoryPool* pool =
        new (storage) MemoryPool(true, "mempoolalloc", int(nodeBytes), kNodePoolChunkBytes, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    return pool;
}

void RunCleanup(const DelayedCall& call)
{
    if (call.cleanup != nullptr && call.userData != nullptr)
        call.cleanup(call.userData);
}
} // namespace

namespace delayed_call_detail
{
void* AllocateNode(size_t bytes)
{
    // The queue only ever asks for one tree node at a time; anything else takes the heap.
    std::call_once(s_NodePoolOnce, [bytes] { s_NodePool = CreateNodePool(bytes); });
    if (s_NodePool != nullptr && int(bytes) == s_NodePool->GetBlockSize())
        return s_NodePool->Allocate(bytes);
    return MallocWithLabel(bytes, 16, kMemPoolAlloc, 0, __FILE__, __LINE__);
}

void FreeNode(void* node, size_t bytes)
{
    if (s_NodePool != nullptr && int(bytes) == s_NodePool->GetBlockSize())
        s_NodePool->Deallocate(node);
    else
        FreeWithLabel(node, kMemPoolAlloc);
}
} // namespace delayed_call_detail

void SetDelayedCallClock(const DelayedCallClock* clock)
{
    if (clock != nullptr && clock->getCurrentTime != nullptr && clock->getFrameCount != nullptr)
        s_Clock = *clock;
    else
        s_Clock = {&DefaultCurrentTime, &DefaultFrameCount};
}

DelayedCallManager::DelayedCallManager(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_NextIterator(m_CallQueue.end()), m_PassCounter(0), m_DeferredMask(0),
      m_InPass(false)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

DelayedCallManager::Iterator DelayedCallManager::Remove(Iterator position)
{
    if (position == m_NextIterator)
        ++m_NextIterator;
    return m_CallQueue.erase(position);
}

void DelayedCallManager::Schedule(DelayedCallFunction* callback, PPtr<Object> target, float delay,
                                  void* userData, float repeatRate, DelayedCallCleanupFunction* cleanup,
                                  int mode)
{
    DelayedCall call;
    const float base = delay == 0.0f ? -1.0f : delay;
    call.time = float(double(base) + s_Clock.getCurrentTime());
    call.frame = (mode & kWaitForNextFrame) != 0 ? s_Clock.getFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.target = target.GetInstanceID();
    call.mode = mode;
    call.stamp = m_PassCounter;
    m_CallQueue.insert(call);
}

VELTO_FRAME_CODE void DelayedCallManager::Update(int mask)
{
    // A pass asked for from inside a callback (a level integrated while a coroutine waits for the
    // loading thread runs the level-loaded pass) would lose the running pass's place in the queue:
    // it runs right after that pass, as a pass of its own.
    if (m_InPass)
    {
        m_DeferredMask |= mask;
        return;
    }
    // Most passes find nothing queued: they skip the clock, and the pass itself stays out of line.
    const int outer = ++m_PassCounter;
    if (!m_CallQueue.empty())
        RunPass(mask, outer);
    // What a pass asked for queued runs there; what the asked passes queue waits for the next pass,
    // so a call that queues itself again and asks for a pass each time cannot hold the frame.
    while (m_DeferredMask != 0)
    {
        const int deferred = m_DeferredMask;
        m_DeferredMask = 0;
        ++m_PassCounter;
        if (!m_CallQueue.empty())
            RunPass(deferred, outer + 1);
    }
}

void DelayedCallManager::RunPass(int mask, int firstSkipped)
{
    m_InPass = true;

    const float now = float(s_Clock.getCurrentTime());
    const int frame = s_Clock.getFrameCount();

    Iterator position = m_CallQueue.begin();
    while (position != m_CallQueue.end())
    {
        if (position->time > now)
            break;
        m_NextIterator = std::next(position);

        const DelayedCall& queued = *position;
        // Queued from the pass stamped firstSkipped to this one (a span that holds as the counter wraps).
        const bool queuedSince = unsigned(queued.stamp) - unsigned(firstSkipped) <=
                                 unsigned(m_PassCounter) - unsigned(firstSkipped);
        if ((queued.mode & mask) == 0 || queuedSince || queued.frame > frame)
        {
            position = m_NextIterator;
            continue;
        }

        // Live objects only: nothing is loaded from disk for a delayed call.
        Object* target = Object::IDToPointer(queued.target);
        const DelayedCall call = queued;
        if (target == nullptr)
        {
            Remove(position);
            RunCleanup(call);
        }
        else if (!call.repeat)
        {
            Remove(position);
            call.callback(target, call.userData);
            RunCleanup(call);
        }
        else
        {
            // The user data passes to the copy; its cleanup runs when the copy goes.
            DelayedCall next = call;
            next.time = call.time + call.repeatRate;
            if ((call.mode & kWaitForNextFrame) != 0)
                next.frame = frame + 1;
            m_CallQueue.insert(next);
            Remove(position);
            call.callback(target, call.userData);
        }
        position = m_NextIterator;
    }

    m_NextIterator = m_CallQueue.end();
    m_InPass = false;
}

template <class Predicate> void DelayedCallManager::CancelMatching(Predicate predicate)
{
    // Cleanups run after the walk, in queue order, so that a cleanup that queues or cancels
    // calls cannot disturb it.
    DynamicArray<DelayedCall> removed(kMemTempAlloc);
    Iterator position = m_CallQueue.begin();
    while (position != m_CallQueue.end())
    {
        if (predicate(*position))
        {
            if (position->cleanup != nullptr && position->userData != nullptr)
                removed.PushBack(*position);
            position = Remove(position);
        }
        else
            ++position;
    }
    for (const DelayedCall& call : removed)
        RunCleanup(call);
}

void DelayedCallManager::CancelDelayedCalls(PPtr<Object> target, DelayedCallFunction* callback,
                                            DelayedCallMatchFunction* match, void* userData)
{
    const int targetID = target.GetInstanceID();
    CancelMatching(
        [=](const DelayedCall& call)
        {
            return call.target == targetID && call.callback == callback &&
                   (match == nullptr || match(call.userData, userData));
        });
}

void DelayedCallManager::CancelDelayedCallsOfEither(PPtr<Object> target, DelayedCallFunction* callbackA,
                                                    DelayedCallFunction* callbackB)
{
    const int targetID = target.GetInstanceID();
    CancelMatching(
        [=](const DelayedCall& call)
        { return call.target == targetID && (call.callback == callbackA || call.callback == callbackB); });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> target, DelayedCallFunction* callback,
                                        DelayedCallMatchFunction* match, void* userData) const
{
    const int targetID = target.GetInstanceID();
    for (const DelayedCall& call : m_CallQueue)
    {
        if (call.target == targetID && call.callback == callback &&
            (match == nullptr || match(call.userData, userData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // One record at a time, so that calls queued by a cleanup are cleaned up as well.
    while (!m_CallQueue.empty())
    {
        const DelayedCall call = *m_CallQueue.begin();
        Remove(m_CallQueue.begin());
        RunCleanup(call);
    }
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetGameManagerByIndex(kDelayedCallManagerSlot));
}

void ScheduleDelayedCall(DelayedCallFunction* callback, PPtr<Object> target, float delay, void* userData,
                         float repeatRate, DelayedCallCleanupFunction* cleanup, int mode)
{
    DelayedCallManager* manager =
        DynamicObjectCast<DelayedCallManager>(GetGameManagerIfExists(kDelayedCallManagerSlot));
    if (manager == nullptr)
    {
        // Nothing would ever run or release the call: give the user data back now.
        VELTO_LOG_ERROR("ScheduleDelayedCall: there is no DelayedCallManager");
        if (cleanup != nullptr && userData != nullptr)
            cleanup(userData);
        return;
    }
    manager->Schedule(callback, target, delay, userData, repeatRate, cleanup, mode);
}

IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)
