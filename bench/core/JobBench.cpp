#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "Runtime/core/jobs/JobScheduler.h"

namespace
{
int32_t EmptyJob(void*)
{
    return 0;
}

// Seconds to push count empty jobs through one group and wait for it.
double RunEmptyJobs(JobScheduler& scheduler, int count)
{
    const auto start = std::chrono::steady_clock::now();
    const int group = scheduler.CreateJobGroup(count);
    for (int i = 0; i < count; ++i)
        scheduler.SubmitJob(group, &EmptyJob, nullptr, nullptr);
    scheduler.WaitForGroup(group);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Scheduler overhead per empty job: all workers against running every job inline, in one run.
void BM_JobSchedulerEmptyJobs(benchmark::State& state)
{
    const int jobsPerGroup = int(state.range(0));
    int workers = int(std::thread::hardware_concurrency()) - 1;
    if (workers < 1)
        workers = 1;
    if (workers > JobScheduler::kMaxWorkerCount)
        workers = JobScheduler::kMaxWorkerCount;
    JobScheduler pooled(workers, JobScheduler::kDefaultGroupCount);
    JobScheduler inlineOnly(0, JobScheduler::kDefaultGroupCount);

    double pooledSeconds = 0, inlineSeconds = 0;
    int64_t rounds = 0;
    for (auto _ : state)
    {
        pooledSeconds += RunEmptyJobs(pooled, jobsPerGroup);
        inlineSeconds += RunEmptyJobs(inlineOnly, jobsPerGroup);
        ++rounds;
    }
    const double jobs = double(rounds) * jobsPerGroup;
    state.counters["workers"] = workers;
    state.counters["workers_jobs_per_s"] = jobs / pooledSeconds;
    state.counters["inline_jobs_per_s"] = jobs / inlineSeconds;
    state.counters["workers_ns_per_job"] = pooledSeconds * 1e9 / jobs;
    state.counters["inline_ns_per_job"] = inlineSeconds * 1e9 / jobs;
    // Above 1: a job costs that many times more through the workers than inline.
    state.counters["overhead_ratio"] = (pooledSeconds / jobs) / (inlineSeconds / jobs);
}
BENCHMARK(BM_JobSchedulerEmptyJobs)->Arg(256)->Arg(4096)->UseRealTime();
} // namespace
