// 100 nine-slice atlas sprites and 100 full-arc meters at 0.6 filling their quads for a frame,
// against a plain script loop writing as many quads into the same lists; "ratio" is fill time over
// plain time, "fill_bytes" what the last fill pass took from the managed heap.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{
// Sets up the device, managers and script sprites once, then alternates a script fill of the
// sprites with a script loop that writes plain quads. The quad count that Prepare returns becomes
// the reference both timed sides must match in every iteration. After the loop a separate call
// reads the allocation figure, so the query costs no timed work.
const int kPairs = 100;
const int kFrames = 10;

MonoMethod* SpriteLoop(const char* name, int parameterCount)
{
    return FindBenchMethod(VELTO_UIKIT_BENCH_DLL, "UIKitBench", "UIKitSpriteLoops", name, parameterCount);
}

// The by-value parameter gives the argument array an address that stays valid for the whole call.
int CallForInt(MonoMethod* method, int argument)
{
    void* arguments[] = {&argument};
    MonoObject* result = nullptr;
    if (method == nullptr || !InvokeBenchMethod(method, arguments, &result) || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

void BM_SpriteFillsAgainstPlainQuads(benchmark::State& state)
{
    BenchGLDevice device(64, 64);
    if (!device.Ready() || LoadBehaviourBenchMonoManager() == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no benchmark assembly");
        return;
    }
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    if (GetTimeManagerOrNull() == nullptr)
        SetGameManagerByIndex(kTimeManagerSlot, CreateGameManagerFromCode(kClassIDTimeManager));
    MonoMethod* fill = SpriteLoop("Fill", 1);
    MonoMethod* plain = SpriteLoop("WritePlain", 1);
    // 100 pairs must give 1200 quads: nine for each nine-slice sprite, which leaves three for its
    // meter. A failed Prepare shows up as -1 in the message below.
    const int quads = CallForInt(SpriteLoop("Prepare", 1), kPairs);
    if (quads != 12 * kPairs || fill == nullptr || plain == nullptr)
    {
        state.SkipWithError(
            ("the benchmark sprites drew " + std::to_string(quads) + " quads, not 12 per pair").c_str());
        return;
    }
    SideBySideTimer timer;
    for (auto _ : state)
    {
        // Each call runs 10 frames but reports the quads of one, so the result is compared with
        // 1200, not 12 000.
        if (timer.Measured([&] { return CallForInt(fill, kFrames); }) != quads ||
            timer.Baseline([&] { return CallForInt(plain, kFrames); }) != quads)
        {
            state.SkipWithError("a side wrote the wrong quad count");
            return;
        }
    }
    timer.Report(state, {"fill_us_per_frame", "plain_us_per_frame", SideUnit::kMicroseconds, kFrames});
    MonoObject* bytes = nullptr;
    MonoMethod* allocated = SpriteLoop("AllocatedBytes", 0);
    // The counter is optional: if the method is missing or fails, the timings still stand and only
    // fill_bytes is left out.
    if (allocated != nullptr && InvokeBenchMethod(allocated, nullptr, &bytes) && bytes != nullptr)
        state.counters["fill_bytes"] = *static_cast<int*>(mono_object_unbox(bytes));
}
BENCHMARK(BM_SpriteFillsAgainstPlainQuads)->Unit(benchmark::kMillisecond);
} // namespace
