#pragma once
// Spreads a pass over many animators across the job scheduler's workers in a few contiguous
// batches: a worker's wake-up costs about as much as one animator's pose work, so it is paid once
// per batch rather than once per animator.
#include <cstddef>

#include "Runtime/core/jobs/JobScheduler.h"

namespace tarvel
{
// Runs function(items[i]) for every item and returns when all have run. Without a scheduler, or
// with too few items to share, everything runs on the caller.
void RunJobBatches(JobScheduler* scheduler, void* const* items, size_t count, JobFunction function);
} // namespace tarvel
