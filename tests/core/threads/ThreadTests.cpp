/*
 * Takes the thread wrapper through running, quitting, joining and running again, as well as a
 * failed start, a refused start and a thread joining itself. The entry functions get a shared
 * struct as their argument and work with the test through its semaphore, its result fields and the
 * thread's quit flag. Results written by a worker are read after the join. Two table tests cover
 * the conversions of sleep times and priorities, and the last test changes the recorded main
 * thread and puts it back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>

#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/core/threads/Thread.h"
#include "tests/core/log/LogCapture.h"

namespace
{
TEST(ThreadSleepTest, DurationIsWholeSecondsAndWholeMicroseconds)
{
    struct Case
    {
        double seconds;
        time_t sec;
        long nsec;
    };
    // Fractions of a microsecond are cut off, not rounded: 0.0000015 s is 1.5 microseconds and
    // gives 1000 ns, while 0.0000004 s gives 0. Negative times become zero.
    const Case cases[] = {
        {1.5, 1, 500000000},  {0.0000004, 0, 0}, {0.0, 0, 0},          {0.02, 0, 20000000},
        {2.25, 2, 250000000}, {-1.0, 0, 0},      {0.0000015, 0, 1000}, {3.0, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        timespec duration = Thread::SleepDuration(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.sec);
        EXPECT_EQ(duration.tv_nsec, c.nsec);
    }
}

TEST(ThreadPriorityTest, EnginePriorityMapsIntoPolicyBounds)
{
    struct Case
    {
        int priority, minPriority, maxPriority, defaultPriority, expected;
    };
    // High maps to the maximum, normal to the default and low to the minimum. Below normal lies
    // halfway between minimum and default, rounded down: (15 + 31) / 2 = 23, and (15 + 16) / 2 =
    // 15. The unnamed values 3 and -1 fall to the minimum.
    const Case cases[] = {
        {kBelowNormalPriority, 15, 47, 31, 23},
        {kHighPriority, 15, 47, 31, 47},
        {kNormalPriority, 15, 47, 31, 31},
        {kLowPriority, 15, 47, 31, 15},
        {3, 15, 47, 31, 15},
        {-1, 15, 47, 31, 15},
        {kBelowNormalPriority, 15, 47, 16, 15},
        {kBelowNormalPriority, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(Thread::PlatformPriority(c.priority, c.minPriority, c.maxPriority, c.defaultPriority),
                  c.expected);
    }
}

// The running entry uses this object through a raw pointer, so a test has to join the thread
// before its Worker goes out of scope.
struct Worker
{
    Thread thread;
    Semaphore go;
    int seen = 0;
    std::string name;
    bool quitSeen = false;
};

// Returns only once quit is signalled, so a test can count on the thread still running until then.
int RunUntilQuit(void* data)
{
    Worker* worker = static_cast<Worker*>(data);
    worker->seen = 1;
    while (!worker->thread.IsQuitSignaled())
        Thread::Sleep(0.001);
    return 0;
}

TEST(ThreadTest, WaitForExitSignalsQuitAndJoins)
{
    LogCapture capture;
    Worker worker;
    ASSERT_TRUE(worker.thread.Run(&RunUntilQuit, &worker));
    EXPECT_TRUE(worker.thread.IsRunning());
    worker.thread.SetPriority(kHighPriority);
    EXPECT_EQ(worker.thread.GetPriority(), kHighPriority);
    // Called without an argument, this raises the quit flag before joining; otherwise the entry
    // would loop on and the join would never end.
    worker.thread.WaitForExit();
    EXPECT_FALSE(worker.thread.IsRunning());
    EXPECT_TRUE(worker.thread.IsQuitSignaled());
    EXPECT_EQ(worker.seen, 1);
    EXPECT_EQ(capture.Text(), "");

    // Joining twice is harmless.
    worker.thread.WaitForExit();
}

// Blocks until the test signals go, which lets the test decide how long the thread stays alive.
// The name and the quit flag are recorded from inside the thread.
int FinishOnGo(void* data)
{
    Worker* worker = static_cast<Worker*>(data);
    worker->go.WaitForSignal();
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    worker->name = name;
    worker->quitSeen = worker->thread.IsQuitSignaled();
    return 0;
}

TEST(ThreadTest, RunningFlagClearsWhenTheEntryReturns)
{
    Worker worker;
    // Leaves the quit flag set: the next run must clear it.
    ASSERT_TRUE(worker.thread.Run(&RunUntilQuit, &worker));
    worker.thread.WaitForExit();
    ASSERT_TRUE(worker.thread.IsQuitSignaled());

    worker.thread.SetName("AVeryLongWorkerName");
    ASSERT_TRUE(worker.thread.Run(&FinishOnGo, &worker));
    worker.go.Signal();
    // Only watches the flag, to show that it clears without a join. The thread still has to be
    // joined afterwards.
    while (worker.thread.IsRunning())
        Thread::Sleep(0.001);
    worker.thread.WaitForExit(false);
    EXPECT_FALSE(worker.quitSeen);
    // The OS keeps 15 characters of a thread name.
    EXPECT_EQ(worker.name, "AVeryLongWorker");
}

TEST(ThreadTest, CreationFailureIsReportedAndLeavesTheThreadStopped)
{
    LogCapture capture;
    Worker worker;
    worker.thread.SetName("Huge");
    // No address space holds a stack this large.
    EXPECT_FALSE(worker.thread.Run(&FinishOnGo, &worker, size_t(1) << 62));
    EXPECT_FALSE(worker.thread.IsRunning());
    EXPECT_TRUE(capture.Contains("Failed to create thread 'Huge'"));
    // No thread was created, so there is nothing to join and the call has to return at once.
    worker.thread.WaitForExit();

    // A failed start does not use up the object: it runs normally now and still carries the name
    // set earlier.
    ASSERT_TRUE(worker.thread.Run(&FinishOnGo, &worker));
    worker.go.Signal();
    worker.thread.WaitForExit(false);
    EXPECT_EQ(worker.name, "Huge");
}

TEST(ThreadTest, RunningAgainBeforeJoiningIsRefused)
{
    LogCapture capture;
    Worker worker;
    ASSERT_TRUE(worker.thread.Run(&FinishOnGo, &worker));
    // The first thread is blocked on go, so it certainly has not been joined when the second Run
    // is tried. One signal is enough later, since only one thread exists.
    EXPECT_FALSE(worker.thread.Run(&FinishOnGo, &worker));
    EXPECT_TRUE(capture.Contains("has not been joined"));
    worker.go.Signal();
    worker.thread.WaitForExit(false);
}

struct SelfJoiner
{
    Thread thread;
    Semaphore joined;
};

int JoinItself(void* data)
{
    SelfJoiner* joiner = static_cast<SelfJoiner*>(data);
    // A join on the calling thread itself comes back with EDEADLK instead of blocking, so the
    // signal after it is reached.
    joiner->thread.WaitForExit();
    joiner->joined.Signal();
    return 0;
}

TEST(ThreadTest, JoiningItselfLogsBothErrors)
{
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's pthread_join stops the process on a thread joining itself.
    GTEST_SKIP() << "a thread joining itself stops the thread sanitizer";
#endif
    LogCapture capture;
    // Static: the trampoline still touches the object after the entry returns, and nobody can
    // join this thread to know when it is done.
    static SelfJoiner joiner;
    joiner.thread.SetName("SelfJoiner");
    ASSERT_TRUE(joiner.thread.Run(&JoinItself, &joiner));
    // Both messages are logged before this signal, so the capture may be checked once the wait
    // returns.
    joiner.joined.WaitForSignal();
    EXPECT_TRUE(capture.Contains("***Thread 'SelfJoiner' tried to join itself!***"));
    EXPECT_TRUE(capture.Contains("Error joining threads: " + std::to_string(EDEADLK)));
    // The handle is gone, so joining again from here does nothing.
    joiner.thread.WaitForExit();
}

TEST(MainThreadTest, RecordedAtStartAndOnRequest)
{
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_TRUE(pthread_equal(GetMainThreadID(), Thread::GetCurrentThreadID()));

    bool workerIsMain = true, workerAfterRecord = false;
    std::thread worker(
        [&]
        {
            workerIsMain = CurrentThreadIsMainThread();
            // The record is process-wide: from here the worker counts as the main thread and the
            // test's own thread no longer does.
            RecordMainThreadID();
            workerAfterRecord = CurrentThreadIsMainThread();
        });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_TRUE(workerAfterRecord);
    EXPECT_FALSE(CurrentThreadIsMainThread());

    // Puts the real main thread back, so that tests running later in the process do not see the
    // finished worker recorded.
    RecordMainThreadID();
    EXPECT_TRUE(CurrentThreadIsMainThread());
}
} // namespace
