/*
 * Tests the locks, the semaphore and the atomic operations with real threads competing for them.
 * Questions about who holds the mutex are asked from short-lived helper threads, because the
 * answer depends on the asking thread. The contention tests start their threads together through
 * RunConcurrently and compare an exact total, so one lost update is enough to fail them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/core/threads/AtomicOps.h"
#include "Runtime/core/threads/LightweightLock.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/core/threads/Thread.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// The owner is told the mutex is not locked, so only another thread can show that it is held.
// Joining before the return makes the result visible and keeps the captured references valid.
bool IsLockedFromAnotherThread(Mutex& mutex)
{
    bool locked = false;
    std::thread other([&] { locked = mutex.IsLocked(); });
    other.join();
    return locked;
}

// A successful try is undone on the thread that made it, because ownership belongs to that thread;
// the mutex is left as it was found.
bool TryLockFromAnotherThread(Mutex& mutex)
{
    bool taken = false;
    std::thread other(
        [&]
        {
            taken = mutex.TryLock();
            if (taken)
                mutex.Unlock();
        });
    other.join();
    return taken;
}

TEST(MutexTest, OwnerMayRelockAndSeesItAsFree)
{
    Mutex mutex;
    mutex.Lock();
    // Holds nest: Lock makes one, this TryLock a second and the AutoLock below a third. The end of
    // the scope and the two Unlock calls take them back one by one.
    EXPECT_TRUE(mutex.TryLock());
    {
        Mutex::AutoLock again(mutex);
        EXPECT_FALSE(mutex.IsLocked());
        EXPECT_TRUE(IsLockedFromAnotherThread(mutex));
        EXPECT_FALSE(TryLockFromAnotherThread(mutex));
    }
    mutex.Unlock();
    // Still held once.
    EXPECT_TRUE(IsLockedFromAnotherThread(mutex));
    mutex.Unlock();
    EXPECT_FALSE(IsLockedFromAnotherThread(mutex));
    EXPECT_TRUE(TryLockFromAnotherThread(mutex));
}

// Runs body on count threads at once.
template <typename Body> void RunConcurrently(int count, Body body)
{
    // A start gate. Without it the first threads could finish before the last are created, and the
    // bodies would hardly overlap. All threads call the same body object by reference, so it has
    // to bear concurrent calls.
    std::atomic<bool> go(false);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(
            [&]
            {
                while (!go.load())
                    std::this_thread::yield();
                body();
            });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
}

TEST(MutexTest, AutoLockExcludesOtherThreads)
{
    Mutex mutex;
    int64_t counter = 0;
    RunConcurrently(4,
                    [&]
                    {
                        for (int i = 0; i < 20000; ++i)
                        {
                            Mutex::AutoLock lock(mutex);
                            // The read and the write are separate steps on a plain integer. Two
                            // threads inside at once could both read 10 and both write 11, leaving
                            // the total under 4 * 20000 = 80000.
                            counter = counter + 1;
                        }
                    });
    EXPECT_EQ(counter, 80000);
}

TEST(SemaphoreTest, SignalsAreCountedAcrossThreads)
{
    LogCapture capture;
    Semaphore semaphore;
    // Signals given before anyone waits are kept.
    semaphore.Signal();
    semaphore.Signal();
    // Two waits in a row on the signalling thread itself: had the two signals merged into one, the
    // second wait would block forever.
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();

    const int kItems = 1000;
    std::atomic<int> consumed(0);
    std::thread consumer(
        [&]
        {
            // Takes exactly as many signals as the other thread gives, so the join below can
            // return only if none is lost.
            for (int i = 0; i < kItems; ++i)
            {
                semaphore.WaitForSignal();
                ++consumed;
            }
        });
    for (int i = 0; i < kItems; ++i)
        semaphore.Signal();
    consumer.join();
    EXPECT_EQ(consumed.load(), kItems);
    EXPECT_EQ(capture.Text(), "");
}

TEST(LightweightLockTest, SecondLockerWaitsForTheUnlock)
{
    LightweightLock lock;
    std::atomic<bool> trying(false), acquired(false);
    lock.Lock();
    std::thread second(
        [&]
        {
            // Set before Lock, so seeing it true proves only that the thread is about to lock, not
            // that it already waits.
            trying = true;
            lock.Lock();
            acquired = true;
            lock.Unlock();
        });
    while (!trying.load())
        std::this_thread::yield();
    // Give the second thread time to reach the semaphore; whatever the timing, it cannot own the lock.
    Thread::Sleep(0.02);
    EXPECT_FALSE(acquired.load());
    lock.Unlock();
    second.join();
    EXPECT_TRUE(acquired.load());

    // Free again: an uncontended lock does not wait.
    lock.Lock();
    lock.Unlock();
}

TEST(LightweightLockTest, ExcludesOtherThreads)
{
    LightweightLock lock;
    int64_t counter = 0;
    RunConcurrently(4,
                    [&]
                    {
                        for (int i = 0; i < 20000; ++i)
                        {
                            lock.Lock();
                            counter = counter + 1;
                            lock.Unlock();
                        }
                    });
    EXPECT_EQ(counter, 80000);
}

TEST(AtomicOpsTest, AddAndCompareExchangeReturnWhatTheyDid)
{
    volatile int32_t value = 5;
    // The result is the value after the addition: 5 + 3 = 8, then 8 - 10 = -2.
    EXPECT_EQ(AtomicAdd(&value, 3), 8);
    EXPECT_EQ(AtomicAdd(&value, -10), -2);
    EXPECT_EQ(AtomicIncrement(&value), -1);
    EXPECT_EQ(AtomicDecrement(&value), -2);

    // The value to compare comes before the new one. The variable holds -2, not 7, so nothing is
    // written and the result is false.
    EXPECT_FALSE(AtomicCompareExchange(&value, 7, 100));
    EXPECT_EQ(AtomicLoad(&value), -2);
    EXPECT_TRUE(AtomicCompareExchange(&value, -2, 100));
    EXPECT_EQ(AtomicLoad(&value), 100);

    // Incrementing the largest value has to wrap round to the smallest.
    value = INT32_MAX;
    EXPECT_EQ(AtomicIncrement(&value), INT32_MIN);
}

TEST(AtomicOpsTest, ConcurrentUpdatesAreNotLost)
{
    volatile int32_t added = 0;
    volatile int32_t swapped = 0;
    RunConcurrently(4,
                    [&]
                    {
                        for (int i = 0; i < 50000; ++i)
                        {
                            AtomicIncrement(&added);
                            int32_t seen;
                            // Another thread may change swapped between the load and the exchange.
                            // The exchange then fails and the loop reads afresh, so each success
                            // adds exactly one: 4 * 50000 = 200000.
                            do
                                seen = AtomicLoad(&swapped);
                            while (!AtomicCompareExchange(&swapped, seen, seen + 1));
                        }
                    });
    EXPECT_EQ(AtomicLoad(&added), 200000);
    EXPECT_EQ(AtomicLoad(&swapped), 200000);
}
} // namespace
