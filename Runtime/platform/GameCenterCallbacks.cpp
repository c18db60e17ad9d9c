/*
 * Keeps a first-in, first-out queue of method names and arguments behind one mutex, and delivers
 * from its front. The lock covers just the deque; the two hook pointers are plain globals used
 * without it.
 */
#include "Runtime/platform/GameCenterCallbacks.h"

#include <deque>
#include <string>
#include <utility>

#include "Runtime/core/threads/Mutex.h"

namespace
{
struct QueuedCallback
{
    std::string methodName;
    int argument;
};

// Function-local so that completions of static initialisers find them built.
Mutex& QueueMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

std::deque<QueuedCallback>& Queue()
{
    static std::deque<QueuedCallback> s_Queue;
    return s_Queue;
}

GameCenterCallbackInvoker s_Invoker = nullptr;
GameCenterCompletionPump s_Pump = nullptr;
} // namespace

void SetGameCenterCallbackInvoker(GameCenterCallbackInvoker invoker)
{
    s_Invoker = invoker;
}

void QueueGameCenterCallback(const char* methodName, int argument)
{
    Mutex::AutoLock lock(QueueMutex());
    // A null name is stored as an empty string, since std::string can't be built from null; that
    // entry still counts and uses up one flush without a call.
    Queue().push_back(QueuedCallback{methodName != nullptr ? methodName : "", argument});
}

int GetQueuedGameCenterCallbackCount()
{
    Mutex::AutoLock lock(QueueMutex());
    return static_cast<int>(Queue().size());
}

void ClearGameCenterCallbacks()
{
    Mutex::AutoLock lock(QueueMutex());
    Queue().clear();
}

void SetGameCenterCompletionPump(GameCenterCompletionPump pump)
{
    s_Pump = pump;
}

void FlushGameCenterCallbacks()
{
    // Runs before the lock is taken, so an entry the pump queues into an empty queue goes out in
    // this same flush.
    if (s_Pump != nullptr)
        s_Pump();
    QueuedCallback entry;
    bool haveEntry = false;
    {
        Mutex::AutoLock lock(QueueMutex());
        if (!Queue().empty())
        {
            // Moved into a local, so the name passed below stays valid even if the handler clears
            // the queue.
            entry = std::move(Queue().front());
            Queue().pop_front();
            haveEntry = true;
        }
    }
    if (haveEntry && !entry.methodName.empty() && s_Invoker != nullptr)
        s_Invoker(entry.methodName.c_str(), entry.argument);
}
