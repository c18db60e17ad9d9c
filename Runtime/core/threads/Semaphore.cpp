#include "Runtime/core/threads/Semaphore.h"

#include <cerrno>
#include <cstdio>

#include "Runtime/core/log/Log.h"

static void LogSemaphoreError(const char* verb, int line)
{
    char message[96];
    snprintf(message, sizeof(message), "Failed to %s a semaphore (errno:%d)\n", verb, errno);
    LogMessage(message, 0, "", line, 1);
}

Semaphore::Semaphore()
{
    if (sem_init(&m_Semaphore, 0, 0) != 0)
        LogSemaphoreError("open", 36);
}

Semaphore::~Semaphore()
{
    if (sem_destroy(&m_Semaphore) != 0)
        LogSemaphoreError("close", 46);
}

void Semaphore::WaitForSignal()
{
    // A signal handler interrupting the wait is not a signal: waiting on keeps the count honest
    // for the lightweight lock and the job scheduler.
    int result;
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        LogSemaphoreError("wait on", 56);
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        LogSemaphoreError("post to", 66);
}
