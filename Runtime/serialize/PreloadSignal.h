#pragma once
#include <pthread.h>

// A binary signal over a condition variable: Post sets it, Wait blocks until it is set and
// clears it, Reset clears it. It lives as long as its owner, so a post never meets a signal that
// is being torn down. Failing calls log "Failed to %s a semaphore (errno:%d)\n".
class PreloadSignal
{
public:
    PreloadSignal();
    ~PreloadSignal();
    PreloadSignal(const PreloadSignal&) = delete;
    PreloadSignal& operator=(const PreloadSignal&) = delete;

    void Post();
    void Wait();
    // Waits at most the given time; true when the signal was set (and is now cleared).
    bool WaitFor(double seconds);
    void Reset();

private:
    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Condition;
    bool m_Signaled;
};

// Posted by the loading side whenever it has something for the main thread (objects to
// integrate, an operation waiting for its main-thread half, a finished operation), so a
// main-thread wait between steps ends as soon as there is work instead of after its full time.
PreloadSignal& GetLoadingProgressSignal();
