/*
 * Runs small jobs through a JobScheduler and checks how often they ran, on which thread and with
 * what result. A typical test creates a group, submits jobs that point into storage owned by the
 * test, and calls WaitForGroup, which also gives the group back; results may be read once it
 * returns. The parameterised tests repeat this with zero, one and seven workers, because without
 * workers a job runs inside SubmitJob. The last two tests use the process-wide scheduler instead,
 * which has to be created and destroyed in pairs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

#include "Runtime/core/jobs/JobScheduler.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// The atomic member makes this type impossible to copy, so a vector of it is built at its final
// size and never grown.
struct CountedJob
{
    std::atomic<int>* runs;
    int32_t index;
    pthread_t submitter;
    std::atomic<bool> ranOnSubmitter;
};

// Counts the run and records whether it happened on the submitting thread. The result is 1 for job
// 0 and 22 for job 3, so for these indexes it is never the -1 that result slots start with, and a
// slot written by the wrong job shows up.
int32_t RunCountedJob(void* data)
{
    CountedJob& job = *static_cast<CountedJob*>(data);
    job.runs->fetch_add(1);
    job.ranOnSubmitter.store(pthread_equal(pthread_self(), job.submitter) != 0);
    return job.index * 7 + 1;
}

// Jobs of one group with their run counters and result slots.
struct JobBatch
{
    // The scheduler is handed raw pointers into these vectors, so they keep their size from here
    // on, and a batch must outlive the wait for its group.
    explicit JobBatch(int count) : runs(count), jobs(count), results(count, -1)
    {
        for (int i = 0; i < count; ++i)
        {
            runs[i].store(0);
            jobs[i].runs = &runs[i];
            jobs[i].index = i;
            jobs[i].submitter = pthread_self();
            jobs[i].ranOnSubmitter.store(false);
        }
    }

    // A failed ASSERT here leaves this method but not the calling test, which goes on to its wait
    // and its own checks.
    void Submit(JobScheduler& scheduler, int group)
    {
        for (size_t i = 0; i < jobs.size(); ++i)
            ASSERT_TRUE(scheduler.SubmitJob(group, &RunCountedJob, &jobs[i], &results[i]));
    }

    // Call it after WaitForGroup: the result slots are plain integers, and the wait is what orders
    // the workers' writes before these reads.
    void ExpectEachRanOnceWithItsResult() const
    {
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            ASSERT_EQ(runs[i].load(), 1) << "job " << i;
            ASSERT_EQ(results[i], int32_t(i) * 7 + 1) << "job " << i;
        }
    }

    std::vector<std::atomic<int>> runs;
    std::vector<CountedJob> jobs;
    std::vector<int32_t> results;
};

class JobSchedulerWorkers : public ::testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobSchedulerWorkers, ::testing::Values(0, 1, 7));

TEST_P(JobSchedulerWorkers, EveryJobRunsOnceAndItsResultIsInPlaceAfterTheWait)
{
    JobScheduler scheduler(GetParam(), JobScheduler::kDefaultGroupCount);
    // Several groups in flight at once, over enough rounds to reuse every group.
    const int kGroupsAtOnce = 4;
    const int kJobCounts[kGroupsAtOnce] = {1, 255, 256, 700};
    for (int round = 0; round < 12; ++round)
    {
        // Lives until all four waits of the round are done, since jobs of a later group may still
        // be running while an earlier group is checked.
        std::vector<std::unique_ptr<JobBatch>> batches;
        int groups[kGroupsAtOnce];
        for (int g = 0; g < kGroupsAtOnce; ++g)
        {
            groups[g] = scheduler.CreateJobGroup(kJobCounts[g]);
            ASSERT_GE(groups[g], 0);
            batches.emplace_back(new JobBatch(kJobCounts[g]));
            batches.back()->Submit(scheduler, groups[g]);
        }
        for (int g = 0; g < kGroupsAtOnce; ++g)
        {
            scheduler.WaitForGroup(groups[g]);
            batches[g]->ExpectEachRanOnceWithItsResult();
        }
    }
}

TEST_P(JobSchedulerWorkers, GroupsComeBackFreeAndASeventeenthIsRefused)
{
    JobScheduler scheduler(GetParam(), JobScheduler::kDefaultGroupCount);
    for (int round = 0; round < 2; ++round)
    {
        // A new capture for each round, so the refusal logged at the end of the first round is not
        // found by the second round's check that nothing was refused yet.
        LogCapture capture;
        std::vector<int> groups;
        for (int i = 0; i < JobScheduler::kDefaultGroupCount; ++i)
        {
            groups.push_back(scheduler.CreateJobGroup(0));
            ASSERT_GE(groups.back(), 0);
        }
        EXPECT_FALSE(capture.Contains("too many"));
        // All groups are taken at this point and none has been waited for, so the next request
        // gets -1. The second round succeeds only if the waits below really gave the groups back.
        EXPECT_EQ(scheduler.CreateJobGroup(1), -1);
        EXPECT_TRUE(capture.Contains("JobScheduler: too many job groups"));
        // Waiting for a group without jobs frees it at once.
        for (int group : groups)
            scheduler.WaitForGroup(group);
    }
}

TEST_P(JobSchedulerWorkers, BadGroupIdsAreRejectedAndTouchNoGroup)
{
    const int kBadIds[] = {-1, -2, JobScheduler::kDefaultGroupCount, 1000};
    JobScheduler scheduler(GetParam(), JobScheduler::kDefaultGroupCount);
    for (int id : kBadIds)
    {
        LogCapture capture;
        int32_t result = -1;
        CountedJob job{nullptr, 0, pthread_self(), {false}};
        std::atomic<int> runs(0);
        // Set after the aggregate initialisation because the counter is declared later than the
        // job. It must be in place before SubmitJob, which may run the job at once.
        job.runs = &runs;
        const bool accepted = scheduler.SubmitJob(id, &RunCountedJob, &job, &result);
        if (GetParam() == 0)
        {
            // Without workers the job runs at once and no group is involved.
            EXPECT_TRUE(accepted);
            EXPECT_EQ(runs.load(), 1);
        }
        else
        {
            EXPECT_FALSE(accepted) << id;
            EXPECT_EQ(runs.load(), 0);
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(capture.Contains("Invalid job group ID")) << id;
        }

        // Opened after SubmitJob has logged its own message, so the text looked for here comes
        // from WaitForGroup. That call rejects the id with zero workers too, unlike SubmitJob.
        LogCapture waitCapture;
        scheduler.WaitForGroup(id);
        EXPECT_TRUE(waitCapture.Contains("Invalid job group ID")) << id;
    }
    // Every group is still free and usable.
    std::vector<int> groups;
    // Taking the full number of groups shows that no bad id used one up. Just the first group gets
    // jobs; the others are waited for empty.
    for (int i = 0; i < JobScheduler::kDefaultGroupCount; ++i)
    {
        groups.push_back(scheduler.CreateJobGroup(4));
        ASSERT_GE(groups.back(), 0);
    }
    JobBatch batch(4);
    batch.Submit(scheduler, groups[0]);
    for (int group : groups)
        scheduler.WaitForGroup(group);
    batch.ExpectEachRanOnceWithItsResult();
}

TEST_P(JobSchedulerWorkers, JobsBeyondTheGroupsCapacityRunAtOnceOnTheSubmitter)
{
    JobScheduler scheduler(GetParam(), JobScheduler::kDefaultGroupCount);
    // A fresh group asked for one job holds one capacity step.
    const int kHeld = JobScheduler::kJobCapacityStep;
    // With a step of 10 this would be 23 jobs: indexes 0 to 9 fit in the group, and 10 to 22 must
    // run inside SubmitJob.
    const int kCount = kHeld * 2 + 3;
    int group = scheduler.CreateJobGroup(1);
    ASSERT_GE(group, 0);
    JobBatch batch(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        ASSERT_TRUE(scheduler.SubmitJob(group, &RunCountedJob, &batch.jobs[i], &batch.results[i]));
        // The limit goes by the number of jobs submitted, not by those still pending: even if
        // workers have finished earlier jobs by now, the group takes no more. These checks need no
        // wait, because the job ran on this thread.
        if (i >= kHeld)
        {
            ASSERT_EQ(batch.runs[i].load(), 1) << i;
            ASSERT_TRUE(batch.jobs[i].ranOnSubmitter.load()) << i;
        }
    }
    scheduler.WaitForGroup(group);
    batch.ExpectEachRanOnceWithItsResult();
}

TEST(JobScheduler, WithoutWorkersSubmitRunsTheJobOnTheCaller)
{
    JobScheduler scheduler(0, JobScheduler::kDefaultGroupCount);
    int group = scheduler.CreateJobGroup(8);
    ASSERT_GE(group, 0);
    JobBatch batch(3);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(scheduler.SubmitJob(group, &RunCountedJob, &batch.jobs[i], &batch.results[i]));
        // Read before any wait, which is valid only because the job has already run inside
        // SubmitJob.
        EXPECT_EQ(batch.results[i], i * 7 + 1);
        EXPECT_TRUE(batch.jobs[i].ranOnSubmitter.load());
    }
    // A null result slot is allowed.
    EXPECT_TRUE(scheduler.SubmitJob(group, &RunCountedJob, &batch.jobs[0], nullptr));
    // The first job was submitted twice, so its counter is 2 and the batch's ran-once check would
    // fail here.
    EXPECT_EQ(batch.runs[0].load(), 2);
    scheduler.WaitForGroup(group);
}

struct NamedJob
{
    std::atomic<bool> ran{false};
    char threadName[32] = {};
};

int32_t RecordThreadName(void* data)
{
    NamedJob& job = *static_cast<NamedJob*>(data);
    pthread_getname_np(pthread_self(), job.threadName, sizeof(job.threadName));
    // Stored last: a thread that sees ran as true can then read the complete name without a lock.
    job.ran.store(true);
    return 0;
}

// Keeps polling for a bounded while; the outcome, not the time taken, is what is checked.
template <typename Condition> bool PollFor(Condition condition)
{
    // The sleeps add up to at least 10 seconds (2000 times 5 ms) before giving up, and the
    // condition is tested once more after the last one.
    for (int i = 0; i < 2000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

TEST(JobScheduler, WorkersNamedVeltoWorkerTakeJobsWithoutTheWaiter)
{
    JobScheduler scheduler(2, JobScheduler::kDefaultGroupCount);
    int group = scheduler.CreateJobGroup(64);
    ASSERT_GE(group, 0);
    // A worker between finding nothing and falling asleep misses one wake-up, so submit again
    // until one job is taken; the waiter is never called meanwhile.
    std::vector<std::unique_ptr<NamedJob>> jobs;
    bool taken = false;
    // At most 64 jobs go into a group created for 64, so none overflows and runs on this thread,
    // which would set ran without any worker.
    for (int attempt = 0; attempt < 64 && !taken; ++attempt)
    {
        jobs.emplace_back(new NamedJob);
        NamedJob* job = jobs.back().get();
        ASSERT_TRUE(scheduler.SubmitJob(group, &RecordThreadName, job, nullptr));
        taken = PollFor([job] { return job->ran.load(); });
    }
    ASSERT_TRUE(taken);
    // Jobs the waiter runs below are on its own thread: only the earlier ones tell.
    for (const auto& job : jobs)
    {
        if (job->ran.load())
        {
            EXPECT_STREQ(job->threadName, "VeltoWorker");
        }
    }
    scheduler.WaitForGroup(group);
    // The wait also finishes the jobs no worker took, so by now every one has run, whatever thread
    // it ran on.
    for (const auto& job : jobs)
        EXPECT_TRUE(job->ran.load());
}

struct BlockingJob
{
    std::atomic<bool>* started;
    std::atomic<bool>* release;
    pthread_t waiter;
};

// Holds the worker that runs it; the waiting thread would run it without blocking.
int32_t BlockOnWorker(void* data)
{
    // Several submissions may share one BlockingJob. Copies left in the queue return at once on
    // the waiting thread; without that test the waiter could block on a flag that only it sets.
    BlockingJob& job = *static_cast<BlockingJob*>(data);
    if (pthread_equal(pthread_self(), job.waiter))
        return 0;
    job.started->store(true);
    while (!job.release->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

TEST(JobScheduler, TheWaiterRunsTheGroupsJobsWhileTheWorkerIsBusy)
{
    JobScheduler scheduler(1, JobScheduler::kDefaultGroupCount);
    std::atomic<bool> started(false), release(false);
    BlockingJob blocker{&started, &release, pthread_self()};

    int busyGroup = scheduler.CreateJobGroup(64);
    ASSERT_GE(busyGroup, 0);
    bool workerHeld = false;
    // Goes on until the single worker is known to sit inside BlockOnWorker. From then on nothing
    // but the waiting thread is free to run the second group.
    for (int attempt = 0; attempt < 64 && !workerHeld; ++attempt)
    {
        ASSERT_TRUE(scheduler.SubmitJob(busyGroup, &BlockOnWorker, &blocker, nullptr));
        workerHeld = PollFor([&] { return started.load(); });
    }
    ASSERT_TRUE(workerHeld);

    int group = scheduler.CreateJobGroup(300);
    ASSERT_GE(group, 0);
    JobBatch batch(300);
    batch.Submit(scheduler, group);
    scheduler.WaitForGroup(group);
    batch.ExpectEachRanOnceWithItsResult();
    for (const CountedJob& job : batch.jobs)
        ASSERT_TRUE(job.ranOnSubmitter.load());

    // Must come before the wait: the worker's job ends only when this flag is set, so the other
    // order would never return.
    release.store(true);
    scheduler.WaitForGroup(busyGroup);
}

// Counts the processors the calling thread may run on, which can be fewer than the machine has.
// Process id 0 means the caller.
int AllowedProcessors()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    EXPECT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    return CPU_COUNT(&mask);
}

TEST(JobScheduler, ProcessSchedulerHasAWorkerPerExtraProcessor)
{
    ASSERT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    int processors = AllowedProcessors();
    if (processors <= 0)
        processors = 1;
    // One processor is left for the thread that waits and the rest is capped: 4 processors give 3
    // workers if the cap allows it, and 1 processor gives none.
    const int expected =
        processors - 1 < JobScheduler::kMaxWorkerCount ? processors - 1 : JobScheduler::kMaxWorkerCount;
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), expected);
    EXPECT_EQ(GetJobScheduler()->GetGroupCount(), 16);

    JobScheduler& scheduler = *GetJobScheduler();
    int group = scheduler.CreateJobGroup(100);
    JobBatch batch(100);
    batch.Submit(scheduler, group);
    scheduler.WaitForGroup(group);
    batch.ExpectEachRanOnceWithItsResult();

    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
}
// A process pinned to some of the machine's processors gets a worker per extra processor it may
// run on, not per processor of the machine.
TEST(JobScheduler, ProcessSchedulerCountsTheProcessorsOfItsAffinityMask)
{
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    // The first two processors the process may run on (one where it may run on only one).
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &saved))
        {
            CPU_SET(cpu, &pinned);
            ++kept;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof(pinned), &pinned), 0);
    CreateJobScheduler();
    // The count is copied out so that the scheduler can be destroyed and the mask restored before
    // anything is checked. -1 stands for no scheduler and cannot match, because kept is at least 1
    // and the expected count at least 0.
    const int workers = GetJobScheduler() != nullptr ? GetJobScheduler()->GetWorkerCount() : -1;
    DestroyJobScheduler();
    // Later tests in this process would otherwise run on the reduced set of processors.
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
    EXPECT_EQ(workers, kept - 1);
}
} // namespace
