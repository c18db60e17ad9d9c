// Vector set against scalar set of the skinning and matrix product kernels. Each benchmark
// times both sets on the same data in the same run and reports "speedup" = scalar time / vector
// time, so the ratio does not depend on another run's machine load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/core/kernels/MatrixKernels.h"
#include "Runtime/core/kernels/SkinningKernels.h"

namespace
{
typedef std::chrono::steady_clock Clock;

// The same seed gives the same data; the callers use different seeds so that their inputs differ.
std::vector<float> RandomFloats(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = dist(rng);
    return v;
}

// Views packed floats as matrices without copying. The pointer must have 16 floats behind it for
// each matrix used, and the result is valid only as long as the float buffer.
const Matrix4x4f* AsMatrices(const float* f)
{
    return reinterpret_cast<const Matrix4x4f*>(f);
}
Matrix4x4f* AsMatrices(float* f)
{
    return reinterpret_cast<Matrix4x4f*>(f);
}

// Runs both callables once per iteration and reports their per-item times and the ratio.
template <class Vector, class Scalar>
void TimeBoth(benchmark::State& state, size_t items, Vector vector, Scalar scalar)
{
    // Sums over the iterations. The middle clock reading both ends the vector span and starts the
    // scalar one, so the two sit side by side in time.
    double vectorNs = 0, scalarNs = 0;
    for (auto _ : state)
    {
        Clock::time_point t0 = Clock::now();
        vector();
        // Makes the compiler treat memory as read here, so the kernel's writes to its output can't
        // be dropped or moved past the clock reading.
        benchmark::ClobberMemory();
        Clock::time_point t1 = Clock::now();
        scalar();
        benchmark::ClobberMemory();
        Clock::time_point t2 = Clock::now();
        vectorNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        scalarNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Total items handled by each side. With 1000 iterations of 256 items, 256 000 ns in sum comes
    // to 1 ns per item.
    const double n = double(state.iterations()) * double(items);
    state.counters["vector_ns"] = vectorNs / n;
    state.counters["scalar_ns"] = scalarNs / n;
    state.counters["speedup"] = vectorNs > 0 ? scalarNs / vectorNs : 0;
}

const int kBoneCount = 32;
const size_t kVertexCount = 2048;

// Bones and the influences for the one, two and four bone kernels. The three influence lists come
// from the same random picks, so vertex i uses the same first bone in each.
struct SkinData
{
    std::vector<float> bones = RandomFloats(16 * kBoneCount, 1);
    std::vector<int32_t> one;
    std::vector<BoneInfluence2> two;
    std::vector<BoneInfluence> four;
    SkinData()
    {
        std::mt19937 rng(2);
        for (size_t i = 0; i < kVertexCount; ++i)
        {
            BoneInfluence b;
            for (int k = 0; k < 4; ++k)
            {
                // Indices stay in 0 to 31, within the bone array. The same bone may be picked more
                // than once for a vertex.
                b.boneIndex[k] = int32_t(rng() % kBoneCount);
                // The weights add up to 1 here, as do the two of 0.5 below.
                b.weight[k] = 0.25f;
            }
            four.push_back(b);
            two.push_back({{0.5f, 0.5f}, {b.boneIndex[0], b.boneIndex[1]}});
            one.push_back(b.boneIndex[0]);
        }
    }
    // The three overloads pick the list by the pointer type of the argument, whose value is not
    // read; this lets BenchSkin choose by its template parameter with a null pointer.
    const int32_t* For(const int32_t*) const { return one.data(); }
    const BoneInfluence2* For(const BoneInfluence2*) const { return two.data(); }
    const BoneInfluence* For(const BoneInfluence*) const { return four.data(); }
};

// Built on the first call and then shared, so the skinning benchmarks run on the same bones and
// influences.
const SkinData& GetSkinData()
{
    static SkinData data;
    return data;
}

// Runs one skinning kernel in both forms over 2048 packed vertices. Both write to the same output
// buffer, which has the size of the input.
template <class Influence>
void BenchSkin(benchmark::State& state, int floatsPerVertex,
               void (*vector)(const Matrix4x4f*, const void*, const void*, const Influence*, void*),
               void (*scalar)(const Matrix4x4f*, const void*, const void*, const Influence*, void*))
{
    const SkinData& data = GetSkinData();
    const std::vector<float> in = RandomFloats(kVertexCount * floatsPerVertex, 3);
    std::vector<float> out(in.size());
    const Influence* inf = data.For(static_cast<const Influence*>(nullptr));
    const Matrix4x4f* bones = AsMatrices(data.bones.data());
    // One past the last input float; the kernels get this end pointer and no vertex count.
    const float* end = in.data() + in.size();
    TimeBoth(
        state, kVertexCount, [&] { vector(bones, in.data(), end, inf, out.data()); },
        [&] { scalar(bones, in.data(), end, inf, out.data()); });
}

// Defines and registers a benchmark from a kernel's base name by appending NEON and VFP, so both
// functions must exist under that name. The float count is the packed vertex size: 3 for a
// position, 3 more for a normal and 4 more for a tangent, which makes 10 with the three together.
#define SKIN_BENCH(name, floats)                                                                             \
    void BM_##name(benchmark::State& state)                                                                  \
    {                                                                                                        \
        BenchSkin(state, floats, name##NEON, name##VFP);                                                     \
    }                                                                                                        \
    BENCHMARK(BM_##name)

SKIN_BENCH(SkinPositions1Bone, 3);
SKIN_BENCH(SkinPositionsNormals1Bone, 6);
SKIN_BENCH(SkinPositionsNormalsTangents1Bone, 10);
SKIN_BENCH(SkinPositions2Bones, 3);
SKIN_BENCH(SkinPositionsNormals2Bones, 6);
SKIN_BENCH(SkinPositionsNormalsTangents2Bones, 10);
SKIN_BENCH(SkinPositions4Bones, 3);
SKIN_BENCH(SkinPositionsNormals4Bones, 6);
SKIN_BENCH(SkinPositionsNormalsTangents4Bones, 10);

const int kMatrixCount = 256;

// Calls the single-product kernel once per pair, so the time per item includes the call itself.
void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    const std::vector<float> a = RandomFloats(16 * kMatrixCount, 4), b = RandomFloats(16 * kMatrixCount, 5);
    std::vector<float> out(a.size());
    TimeBoth(
        state, kMatrixCount,
        [&]
        {
            for (int i = 0; i < kMatrixCount; ++i)
                MultiplyMatrices4x4NEON(AsMatrices(&a[16 * i]), AsMatrices(&b[16 * i]),
                                        AsMatrices(&out[16 * i]));
        },
        [&]
        {
            for (int i = 0; i < kMatrixCount; ++i)
                MultiplyMatrices4x4VFP(AsMatrices(&a[16 * i]), AsMatrices(&b[16 * i]),
                                       AsMatrices(&out[16 * i]));
        });
}
BENCHMARK(BM_MultiplyMatrices4x4);

// Passes the 256 pairs in one call, unlike the benchmark above, so the call cost is spread over
// the array.
void BM_MultiplyMatrixArray4x4(benchmark::State& state)
{
    const std::vector<float> a = RandomFloats(16 * kMatrixCount, 6), b = RandomFloats(16 * kMatrixCount, 7);
    std::vector<float> out(a.size());
    TimeBoth(
        state, kMatrixCount,
        [&]
        {
            MultiplyMatrixArray4x4NEON(AsMatrices(a.data()), AsMatrices(b.data()), AsMatrices(out.data()),
                                       kMatrixCount);
        },
        [&]
        {
            MultiplyMatrixArray4x4VFP(AsMatrices(a.data()), AsMatrices(b.data()), AsMatrices(out.data()),
                                      kMatrixCount);
        });
}
BENCHMARK(BM_MultiplyMatrixArray4x4);

// The base product has no scalar form; its scalar side is the same work built from the
// scalar products.
void BM_MultiplyMatrixArrayWithBase(benchmark::State& state)
{
    const std::vector<float> base = RandomFloats(16, 8);
    const std::vector<float> a = RandomFloats(16 * kMatrixCount, 9), b = RandomFloats(16 * kMatrixCount, 10);
    std::vector<float> out(a.size());
    TimeBoth(
        state, kMatrixCount,
        [&]
        {
            MultiplyMatrixArrayWithBaseNEON(AsMatrices(base.data()), AsMatrices(a.data()),
                                            AsMatrices(b.data()), AsMatrices(out.data()), kMatrixCount);
        },
        [&]
        {
            for (int i = 0; i < kMatrixCount; ++i)
            {
                // Holds a * b, which is then multiplied by base from the left, so the result is
                // base * (a * b). It is a separate buffer, so neither product writes over its own
                // input.
                float t[16];
                MultiplyMatrices4x4VFP(AsMatrices(&a[16 * i]), AsMatrices(&b[16 * i]), AsMatrices(t));
                MultiplyMatrices4x4VFP(AsMatrices(base.data()), AsMatrices(t), AsMatrices(&out[16 * i]));
            }
        });
}
BENCHMARK(BM_MultiplyMatrixArrayWithBase);
} // namespace
