#include "Runtime/core/jobs/JobScheduler.h"

#include <sched.h>
#include <thread>
#include <unistd.h>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/AtomicOps.h"
#include "Runtime/core/threads/Thread.h"

struct JobScheduler::JobGroup
{
    // -1 while free; 1 for the creator's reference, plus one per job not yet finished.
    volatile int32_t pending = -1;
    int32_t workersInside = 0; // changed under the scheduler lock
    volatile int32_t taken = 0;
    volatile int32_t submitted = 0;
    DynamicArray<JobInfo> jobs;
    Semaphore done;
};

JobScheduler::JobScheduler(int workerCount, int groupCount, int processor)
    : m_Groups(nullptr), m_GroupCount(groupCount > 0 ? groupCount : 0),
      m_WorkerCount(workerCount > 0 ? workerCount : 0), m_Workers(nullptr), m_Quit(false), m_IdleCount(0),
      m_Hint(0)
{
    if (m_GroupCount > 0)
        m_Groups = new JobGroup[m_GroupCount];
    if (m_WorkerCount > 0)
    {
        m_Workers = new Thread[m_WorkerCount];
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            m_Workers[i].SetName("VeltoWorker");
            m_Workers[i].Run(&JobScheduler::WorkerLoop, this, 0, processor < 0 ? -1 : processor + i);
        }
    }
}

JobScheduler::~JobScheduler()
{
    __atomic_store_n(&m_Quit, true, __ATOMIC_SEQ_CST);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_IdleSemaphore.Signal();
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].WaitForExit(true);
    delete[] m_Workers;
    delete[] m_Groups;
}

int JobScheduler::CreateJobGroup(int expectedJobCount)
{
    m_Lock.Lock();
    int found = -1;
    // A group that no worker still sits in can be handed out without waiting.
    for (int pass = 0; pass < 2 && found < 0; ++pass)
    {
        for (int i = 0; i < m_GroupCount; ++i)
        {
            if (AtomicLoad(&m_Groups[i].pending) == -1 && (pass == 1 || m_Groups[i].workersInside == 0))
            {
                found = i;
                break;
            }
        }
    }
    if (found < 0)
    {
        m_Lock.Unlock();
        LogMessage("JobScheduler: too many job groups", 0, "", 301, 1);
        return -1;
    }

    JobGroup& group = m_Groups[found];
    __atomic_store_n(&group.pending, 1, __ATOMIC_SEQ_CST);
    // Workers leave a group only under the lock, after finding it empty.
    while (group.workersInside != 0)
    {
        m_Lock.Unlock();
        sched_yield();
        m_Lock.Lock();
    }
    __atomic_store_n(&group.taken, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&group.submitted, 0, __ATOMIC_SEQ_CST);

    uint64_t wanted = expectedJobCount > 0 ? uint64_t(expectedJobCount) : 0;
    wanted = (wanted + kJobCapacityStep - 1) / kJobCapacityStep * kJobCapacityStep;
    if (wanted > DynamicArray<JobInfo>::kCapacityMask)
        wanted = DynamicArray<JobInfo>::kCapacityMask;
    // Should this fail, the jobs that do not fit run on the submitting thread.
    group.jobs.Reserve(uint32_t(wanted));
    m_Lock.Unlock();
    return found;
}

