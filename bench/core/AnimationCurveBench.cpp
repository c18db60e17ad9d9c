/*
 * Times the evaluation of animation curves and colour gradients. The curve benchmarks build the
 * same kind of curve at 4 and 64 keys and differ in how the time moves: in small steps or in
 * jumps. The gradient benchmark sweeps slowly through eight colour and eight alpha keys.
 */
#include <benchmark/benchmark.h>

#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/math/Gradient.h"

namespace
{
AnimationCurve MakeBenchCurve(int keyCount)
{
    AnimationCurve curve;
    for (int i = 0; i < keyCount; ++i)
    {
        // Keys lie one unit apart with values 0, 2, 4, 1, 3 and then again, so neighbouring keys
        // differ.
        Keyframe key(float(i), float((i * 7) % 5));
        key.inSlope = key.outSlope = 0.5F;
        curve.AddKey(key);
    }
    return curve;
}

// Slowly moving times: almost every call is a cache hit or a neighbour step.
void BM_CurveEvaluateSteady(benchmark::State& state)
{
    AnimationCurve curve = MakeBenchCurve(int(state.range(0)));
    const float end = float(state.range(0) - 1);
    float t = 0.0F;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        // About 100 calls fall between two keys before the next segment is reached.
        t += 0.01F;
        if (t > end)
            t = 0.0F;
    }
}
BENCHMARK(BM_CurveEvaluateSteady)->Arg(4)->Arg(64);

// Jumping times defeat the cache and the neighbour search.
void BM_CurveEvaluateScattered(benchmark::State& state)
{
    AnimationCurve curve = MakeBenchCurve(int(state.range(0)));
    const float end = float(state.range(0) - 1);
    unsigned seed = 12345;
    for (auto _ : state)
    {
        // Unsigned arithmetic wraps, which this generator relies on. Dropping the low 8 bits
        // leaves 24, which a float holds exactly, and dividing by 2^24 gives a factor from 0 to
        // just below 1.
        seed = seed * 1664525U + 1013904223U;
        benchmark::DoNotOptimize(curve.EvaluateClamp(end * float(seed >> 8) / 16777216.0F));
    }
}
BENCHMARK(BM_CurveEvaluateScattered)->Arg(4)->Arg(64);

void BM_GradientEvaluate(benchmark::State& state)
{
    GradientNEW gradient;
    GradientNEW::ColorKey colours[8];
    GradientNEW::AlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        colours[i] = {ColorRGBAf(i / 7.0F, 1.0F - i / 7.0F, 0.5F), i / 7.0F};
        alphas[i] = {(i % 2) ? 1.0F : 0.0F, i / 7.0F};
    }
    gradient.SetKeys(colours, 8, alphas, 8);
    float t = 0.0F;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gradient.Evaluate(t));
        t += 0.001F;
        if (t > 1.0F)
            t = 0.0F;
    }
}
BENCHMARK(BM_GradientEvaluate);
} // namespace
