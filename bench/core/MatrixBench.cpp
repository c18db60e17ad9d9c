/*
 * Times the 4x4 and 3x4 matrix inverses, a batch point transform and 2D Perlin noise, each as its
 * own benchmark. The matrix ones share one translated, rotated and non-uniformly scaled input.
 */
#include <benchmark/benchmark.h>

#include <vector>
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/PerlinNoise.h"
#include "Runtime/core/math/Rotation.h"

namespace
{
Matrix4x4f BenchTRS()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3F, 0.6F, 0.9F)), Vector3f(2, 1, 0.5F));
    return m;
}
} // namespace

static void BM_InvertMatrix4x4Full(benchmark::State& state)
{
    Matrix4x4f m = BenchTRS(), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(InvertMatrix4x4Full(m, out));
        // Makes the compiler treat memory as read here, so the writes to out can't be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InvertMatrix4x4Full);

static void BM_InvertMatrix3x4(benchmark::State& state)
{
    Matrix4x4f m = BenchTRS(), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(InvertMatrix3x4(m, out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InvertMatrix3x4);

static void BM_TransformPoints3x4(benchmark::State& state)
{
    Matrix4x4f m = BenchTRS();
    std::vector<Vector3f> points(size_t(state.range(0)), Vector3f(1, 2, 3));
    for (auto _ : state)
    {
        // Input and output are the same array, so each pass transforms the previous pass's
        // results.
        TransformPoints3x4(m, points.data(), points.data(), int(points.size()));
        benchmark::ClobberMemory();
    }
    // Counts points rather than calls: with Arg(1024), ten iterations report 10240 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformPoints3x4)->Arg(1024);

static void BM_PerlinNoise2D(benchmark::State& state)
{
    float x = 0.0F;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PerlinNoise2D(x, 17.3F));
        x += 0.013F;
    }
}
BENCHMARK(BM_PerlinNoise2D);
