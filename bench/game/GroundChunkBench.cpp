// One ground chunk (top strip, front face, edge collider) built per frame from 60 ground points with
// a pit by the chunk builder, against assigning the arrays of that same chunk, already finished, to
// the same meshes and collider with the same mesh calls; "ratio" is build time over assign time.
#include <benchmark/benchmark.h>

#include "bench/support/ScriptBenchHost.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kPoints = 60;
const int kFrames = 20;

MonoMethod* LoopMethod(const char* name)
{
    MonoManager* manager = script_bench::LoadManager(
        VELTO_GAME_BENCH_DATA_DIR,
        {"VeltoEngine.UI.dll", "VeltoUIKit.dll", "VeltoTween.dll", "VeltoRestKit.dll", "VeltoPlugins.dll",
         "VeltoProtobuf.dll", "SerializableClasses.dll", "MySerializer.dll", "VeltoGame.dll",
         "GroundBench.dll"});
    return script_bench::LoopMethod(manager, "GroundBench", "GroundChunkLoops", name);
}

using script_bench::Invoke;

void BM_GroundChunkBuildAgainstArrayAssign(benchmark::State& state)
{
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* build = LoopMethod("BuildChunks");
    MonoMethod* assign = LoopMethod("AssignArrays");
    int vertices = 0;
    // The first chunk's vertex count (the rows and the pit's walls); every build after it makes the same.
    if (prepare == nullptr || build == nullptr || assign == nullptr || !Invoke(prepare, kPoints, vertices) ||
        vertices <= 0)
    {
        state.SkipWithError("the ground benchmark assembly did not load or did not build its first chunk");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"build_us_per_chunk", "assign_us_per_chunk", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(build, kFrames, result) && result == vertices; },
        [&] { benchmark::DoNotOptimize(Invoke(assign, kFrames, result)); });
}
BENCHMARK(BM_GroundChunkBuildAgainstArrayAssign)->Unit(benchmark::kMillisecond);
} // namespace
