// 1 000 running position tweens stepped per frame by the tween engine's pass over its pool,
// against a plain script loop lerping 1 000 transforms between the same ends, each timed in the
// same iteration; "ratio" is tween time over plain time per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/ScriptBenchHost.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kObjects = 1000;
const int kFrames = 20;

// The engine module, the tween engine and the loops' assembly.
MonoManager* LoadTweenBenchManager()
{
    return script_bench::LoadManager(VELTO_TWEEN_BENCH_DATA_DIR, {"VeltoTween.dll", "TweenBench.dll"});
}

MonoMethod* LoopMethod(const char* name)
{
    return script_bench::LoopMethod(LoadTweenBenchManager(), "TweenBench", "TweenLoops", name);
}

using script_bench::Invoke;

void BM_TweenStepAgainstPlainLerp(benchmark::State& state)
{
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* tweens = LoopMethod("StepTweens");
    MonoMethod* plain = LoopMethod("LerpPlain");
    int started = 0;
    if (prepare == nullptr || tweens == nullptr || plain == nullptr || !Invoke(prepare, kObjects, started) ||
        started != kObjects)
    {
        state.SkipWithError("the tween benchmark assembly did not load or did not start its tweens");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"tween_us_per_frame", "lerp_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(tweens, kFrames, result) && result > 0; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_TweenStepAgainstPlainLerp)->Unit(benchmark::kMillisecond);

// 1 000 running option-table audio tweens stepped by their frame driver, against a plain loop
// setting the volume and pitch of 1 000 sources; "ratio" is tween time over plain time per frame.
MonoMethod* HashLoopMethod(const char* name)
{
    return script_bench::LoopMethod(LoadTweenBenchManager(), "TweenBench", "HashTweenLoops", name);
}

void BM_HashAudioTweenAgainstPlainLerp(benchmark::State& state)
{
    MonoMethod* prepare = HashLoopMethod("Prepare");
    MonoMethod* tweens = HashLoopMethod("StepTweens");
    MonoMethod* plain = HashLoopMethod("LerpPlain");
    int started = 0;
    if (prepare == nullptr || tweens == nullptr || plain == nullptr || !Invoke(prepare, kObjects, started) ||
        started != kObjects)
    {
        state.SkipWithError("the option-table tween loops did not load or did not start their tweens");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"tween_us_per_frame", "lerp_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(tweens, kFrames, result) && result == kObjects; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_HashAudioTweenAgainstPlainLerp)->Unit(benchmark::kMillisecond);

// 500 running path tweens over 8 control points stepped by their frame driver, against a plain
// loop evaluating the same curves and placing as many objects; "ratio" is tween time over plain.
const int kPathObjects = 500;

MonoMethod* PathLoopMethod(const char* name)
{
    return script_bench::LoopMethod(LoadTweenBenchManager(), "TweenBench", "HashTweenPathLoops", name);
}

void BM_HashPathTweenAgainstPlainCurve(benchmark::State& state)
{
    MonoMethod* prepare = PathLoopMethod("Prepare");
    MonoMethod* tweens = PathLoopMethod("StepTweens");
    MonoMethod* plain = PathLoopMethod("PlacePlain");
    int started = 0;
    if (prepare == nullptr || tweens == nullptr || plain == nullptr ||
        !Invoke(prepare, kPathObjects, started) || started != kPathObjects)
    {
        state.SkipWithError("the path tween loops did not load or did not start their tweens");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"tween_us_per_frame", "curve_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(tweens, kFrames, result) && result == kPathObjects; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_HashPathTweenAgainstPlainCurve)->Unit(benchmark::kMillisecond);
} // namespace
