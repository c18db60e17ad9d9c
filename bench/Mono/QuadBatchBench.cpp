// The game's quad batch: 1 000 moving quads placed and committed to their one mesh per frame,
// against assigning the same vertex and normal arrays to a mesh. "ratio" is the batch's time over
// the plain assignment's.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Runtime/objects/BehaviourManager.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
// Times two script loops side by side in each iteration, after a Prepare call has been given the
// quad count. Both loops answer with the number of quads they handled, and that number is compared
// with kQuads, so a run that did less work ends in an error instead of being reported as fast.
const int kQuads = 1000;

MonoMethod* Loop(const char* name, int parameterCount)
{
    return FindBenchMethod(VELTO_GAME_BENCH_DLL, "GameBench", "QuadBatchLoops", name, parameterCount);
}

// A missing method, a failed call and a null result all become -1, which cannot equal kQuads, so
// callers pass on what Loop returns without a null check.
int CallForCount(MonoMethod* method, void** arguments = nullptr)
{
    MonoObject* result = nullptr;
    if (method == nullptr || !InvokeBenchMethod(method, arguments, &result) || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

void BM_QuadBatchCommitAgainstOneMeshAssignment(benchmark::State& state)
{
    if (LoadBehaviourBenchMonoManager() == nullptr)
    {
        state.SkipWithError("the benchmark scripting host did not start");
        return;
    }
    // The benchmark library may enter this function several times in one process, so the managers
    // are created only when absent.
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    int count = kQuads;
    void* arguments[] = {&count};
    if (CallForCount(Loop("Prepare", 1), arguments) != kQuads)
    {
        state.SkipWithError("the quad batch benchmark assembly did not load");
        return;
    }
    MonoMethod* commit = Loop("CommitMovingQuads", 0);
    MonoMethod* assign = Loop("AssignArrays", 0);
    SideBySideTimer timer;
    for (auto _ : state)
    {
        if (timer.Measured([&] { return CallForCount(commit); }) != kQuads ||
            timer.Baseline([&] { return CallForCount(assign); }) != kQuads)
        {
            state.SkipWithError("a side handled the wrong number of quads");
            return;
        }
    }
    timer.Report(state, {"batch_ns_per_quad", "assign_ns_per_quad", SideUnit::kNanoseconds, kQuads});
}
BENCHMARK(BM_QuadBatchCommitAgainstOneMeshAssignment)->Unit(benchmark::kMicrosecond);
} // namespace
