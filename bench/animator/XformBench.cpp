// 100 000 global-to-local conversions (a parent and a child global transform to the child's
// local one) through the SSE2 xform layer, against its scalar twin on the same data in the same
// run; the counter "vs_scalar" is the SSE2 time over the scalar time (below 1 when SSE2 wins).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/animator/math/Simd.h"

using namespace tarvel::math;

namespace
{
const int kConversions = 100000;

struct Data
{
    std::vector<xform> parents;
    std::vector<xform> globals;
    std::vector<xform> locals;

    Data() : parents(kConversions), globals(kConversions), locals(kConversions)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
        for (int i = 0; i < kConversions; ++i)
            for (xform* x : {&parents[size_t(i)], &globals[size_t(i)]})
            {
                x->t = float4{unit(random), unit(random), unit(random), 0.0F};
                x->q = scalar::normalize(float4{unit(random), unit(random), unit(random), unit(random)});
                x->s = float4{1.5F + unit(random), 1.5F + unit(random), 1.5F + unit(random), 1.0F};
            }
    }

    template <class Convert> double Run(Convert convert)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kConversions; ++i)
            locals[size_t(i)] = convert(parents[size_t(i)], globals[size_t(i)]);
        benchmark::DoNotOptimize(locals.data());
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_GlobalToLocalSse2VsScalar(benchmark::State& state)
{
    static Data s_Data;
    double fast = 0.0;
    double plain = 0.0;
    for (auto _ : state)
    {
        fast += s_Data.Run([](const xform& p, const xform& g) { return simd::xinvmul(p, g); });
        plain += s_Data.Run([](const xform& p, const xform& g) { return scalar::xinvmul(p, g); });
    }
    state.counters["vs_scalar"] = plain > 0.0 ? fast / plain : 0.0;
}
BENCHMARK(BM_GlobalToLocalSse2VsScalar)->Unit(benchmark::kMillisecond);
} // namespace
