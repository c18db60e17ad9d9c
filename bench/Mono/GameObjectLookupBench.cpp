// Game-object look-ups from script against the native look-ups they end in, each timed in the same
// iteration; "ratio" is script time over native time per call.
// - `GameObject.Find` of the last of 10 000 active objects against FindTransformByRootPath.
// - `GetComponent<Transform>()` against the game object's class search.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kObjectCount = 10000;
const int kFindCalls = 200;
const int kGetComponentCalls = 1000000;

MonoMethod* LookupMethod(const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "Loops", name, parameters);
}

// 10 000 active root objects, made once; the last is the one searched for.
const std::string& LastObjectName()
{
    static const std::string s_Last = []()
    {
        std::string name;
        for (int i = 0; i < kObjectCount; ++i)
        {
            name = "Object" + std::to_string(i);
            CreateGameObjectWithComponentsEx(name.c_str(), 1, 0, "Transform", nullptr);
        }
        return name;
    }();
    return s_Last;
}

void BM_GameObjectFindAmong10000(benchmark::State& state)
{
    MonoMethod* method = LookupMethod("FindByName", 2);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    const std::string& name = LastObjectName();
    MonoString* managedName = ScriptingStringNewFromStdString(name);
    int count = kFindCalls;
    void* arguments[] = {managedName, &count};
    double scriptSeconds = 0.0;
    double nativeSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        MonoObject* exception = nullptr;
        MonoObject* found = mono_runtime_invoke(method, nullptr, arguments, &exception);
        scriptSeconds += SecondsSince(start);
        if (exception != nullptr || found == nullptr ||
            *static_cast<int*>(mono_object_unbox(found)) != kFindCalls)
        {
            state.SkipWithError("the script search did not find the object");
            return;
        }
        start = Clock::now();
        for (int i = 0; i < kFindCalls; ++i)
            benchmark::DoNotOptimize(FindTransformByRootPath(name.c_str()));
        nativeSeconds += SecondsSince(start);
    }
    const double calls = double(state.iterations()) * kFindCalls;
    state.counters["script_us_per_find"] = scriptSeconds * 1e6 / calls;
    state.counters["native_us_per_find"] = nativeSeconds * 1e6 / calls;
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
}
BENCHMARK(BM_GameObjectFindAmong10000)->Unit(benchmark::kMillisecond);

void BM_GetComponentOfTransform(benchmark::State& state)
{
    MonoMethod* method = LookupMethod("GetTransform", 2);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    static Velto::GameObject* s_Object =
        CreateGameObjectWithComponentsEx("Lookup", 1, 0, "Transform", nullptr);
    MonoObject* wrapper = GetOrCreateScriptingWrapper(s_Object);
    int count = kGetComponentCalls;
    void* arguments[] = {wrapper, &count};
    double scriptSeconds = 0.0;
    double nativeSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        scriptSeconds += SecondsSince(start);
        if (exception != nullptr)
        {
            state.SkipWithError("the script loop raised");
            return;
        }
        start = Clock::now();
        for (int i = 0; i < kGetComponentCalls; ++i)
            benchmark::DoNotOptimize(s_Object->FindComponentOfClass(kClassIDTransform));
        nativeSeconds += SecondsSince(start);
    }
    const double calls = double(state.iterations()) * kGetComponentCalls;
    state.counters["script_ns_per_call"] = scriptSeconds * 1e9 / calls;
    state.counters["native_ns_per_call"] = nativeSeconds * 1e9 / calls;
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
}
BENCHMARK(BM_GetComponentOfTransform)->Unit(benchmark::kMillisecond);
} // namespace
