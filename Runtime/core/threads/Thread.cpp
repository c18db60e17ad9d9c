#include "Runtime/core/threads/Thread.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sched.h>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/AtomicOps.h"

// Written at static initialisation and again by the runtime start-up; read by every thread.
static std::atomic<ThreadID> s_MainThreadID;

void RecordMainThreadID()
{
    s_MainThreadID.store(pthread_self());
}

ThreadID GetMainThreadID()
{
    // Another unit's static initialiser may ask before ours has run; static initialisation
    // runs on the main thread, so the asker is it.
    ThreadID id = s_MainThreadID.load();
    if (id == ThreadID())
    {
        ThreadID self = pthread_self();
        if (s_MainThreadID.compare_exchange_strong(id, self))
            id = self;
    }
    return id;
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), GetMainThreadID()) != 0;
}

namespace
{
// The thread that runs static initialisation is the main thread until start-up says otherwise.
struct MainThreadRecorder
{
    MainThreadRecorder() { RecordMainThreadID(); }
} s_MainThreadRecorder;
} // namespace

Thread::Thread()
    : m_Thread(), m_HasThread(false), m_DefaultPriority(0), m_Processor(-1), m_UserData(nullptr),
      m_Entry(nullptr), m_Running(false), m_QuitRequested(false), m_Priority(kNormalPriority), m_Name(nullptr)
{
}

Thread::~Thread() {}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    // A second handle would leave the first thread unjoinable.
    if (m_HasThread)
    {
        LogMessage("Thread::Run called on a thread that has not been joined", 0, "", __LINE__, 1);
        return false;
    }

    __atomic_store_n(&m_QuitRequested, false, __ATOMIC_SEQ_CST);
    m_Entry = entry;
    m_UserData = userData;
    m_Processor = processor;
    __atomic_store_n(&m_Running, true, __ATOMIC_SEQ_CST);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
    {
        int sizeResult = pthread_attr_setstacksize(&attributes, stackSize);
        if (sizeResult != 0)
        {
            char message[128];
            snprintf(message, sizeof(message), "Could not set a thread stack size of %zu bytes: %d",
                     stackSize, sizeResult);
            LogMessage(message, 0, "", __LINE__, 1);
        }
    }
    int result = pthread_create(&m_Thread, &attributes, Trampoline, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        __atomic_store_n(&m_Running, false, __ATOMIC_SEQ_CST);
        char message[160];
        snprintf(message, sizeof(message), "Failed to create thread '%s': %d", m_Name ? m_Name : "", result);
        LogMessage(message, 0, "", __LINE__, 1);
        return false;
    }
    m_HasThread = true;

    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    ApplyName();
    if (m_Priority != kNormalPriority)
        ApplyPriority();
    m_Started.Signal();
    return true;
}

void* Thread::Trampoline(void* self)
{
    Thread* thread = static_cast<Thread*>(self);
    thread->m_Started.WaitForSignal();
    GetMemoryManager().ThreadInitialize(0);
    int result = thread->m_Entry(thread->m_UserData);
    // The owner may free the Thread as soon as it sees the flag clear: nothing touches it after.
    FullMemoryBarrier();
    __atomic_store_n(&thread->m_Running, false, __ATOMIC_SEQ_CST);
    GetMemoryManager().ThreadCleanup();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        __atomic_store_n(&m_QuitRequested, true, __ATOMIC_SEQ_CST);

    if (m_HasThread)
    {
        bool joiningItself = pthread_equal(m_Thread, pthread_self()) != 0;
        if (joiningItself)
        {
            char message[192];
            snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                     m_Name ? m_Name : "");
            LogMessage(message, 0, "", 103, 1);
        }
        int result = pthread_join(m_Thread, nullptr);
        if (result != 0)
        {
            char message[64];
            snprintf(message, sizeof(message), "Error joining threads: %d", result);
            LogMessage(message, 0, "", 110, 1);
        }
        // The handle is dropped below, so no one could join this thread any more: let it clean up alone.
        if (joiningItself)
            pthread_detach(m_Thread);
        m_HasThread = false;
    }
    __atomic_store_n(&m_Running, false, __ATOMIC_SEQ_CST);
}

void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (m_HasThread && IsRunning())
        ApplyPriority();
}

void Thread::SetName(const char* name)
{
    m_Name = name;
    if (m_HasThread && IsRunning())
        ApplyName();
}

void Thread::ApplyName()
{
    if (m_Name == nullptr)
        return;
    // The kernel keeps 15 characters and rejects longer names outright.
    char shortName[16];
    snprintf(shortName, sizeof(shortName), "%s", m_Name);
    pthread_setname_np(m_Thread, shortName);
}

int Thread::PlatformPriority(int priority, int minPriority, int maxPriority, int defaultPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maxPriority;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        return minPriority + (defaultPriority - minPriority) / 2;
    default:
        return minPriority;
    }
}

void Thread::ApplyPriority()
{
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
    {
        LogMessage("pthread_getschedparam(m_Thread, &policy, &param)", 0, "", 133, 1);
        return;
    }
    int target = PlatformPriority(m_Priority, sched_get_priority_min(policy), sched_get_priority_max(policy),
                                  m_DefaultPriority);
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        LogMessage("pthread_setschedparam(m_Thread, policy, &param)", 0, "", 170, 1);
}

timespec Thread::SleepDuration(double seconds)
{
    timespec duration = {0, 0};
    // Also keeps NaN out of the integer conversions below.
    if (!(seconds > 0.0))
        return duration;
    double whole = std::floor(seconds);
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = static_cast<long>((seconds - whole) * 1000000.0) * 1000L;
    return duration;
}

void Thread::Sleep(double seconds)
{
    timespec request = SleepDuration(seconds);
    timespec remaining;
    // A signal cuts nanosleep short; sleep out the rest.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

ThreadID Thread::GetCurrentThreadID()
{
    return pthread_self();
}
