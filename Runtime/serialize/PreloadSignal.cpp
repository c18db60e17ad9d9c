/*
 * Builds a binary signal from a flag, a mutex and a condition variable. A post is remembered in
 * the flag, so one made before the wait begins is not lost, but posts are not counted: two in a
 * row release a single wait. Waits clear the flag under the same lock that they tested it with.
 * One shared instance links the loading side with the main thread.
 */
#include "Runtime/serialize/PreloadSignal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "Runtime/core/log/Log.h"

namespace
{
void LogSignalError(const char* verb, int code)
{
    char message[96];
    snprintf(message, sizeof(message), "Failed to %s a semaphore (errno:%d)\n", verb, code);
    LogMessage(message, 0, "", __LINE__, 1);
}
} // namespace

PreloadSignal::PreloadSignal() : m_Signaled(false)
{
    int result = pthread_mutex_init(&m_Mutex, nullptr);
    if (result == 0)
    {
        // Timed waits measure against the monotonic clock, so a clock change cannot stretch them.
        pthread_condattr_t attributes;
        // Each step runs only if the one before it succeeded, and result keeps the first error.
        // The pthread calls return their error code instead of setting errno.
        result = pthread_condattr_init(&attributes);
        if (result == 0)
        {
            result = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
            if (result == 0)
                result = pthread_cond_init(&m_Condition, &attributes);
            pthread_condattr_destroy(&attributes);
        }
    }
    if (result != 0)
        LogSignalError("open", result);
}

PreloadSignal::~PreloadSignal()
{
    int result = pthread_cond_destroy(&m_Condition);
    int mutexResult = pthread_mutex_destroy(&m_Mutex);
    if (result == 0)
        result = mutexResult;
    if (result != 0)
        LogSignalError("close", result);
}

void PreloadSignal::Post()
{
    // Setting the flag under the mutex keeps a post from slipping between a waiter's test of the
    // flag and its going to sleep.
    pthread_mutex_lock(&m_Mutex);
    m_Signaled = true;
    int result = pthread_cond_signal(&m_Condition);
    pthread_mutex_unlock(&m_Mutex);
    if (result != 0)
        LogSignalError("post to", result);
}

void PreloadSignal::Wait()
{
    pthread_mutex_lock(&m_Mutex);
    int result = 0;
    // A spurious wake-up finds the flag still clear and waits on.
    while (!m_Signaled && result == 0)
        result = pthread_cond_wait(&m_Condition, &m_Mutex);
    m_Signaled = false;
    pthread_mutex_unlock(&m_Mutex);
    if (result != 0)
        LogSignalError("wait on", result);
}

void PreloadSignal::Reset()
{
    pthread_mutex_lock(&m_Mutex);
    m_Signaled = false;
    pthread_mutex_unlock(&m_Mutex);
}

bool PreloadSignal::WaitFor(double seconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const double whole = std::floor(seconds);
    deadline.tv_sec += time_t(whole);
    deadline.tv_nsec += long((seconds - whole) * 1e9);
    // pthread_cond_timedwait rejects a nanosecond field of a full second or more. One carry is
    // enough, as both parts were below a second.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&m_Mutex);
    int result = 0;
    while (!m_Signaled && result == 0)
        result = pthread_cond_timedwait(&m_Condition, &m_Mutex, &deadline);
    // The flag decides, not the wait's result: a post that arrives just as the time runs out still
    // counts.
    const bool signaled = m_Signaled;
    m_Signaled = false;
    pthread_mutex_unlock(&m_Mutex);
    if (result != 0 && result != ETIMEDOUT)
        LogSignalError("wait on", result);
    return signaled;
}

PreloadSignal& GetLoadingProgressSignal()
{
    // Never torn down: the loading thread may post to it until the very end of the process.
    static PreloadSignal* signal = new PreloadSignal();
    return *signal;
}
