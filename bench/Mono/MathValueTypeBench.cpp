// The script value types in a tight managed loop (1 000 000 Lerp, Normalize and * each) against the
// same arithmetic on the engine's native types in C++. Each iteration times both; the "ratio"
// counter is managed time over native time per operation. Quaternion.Lerp is an internal call, so
// its ratio includes the managed-to-native transition.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
// Five native loops mirror managed ones of the same names, and ManagedAgainstNative times each
// pair with the same operation count. Most of the loops feed a result back into their input, and
// all return a value built from their work, so the arithmetic cannot be folded away. A change to
// the arithmetic on one side has to be made on the other too, or the ratio compares different
// work.
const int kOperations = 1000000;

MonoMethod* LoopMethod(const char* name)
{
    return FindBenchMethod(VELTO_MATH_BENCH_DLL, "MathBench", "Loops", name, 1);
}

// The same loops as MathBench.Loops, on the native types.
float NativeVector3Lerp(int count)
{
    // First pass: (b - a) * 0.25 is (-1.25, 0.75, -0.625), so r is (-0.25, 2.75, 2.375) and a.x
    // becomes 2.375 for the next pass.
    Vector3f a(1.0F, 2.0F, 3.0F);
    const Vector3f b(-4.0F, 5.0F, 0.5F);
    Vector3f sum;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f r = a + (b - a) * 0.25F;
        sum += r;
        a.x = r.z;
    }
    return sum.x + sum.y + sum.z;
}

float NativeVector3Normalize(int count)
{
    Vector3f v(1.0F, 2.0F, 3.0F);
    Vector3f sum;
    for (int i = 0; i < count; ++i)
    {
        // The length test guards the division and yields the zero vector for a tiny input. It does
        // not trigger here, because y and z stay at 2 and 3, but its cost belongs in the timing.
        const float length = Magnitude(v);
        sum += length > kEpsilon ? v / length : Vector3f::zero;
        v.x += 0.5F;
    }
    return sum.x + sum.y + sum.z;
}

float NativeVector3Multiply(int count)
{
    Vector3f v(1.0F, 2.0F, 3.0F);
    Vector3f sum;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f r = v * 1.0001F;
        sum += r;
        // Only v.y is fed back, and from r.x, so the values stay bounded: v.x remains 1, and v.y
        // is about 1.0001 from the second pass on.
        v.y = r.x;
    }
    return sum.x + sum.y + sum.z;
}

float NativeQuaternionLerp(int count)
{
    Quaternionf a(0.0F, 0.0F, 0.0F, 1.0F);
    const Quaternionf b(0.0F, 0.70710677F, 0.0F, 0.70710677F);
    float sum = 0.0F;
    for (int i = 0; i < count; ++i)
    {
        // A quaternion and its negative are the same rotation, so b is negated when the dot
        // product is below zero to blend along the shorter arc. At the start the dot product is
        // about 0.707, so b is used as it is.
        const Quaternionf end = Dot(a, b) < 0.0F ? -b : b;
        const Quaternionf r = Normalize(a + (end - a) * 0.25F);
        sum += r.y;
        a.x = r.x;
    }
    return sum;
}

float NativeQuaternionMultiply(int count)
{
    // The step is very nearly of unit length, a turn of about 0.02 radians around y, so a million
    // products do not make q overflow or fade to zero.
    Quaternionf q(0.1F, 0.2F, 0.3F, 0.9F);
    const Quaternionf step(0.0F, 0.0099998F, 0.0F, 0.99995F);
    for (int i = 0; i < count; ++i)
        q = q * step;
    return q.x + q.y + q.z + q.w;
}

void ManagedAgainstNative(benchmark::State& state, const char* managedName, float (*native)(int))
{
    MonoMethod* method = LoopMethod(managedName);
    if (method == nullptr)
    {
        state.SkipWithError("the math benchmark assembly did not load");
        return;
    }
    int count = kOperations;
    void* arguments[] = {&count};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        timer.Measured([&] { return InvokeBenchMethod(method, arguments); });
        // The native loop is reached through a pointer once per timing, so that call's cost is
        // spread over a million operations.
        timer.Baseline([&] { benchmark::DoNotOptimize(native(count)); });
    }
    timer.Report(state, {"managed_ns_per_op", "native_ns_per_op", SideUnit::kNanoseconds, kOperations});
}

void BM_Vector3Lerp(benchmark::State& state)
{
    ManagedAgainstNative(state, "Vector3Lerp", &NativeVector3Lerp);
}
BENCHMARK(BM_Vector3Lerp)->Unit(benchmark::kMillisecond);

void BM_Vector3Normalize(benchmark::State& state)
{
    ManagedAgainstNative(state, "Vector3Normalize", &NativeVector3Normalize);
}
BENCHMARK(BM_Vector3Normalize)->Unit(benchmark::kMillisecond);

void BM_Vector3Multiply(benchmark::State& state)
{
    ManagedAgainstNative(state, "Vector3Multiply", &NativeVector3Multiply);
}
BENCHMARK(BM_Vector3Multiply)->Unit(benchmark::kMillisecond);

void BM_QuaternionLerp(benchmark::State& state)
{
    ManagedAgainstNative(state, "QuaternionLerp", &NativeQuaternionLerp);
}
BENCHMARK(BM_QuaternionLerp)->Unit(benchmark::kMillisecond);

void BM_QuaternionMultiply(benchmark::State& state)
{
    ManagedAgainstNative(state, "QuaternionMultiply", &NativeQuaternionMultiply);
}
BENCHMARK(BM_QuaternionMultiply)->Unit(benchmark::kMillisecond);
} // namespace
