#include "Runtime/animator/AnimatorJobs.h"

#include <algorithm>

namespace tarvel
{
namespace
{
// Fewer items than this per batch cost more in wake-ups than they save.
const size_t kMinItemsPerBatch = 4;

struct JobBatch
{
    JobFunction function;
    void* const* items;
    size_t count;
};

int32_t RunBatch(void* data)
{
    const JobBatch& batch = *static_cast<const JobBatch*>(data);
    for (size_t i = 0; i < batch.count; ++i)
        batch.function(batch.items[i]);
    return 0;
}
} // namespace

void RunJobBatches(JobScheduler* scheduler, void* const* items, size_t count, JobFunction function)
{
    const size_t workers = scheduler != nullptr ? size_t(scheduler->GetWorkerCount()) : 0;
    // One batch per worker and one for the caller, which runs what is left when it waits.
    const size_t batches = std::min(workers + 1, count / kMinItemsPerBatch);
    const int group = batches > 1 ? scheduler->CreateJobGroup(int(batches)) : -1;
    if (group < 0)
    {
        for (size_t i = 0; i < count; ++i)
            function(items[i]);
        return;
    }
    JobBatch work[JobScheduler::kMaxWorkerCount + 1];
    size_t first = 0;
    for (size_t b = 0; b < batches; ++b)
    {
        const size_t end = count * (b + 1) / batches;
        work[b] = JobBatch{function, items + first, end - first};
        if (!scheduler->SubmitJob(group, &RunBatch, &work[b], nullptr))
            RunBatch(&work[b]);
        first = end;
    }
    scheduler->WaitForGroup(group);
}
} // namespace tarvel
