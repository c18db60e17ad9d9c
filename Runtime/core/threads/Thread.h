#pragma once
#include <pthread.h>
#include <cstddef>
#include <ctime>

#include "Runtime/core/threads/Semaphore.h"

typedef pthread_t ThreadID;

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// Records the calling thread as the main thread (static initialisation and runtime start-up).
void RecordMainThreadID();
ThreadID GetMainThreadID();
bool CurrentThreadIsMainThread();

// An engine thread: gets its temporary-memory allocator at start and gives it back at exit.
// The quit-requested flag is the only stop signal; entry functions poll it.
class Thread
{
public:
    typedef int (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Returns false (and logs) when the thread could not be created.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);
    void WaitForExit(bool signalQuit = true);
    // Taken at the next Run when the thread is not running.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    // The text must outlive the thread. The OS thread gets its first 15 characters.
    void SetName(const char* name);

    bool IsRunning() const { return __atomic_load_n(&m_Running, __ATOMIC_SEQ_CST); }
    bool IsQuitSignaled() const { return __atomic_load_n(&m_QuitRequested, __ATOMIC_SEQ_CST); }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();

    // Scheduling priority for an engine priority, within the policy's bounds.
    static int PlatformPriority(int priority, int minPriority, int maxPriority, int defaultPriority);
    // Whole seconds rounded down, the fraction in whole microseconds.
    static timespec SleepDuration(double seconds);

private:
    static void* Trampoline(void* self);
    void ApplyPriority();
    void ApplyName();

    pthread_t m_Thread;
    bool m_HasThread;
    int m_DefaultPriority;
    int m_Processor; // stored only: threads are not pinned here
    void* m_UserData;
    EntryFunction m_Entry;
    volatile bool m_Running;
    volatile bool m_QuitRequested;
    int m_Priority;
    const char* m_Name;
    // Holds the new thread back until Run has stored its handle: the entry may use the Thread.
    Semaphore m_Started;
};
