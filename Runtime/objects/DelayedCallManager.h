#pragma once
// Native callbacks run later for an object: after a time on the time manager's clock, from the
// next frame, in particular update passes of the player loop, or repeatedly. The player loop
// calls Update with a pass mask (4 before the fixed steps, 1 in each fixed step, 2 after Update
// and again after LateUpdate, 32 at the end of the frame). Main thread only, no locks.
#include <cstddef>
#include <functional>
#include <set>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"

typedef void DelayedCallFunction(Object* target, void* userData);
typedef void DelayedCallCleanupFunction(void* userData);
// (the queued call's user data, the user data given to the cancel or query)
typedef bool DelayedCallMatchFunction(void* callUserData, void* userData);

enum DelayedCallMode
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    // Not before the next frame.
    kWaitForNextFrame = 8,
    kEndOfFrame = 32,
};

struct DelayedCall
{
    float time;       // due time on the time manager's clock
    int frame;        // first frame count at which it may run, -1 for none
    float repeatRate; // seconds
    bool repeat;      // repeatRate != 0
    void* userData;   // owned by the call when a cleanup is given
    DelayedCallFunction* callback;
    DelayedCallCleanupFunction* cleanup;
    int target; // instance id
    int mode;
    int stamp; // pass counter when queued: that pass skips it
};

namespace delayed_call_detail
{
// Tree nodes come from one shared fixed-size pool ("mempoolalloc", label "PoolAlloc").
void* AllocateNode(size_t bytes);
void FreeNode(void* node, size_t bytes);

template <class T> struct NodeAllocator
{
    typedef T value_type;
    NodeAllocator() = default;
    template <class U> NodeAllocator(const NodeAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(AllocateNode(count * sizeof(T))); }
    void deallocate(T* pointer, size_t count) { FreeNode(pointer, count * sizeof(T)); }
    template <class U> bool operator==(const NodeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const NodeAllocator<U>&) const { return false; }
};

struct EarlierCall
{
    bool operator()(const DelayedCall& a, const DelayedCall& b) const { return a.time < b.time; }
};
} // namespace delayed_call_detail

// The time manager's clock as the delayed calls read it: the current time in seconds and the
// frame count. The player's time manager installs it; until then both read 0.
struct DelayedCallClock
{
    double (*getCurrentTime)();
    int (*getFrameCount)();
};
// Null restores the default clock. The structure is copied.
void SetDelayedCallClock(const DelayedCallClock* clock);

class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Ties keep insertion order: a record goes after the queued ones of equal time.
    typedef std::multiset<DelayedCall, delayed_call_detail::EarlierCall,
                          delayed_call_detail::NodeAllocator<DelayedCall>>
        Container;

    DelayedCallManager(int memLabel, int creationMode);
    // Runs the pending cleanups; no callback runs.
    ~DelayedCallManager() override;

    // One pass: runs the due calls that share a bit with the mask.
    virtual void Update(int mask);

    // Removes the calls of the target with this callback (and, with a match function, whose user
    // data it accepts), running their cleanups.
    void CancelDelayedCalls(PPtr<Object> target, DelayedCallFunction* callback,
                            DelayedCallMatchFunction* match = nullptr, void* userData = nullptr);
    void CancelDelayedCallsOfEither(PPtr<Object> target, DelayedCallFunction* callbackA,
                                    DelayedCallFunction* callbackB);
    bool HasDelayedCall(PPtr<Object> target, DelayedCallFunction* callback,
                        DelayedCallMatchFunction* match = nullptr, void* userData = nullptr) const;
    // Runs the cleanups in queue order and empties the queue.
    void ClearAll();

    // Queueing, as ScheduleDelayedCall does it on the global manager.
    void Schedule(DelayedCallFunction* callback, PPtr<Object> target, float delay, void* userData,
                  float repeatRate, DelayedCallCleanupFunction* cleanup, int mode);

    const Container& GetCallQueue() const { return m_CallQueue; }
    bool HasQueuedCalls() const { return !m_CallQueue.empty(); }

private:
    typedef Container::iterator Iterator;
    // Every removal goes through here: the running pass continues after a removed record.
    Iterator Remove(Iterator position);
    // The pass over a queue that is not empty; the pass counter has already moved on.
    // The due calls of mask, but those queued from the pass stamped firstSkipped on.
    void RunPass(int mask, int firstSkipped);

    template <class Predicate> void CancelMatching(Predicate predicate);

    Container m_CallQueue;
    Iterator m_NextIterator;
    int m_PassCounter;
    // The masks of passes asked for while one ran: they run once it is done.
    int m_DeferredMask;
    bool m_InPass;
};

template <class TransferFunction> void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The global manager (manager slot 8); callers assume it exists.
DelayedCallManager& GetDelayedCallManager();

// Queues one call on the global manager. A delay of exactly 0 is due one second early, so it runs
// at the next matching pass; negative delays sort before calls queued with delay 0.
void ScheduleDelayedCall(DelayedCallFunction* callback, PPtr<Object> target, float delay, void* userData,
                         float repeatRate, DelayedCallCleanupFunction* cleanup, int mode);
