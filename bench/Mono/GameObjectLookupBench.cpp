// Game-object look-ups from script against the native look-ups they end in, each timed in the same
// iteration; "ratio" is script time over native time per call.
// - `GameObject.Find` of the last of 10 000 active objects against FindTransformByRootPath.
// - `GetComponent<Transform>()` against the game object's class search.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
// Each benchmark resolves a managed loop method, prepares the object to be found, then hands
// RunSideBySide a script lambda and a native lambda that make the same number of look-ups. The
// call count travels twice, as an argument to the managed loop and as the divisor for the per-call
// figures, so the two must stay equal. The objects live in function-local statics and are not
// destroyed here, so a benchmark function entered again reuses them.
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
    // Google Benchmark may enter a benchmark function several times while it settles the iteration
    // count; without the static, each entry would add another 10 000 objects of the same names.
    static const std::string s_Last = []()
    {
        std::string name;
        for (int i = 0; i < kObjectCount; ++i)
        {
            // Names run from Object0 to Object9999, so the name left at the end, and returned, is
            // Object9999.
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
    // Made once, before the timing starts, so the conversion to a managed string is not part of
    // the script time.
    MonoString* managedName = ScriptingStringNewFromStdString(name);
    int count = kFindCalls;
    void* arguments[] = {managedName, &count};
    RunSideBySide(
        state, {"script_us_per_find", "native_us_per_find", SideUnit::kMicroseconds, kFindCalls},
        "the script search did not find the object",
        [&]
        {
            MonoObject* found = nullptr;
            // The loop returns a boxed int that must equal the 200 finds asked for, so a single
            // miss fails the run. The null test has to come before the unboxing.
            return InvokeBenchMethod(method, arguments, &found) && found != nullptr &&
                   *static_cast<int*>(mono_object_unbox(found)) == kFindCalls;
        },
        [&]
        {
            // DoNotOptimize keeps each result in use, so the compiler cannot drop a search whose
            // answer is ignored.
            for (int i = 0; i < kFindCalls; ++i)
                benchmark::DoNotOptimize(FindTransformByRootPath(name.c_str()));
        });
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
    RunSideBySide(
        state, {"script_ns_per_call", "native_ns_per_call", SideUnit::kNanoseconds, kGetComponentCalls},
        "the script loop raised", [&] { return InvokeBenchMethod(method, arguments); },
        [&]
        {
            for (int i = 0; i < kGetComponentCalls; ++i)
                benchmark::DoNotOptimize(s_Object->FindComponentOfClass(kClassIDTransform));
        });
}
BENCHMARK(BM_GetComponentOfTransform)->Unit(benchmark::kMillisecond);
} // namespace
