// Script calls through the internal calls against native loops doing the same engine calls, each
// timed in the same iteration; "ratio" is script time over native time per call.
// - `transform.position` read and written 1 000 000 times from script against GetPosition and
//   SetPosition on the same Transform.
// - `Input.GetTouch(0)` with one touch on a platform layer and `Input.GetAxis("Horizontal")` of the
//   input manager, 1 000 000 calls each, against the same platform and input-manager calls.
// - `Debug.Log` of a short string against fputs of the same line to the same sink (the console
//   stream, pointed at /dev/null for the run), reported as lines per second.
// - the body of a web form with 100 text fields and one 1 MB binary field, in milliseconds, against
//   writing the same bytes into one stream from script.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdarg>
#include <cstdio>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/input/PlatformInput.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kPositionCalls = 1000000;
const int kLogLines = 20000;
const char kLogLine[] = "bench log line";

MonoMethod* LoopMethod(const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "Loops", name, parameters);
}

// The same loop as Loops.TransformPosition, on the engine's Transform.
float NativeTransformPosition(Transform& transform, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Vector3f position = transform.GetPosition();
        position.x = position.x + 1.0F;
        transform.SetPosition(position);
    }
    return transform.GetPosition().x;
}

void BM_TransformPositionGetSet(benchmark::State& state)
{
    MonoMethod* method = LoopMethod("TransformPosition", 2);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    static Transform* s_Transform =
        CreateGameObjectWithComponentsEx("Bench", 1, 0, "Transform", nullptr)->GetTransform();
    MonoObject* wrapper = GetOrCreateScriptingWrapper(s_Transform);
    int count = kPositionCalls;
    void* arguments[] = {wrapper, &count};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        s_Transform->SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
        if (!timer.Measured([&] { return InvokeBenchMethod(method, arguments); }))
        {
            state.SkipWithError("the script loop raised");
            return;
        }
        s_Transform->SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
        timer.Baseline([&]
                       { benchmark::DoNotOptimize(NativeTransformPosition(*s_Transform, kPositionCalls)); });
    }
    timer.Report(state,
                 {"script_ns_per_get_set", "native_ns_per_get_set", SideUnit::kNanoseconds, kPositionCalls});
}
BENCHMARK(BM_TransformPositionGetSet)->Unit(benchmark::kMillisecond);

const int kInputCalls = 1000000;

// One finger resting at (120, 340).
class OneTouchPlatform : public IPlatformInput
{
public:
    int GetTouchCount() override { return 1; }
    bool GetTouch(int index, TouchRecord& touch) override
    {
        if (index != 0)
            return false;
        touch = TouchRecord();
        touch.position[0] = 120.0F;
        touch.position[1] = 340.0F;
        touch.phase = 2;
        return true;
    }
};

float NativeTouchLoop(int count)
{
    IPlatformInput& platform = GetPlatformInput();
    float sum = 0.0F;
    for (int i = 0; i < count; ++i)
    {
        TouchRecord touch;
        // The binding checks the index against the count first.
        if (platform.GetTouchCount() > 0 && platform.GetTouch(0, touch))
            sum = sum + touch.position[0];
    }
    return sum;
}

float NativeAxisLoop(const InputManager& input, int count)
{
    const core::string name("Horizontal");
    float sum = 0.0F;
    for (int i = 0; i < count; ++i)
        sum = sum + input.GetAxis(name);
    return sum;
}

InputManager* EnsureInputManager()
{
    if (GetInputManagerPtr() == nullptr)
        SetGameManagerByIndex(kInputManagerSlot, CreateGameManagerFromCode(kClassIDInputManager));
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetAxes().empty())
        input->MakeDefaultAxes();
    return input;
}

// Script loop against native loop on the same engine state; the counters are per call.
template <class NativeLoop>
void RunInputBenchmark(benchmark::State& state, const char* loopName, NativeLoop native)
{
    MonoMethod* method = LoopMethod(loopName, 1);
    if (method == nullptr || EnsureInputManager() == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly or the input manager did not load");
        return;
    }
    static OneTouchPlatform s_Platform;
    SetPlatformInput(&s_Platform);
    int count = kInputCalls;
    void* arguments[] = {&count};
    RunSideBySide(
        state, {"script_ns_per_call", "native_ns_per_call", SideUnit::kNanoseconds, kInputCalls},
        "the script loop raised", [&] { return InvokeBenchMethod(method, arguments); },
        [&] { benchmark::DoNotOptimize(native(kInputCalls)); });
    SetPlatformInput(nullptr);
}

void BM_InputGetTouch(benchmark::State& state)
{
    RunInputBenchmark(state, "InputTouch", [](int count) { return NativeTouchLoop(count); });
}
BENCHMARK(BM_InputGetTouch)->Unit(benchmark::kMillisecond);

void BM_InputGetAxis(benchmark::State& state)
{
    RunInputBenchmark(state, "InputAxis",
                      [](int count) { return NativeAxisLoop(*GetInputManagerPtr(), count); });
}
BENCHMARK(BM_InputGetAxis)->Unit(benchmark::kMillisecond);

// The console sink of the run: what the log writes goes here, as the default console writes it.
FILE* s_Sink = nullptr;

int PrintToSink(int, const char* format, va_list args)
{
    vfprintf(s_Sink, format, args);
    fflush(s_Sink);
    return 0;
}

void BM_DebugLogAgainstFputs(benchmark::State& state)
{
    MonoMethod* method = LoopMethod("DebugLog", 1);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    s_Sink = std::fopen("/dev/null", "w");
    if (s_Sink == nullptr)
    {
        state.SkipWithError("/dev/null did not open");
        return;
    }
    SetConsolePrintCallback(&PrintToSink);
    int count = kLogLines;
    void* arguments[] = {&count};
    RunSideBySide(
        state, {"script_lines_per_s", "fputs_lines_per_s", SideUnit::kPerSecond, kLogLines},
        "the script loop raised", [&] { return InvokeBenchMethod(method, arguments); },
        [&]
        {
            for (int i = 0; i < kLogLines; ++i)
            {
                std::fputs(kLogLine, s_Sink);
                std::fputs("\n", s_Sink);
                std::fflush(s_Sink);
            }
        });
    SetConsolePrintCallback(nullptr);
    std::fclose(s_Sink);
    s_Sink = nullptr;
}
BENCHMARK(BM_DebugLogAgainstFputs)->Unit(benchmark::kMillisecond);

void BM_WebFormBody(benchmark::State& state)
{
    MonoMethod* form = LoopMethod("WebFormBody", 1);
    MonoMethod* raw = LoopMethod("RawBody", 1);
    if (form == nullptr || raw == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    MonoArray* binary = mono_array_new(mono_domain_get(), mono_get_byte_class(), 1 << 20);
    void* arguments[] = {binary};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        const bool formed = timer.Measured([&] { return InvokeBenchMethod(form, arguments); });
        if (!timer.Baseline([&] { return InvokeBenchMethod(raw, arguments); }) || !formed)
        {
            state.SkipWithError("the script loop raised");
            return;
        }
    }
    timer.Report(state, {"form_ms", "raw_ms", SideUnit::kMilliseconds, 1});
}
BENCHMARK(BM_WebFormBody)->Unit(benchmark::kMillisecond);
} // namespace