bool JobScheduler::SubmitJob(int groupIndex, JobFunction function, void* userData, int32_t* result)
{
    if (m_WorkerCount == 0)
    {
        int32_t value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (!IsValidGroup(groupIndex))
    {
        LogMessage("Invalid job group ID", 0, "", 272, 1);
        return false;
    }

    JobGroup& group = m_Groups[groupIndex];
    const int32_t index = group.submitted; // written only by this thread
    // Workers read the job array without the lock, so it cannot grow here: a job past its
    // capacity runs at once instead of being written past the end.
    if (uint32_t(index) >= group.jobs.Capacity())
    {
        int32_t value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }

    AtomicIncrement(&group.pending);
    JobInfo& job = group.jobs.Data()[index];
    job.function = function;
    job.userData = userData;
    job.result = result;
    const int32_t submitted = AtomicIncrement(&group.submitted);

    // Wake no more sleepers than there are jobs to take.
    int32_t toWake = submitted - AtomicLoad(&group.taken);
    for (; toWake > 0 && AtomicLoad(&m_IdleCount) > 0; --toWake)
    {
        if (AtomicDecrement(&m_IdleCount) < 0)
        {
            AtomicIncrement(&m_IdleCount);
            break;
        }
        m_IdleSemaphore.Signal();
    }
    return true;
}

void JobScheduler::WaitForGroup(int groupIndex)
{
    if (!IsValidGroup(groupIndex))
    {
        LogMessage("Invalid job group ID", 0, "", 351, 1);
        return;
    }

    JobGroup& group = m_Groups[groupIndex];
    if (AtomicDecrement(&group.pending) > 0)
    {
        // Draw the workers here, and help instead of blocking while jobs remain.
        __atomic_store_n(&m_Hint, groupIndex, __ATOMIC_SEQ_CST);
        JobInfo job;
        while (TakeJob(group, job))
            RunJob(group, job);
        // Whoever finishes the last job signals, this thread included.
        group.done.WaitForSignal();
    }
    AtomicDecrement(&group.pending);
}

bool JobScheduler::TakeJob(JobGroup& group, JobInfo& job)
{
    for (;;)
    {
        const int32_t taken = AtomicLoad(&group.taken);
        if (taken >= AtomicLoad(&group.submitted))
            return false;
        if (AtomicCompareExchange(&group.taken, taken, taken + 1))
        {
            // The job was written before submitted passed its index.
            job = group.jobs.Data()[taken];
            return true;
        }
    }
}

void JobScheduler::RunJob(JobGroup& group, const JobInfo& job)
{
    const int32_t value = job.function(job.userData);
    if (job.result != nullptr)
    {
        FullMemoryBarrier();
        *job.result = value;
    }
    if (AtomicDecrement(&group.pending) == 0)
        group.done.Signal();
}

bool JobScheduler::FetchJob(int& currentGroup, JobInfo& job)
{
    // Staying on the group being served costs one compare-and-swap and no lock. A worker inside
    // a group keeps it from being handed out again, so its counters stay valid meanwhile.
    if (currentGroup >= 0 && currentGroup == AtomicLoad(&m_Hint) && TakeJob(m_Groups[currentGroup], job))
        return true;

    m_Lock.Lock();
    if (currentGroup >= 0)
        --m_Groups[currentGroup].workersInside;
    currentGroup = -1;
    const int32_t start = AtomicLoad(&m_Hint);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const int index = (start + i) % m_GroupCount;
        if (TakeJob(m_Groups[index], job))
        {
            ++m_Groups[index].workersInside;
            currentGroup = index;
            __atomic_store_n(&m_Hint, index, __ATOMIC_SEQ_CST);
            break;
        }
    }
    m_Lock.Unlock();
    return currentGroup >= 0;
}

int JobScheduler::WorkerLoop(void* self)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(self);
    int currentGroup = -1;
    JobInfo job;
    while (!__atomic_load_n(&scheduler.m_Quit, __ATOMIC_SEQ_CST))
    {
        if (scheduler.FetchJob(currentGroup, job))
        {
            scheduler.RunJob(scheduler.m_Groups[currentGroup], job);
            continue;
        }
        // A sleeping worker sits in no group (FetchJob left it), so no group waits for it.
        AtomicIncrement(&scheduler.m_IdleCount);
        scheduler.m_IdleSemaphore.WaitForSignal();
    }
    return 0;
}

namespace
{
JobScheduler* s_JobScheduler = nullptr;

// The processors the process may run on (its affinity mask), else those of the machine.
int ProcessorCount()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0 && CPU_COUNT(&mask) > 0)
        return CPU_COUNT(&mask);
    int count = int(std::thread::hardware_concurrency());
    if (count <= 0)
        count = int(sysconf(_SC_NPROCESSORS_ONLN));
    return count > 0 ? count : 1;
}
} // namespace

JobScheduler* GetJobScheduler()
{
    return s_JobScheduler;
}

void CreateJobScheduler()
{
    if (s_JobScheduler != nullptr)
        return;
    int workers = ProcessorCount() - 1;
    if (workers > JobScheduler::kMaxWorkerCount)
        workers = JobScheduler::kMaxWorkerCount;
    s_JobScheduler = new JobScheduler(workers, JobScheduler::kDefaultGroupCount, -1);
}

void DestroyJobScheduler()
{
    delete s_JobScheduler;
    s_JobScheduler = nullptr;
}
