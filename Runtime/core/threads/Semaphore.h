#pragma once
#include <semaphore.h>

// Counting semaphore, initial count 0. Failures are logged and the call returns.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void WaitForSignal();
    void Signal();

private:
    sem_t m_Semaphore;
};
