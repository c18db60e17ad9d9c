#pragma once
#include <pthread.h>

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

class Thread
{
public:
    typedef int (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Returns false (and logs) when the thread could not be created.
    bool Run(EntryFunction entry, void* userData, unsigned stackSize = 0, int processor = -1);
    void WaitForExit(bool signalQuit = true);
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetName(const char* name) { m_Name = name; }

    bool IsRunning() const { return m_Running; }
    bool IsQuitSignaled() const { return m_QuitRequested; }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();

private:
    static void* Trampoline(void* self);
    void ApplyPriority();

    pthread_t m_Thread;
    bool m_HasThread;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_Entry;
    volatile bool m_Running;
    volatile bool m_QuitRequested;
    int m_Priority;
    const char* m_Name;
};
