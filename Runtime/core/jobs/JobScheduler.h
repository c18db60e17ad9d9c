#pragma once
// Small jobs (a function and its user data) run on "VeltoWorker" threads. Jobs are submitted into
// a job group; the thread that created the group waits for it and runs what is left meanwhile.
#include <cstdint>

#include "Runtime/core/threads/LightweightLock.h"
#include "Runtime/core/threads/Semaphore.h"

class Thread;

typedef int32_t (*JobFunction)(void* userData);

struct JobInfo // 24 bytes
{
    JobFunction function;
    void* userData;
    int32_t* result; // may be null
};

class JobScheduler
{
public:
    enum
    {
        kMaxWorkerCount = 128,
        kDefaultGroupCount = 16,
        // Job arrays grow in steps of this many jobs.
        kJobCapacityStep = 256,
    };

    // With no workers every job runs on the submitting thread. A negative processor leaves
    // the workers unassigned; otherwise worker i gets processor + i.
    JobScheduler(int workerCount, int groupCount, int processor = -1);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // The group holds at least expectedJobCount jobs. -1 (logged) when every group is in use.
    int CreateJobGroup(int expectedJobCount);
    // Only the thread that created the group submits to it and waits for it. A job beyond the
    // group's capacity runs at once on the caller. False (logged) for an unknown group id.
    bool SubmitJob(int group, JobFunction function, void* userData, int32_t* result);
    // Runs the group's remaining jobs on the caller, waits for the rest and frees the group;
    // every result slot is written when it returns.
    void WaitForGroup(int group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobGroup;

    static int WorkerLoop(void* scheduler);
    bool IsValidGroup(int group) const { return group >= 0 && group < m_GroupCount; }
    bool FetchJob(int& currentGroup, JobInfo& job);
    static bool TakeJob(JobGroup& group, JobInfo& job);
    static void RunJob(JobGroup& group, const JobInfo& job);

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    volatile bool m_Quit;
    // Guards group selection: creating groups and workers entering or leaving them.
    LightweightLock m_Lock;
    Semaphore m_IdleSemaphore;
    volatile int32_t m_IdleCount; // workers asleep or about to sleep
    volatile int32_t m_Hint;      // group most recently served
};

// The process-wide scheduler: null before CreateJobScheduler and after DestroyJobScheduler.
JobScheduler* GetJobScheduler();
// One worker per processor beyond the first (at most 128), 16 groups.
void CreateJobScheduler();
void DestroyJobScheduler();
