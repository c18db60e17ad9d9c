// The toolkit's draw batch for 500 widgets whose colours all changed (their geometry refilled, the
// panel's batch refilled and its mesh rebuilt in one shared update) against assigning the same
// number of vertices, uvs and colours to one Mesh from script; "ratio" is kit time over the
// direct assignment.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{
// Brings up a GL device, the benchmark assembly, the behaviour managers and a time manager, has
// script code build the panel once, then times a rebuild and a direct assignment in each
// iteration. Both script calls return a vertex count that is checked every time, so a side that
// did no work ends the run instead of skewing the ratio. The time manager is global state: its
// frame step is fixed before the loop and set to zero once the loop completes.
const int kWidgets = 500;

const char kShader[] = "Shader \"Bench/UIKit Quad\" { SubShader { Pass { Color (1,1,1,1) } } }";

MonoMethod* Loop(const char* name, int parameterCount)
{
    return FindBenchMethod(VELTO_UIKIT_BENCH_DLL, "UIKitBench", "UIKitBatchLoops", name, parameterCount);
}

// A missing method, a failed invoke and a null result all become -1, which can never equal a
// vertex count, so callers need just one comparison.
int CallForCount(MonoMethod* method, void** arguments = nullptr)
{
    MonoObject* result = nullptr;
    if (method == nullptr || !InvokeBenchMethod(method, arguments, &result) || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

void BM_RebuildChangedWidgetsAgainstDirectMesh(benchmark::State& state)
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
    TimeManager& time = GetTimeManager();
    time.SetFrameStep(1.0 / 60.0);
    time.Update();
    int count = kWidgets;
    // Mono takes a value-type argument as a pointer to its storage and a reference argument as the
    // object pointer itself, hence &count beside the bare string.
    void* prepare[] = {&count, mono_string_new(mono_domain_get(), kShader)};
    MonoMethod* rebuild = Loop("RebuildChanged", 0);
    MonoMethod* assign = Loop("AssignDirect", 0);
    // Four vertices per widget: 500 widgets must report 2000.
    if (CallForCount(Loop("Prepare", 2), prepare) != kWidgets * 4 || rebuild == nullptr || assign == nullptr)
    {
        state.SkipWithError("the benchmark panel was not built");
        return;
    }
    SideBySideTimer timer;
    for (auto _ : state)
    {
        // The clock advances outside both timed calls, so its cost falls on neither side.
        time.Update();
        if (timer.Measured([&] { return CallForCount(rebuild); }) != kWidgets * 4 ||
            timer.Baseline([&] { return CallForCount(assign); }) != kWidgets * 4)
        {
            state.SkipWithError("a side built the wrong vertex count");
            return;
        }
    }
    time.SetFrameStep(0.0);
    timer.Report(state, {"kit_us", "direct_us", SideUnit::kMicroseconds, 1});
}
BENCHMARK(BM_RebuildChangedWidgetsAgainstDirectMesh)->Unit(benchmark::kMillisecond);
} // namespace
