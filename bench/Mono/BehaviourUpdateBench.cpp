// Script Update on 10 000 behaviours through the update manager, as the player loop runs it,
// against mono_runtime_invoke of the same managed method on the same 10 000 instances. The ratio
// benchmark times both halves in alternation within one run and reports update / invoke.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
const int kBehaviourCount = 10000;

// 10 000 active game objects, each with one enabled UpdateCounter behaviour in the update manager.
struct BehaviourScene
{
    MonoMethod* update = nullptr;
    std::vector<MonoObject*> instances;
    bool ready = false;
};

BehaviourScene& Scene()
{
    static BehaviourScene s_Scene = []
    {
        BehaviourScene scene;
        if (LoadBehaviourBenchMonoManager() == nullptr)
            return scene;
        MonoClass* klass = GetMonoManager().FindClassInImages("BehaviourBench", "UpdateCounter");
        if (klass == nullptr)
            return scene;
        scene.update = mono_class_get_method_from_name(klass, "Update", 0);
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        MonoScript* script = CreateMonoScriptForClass(klass);
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            MonoBehaviour* behaviour = NewScriptedGameObject("Counter", script);
            if (behaviour->GetInstance() == nullptr)
                return scene;
            scene.instances.push_back(behaviour->GetInstance());
        }
        // Takes the new behaviours into the update list now rather than in the first timed frame.
        GetBehaviourManager().IntegrateLists();
        scene.ready = scene.update != nullptr;
        return scene;
    }();
    return s_Scene;
}

void InvokeDirectly(const BehaviourScene& scene)
{
    for (MonoObject* instance : scene.instances)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(scene.update, instance, nullptr, &exception);
        benchmark::DoNotOptimize(exception);
    }
}

void BM_ScriptUpdateThroughUpdateManager(benchmark::State& state)
{
    BehaviourScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("the behaviour scene could not be made");
        return;
    }
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_ScriptUpdateThroughUpdateManager)->Unit(benchmark::kMicrosecond);

void BM_ScriptUpdateThroughRuntimeInvoke(benchmark::State& state)
{
    BehaviourScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("the behaviour scene could not be made");
        return;
    }
    for (auto _ : state)
        InvokeDirectly(scene);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_ScriptUpdateThroughRuntimeInvoke)->Unit(benchmark::kMicrosecond);

// Both halves in each iteration, so that they see the same machine state; "ratio" is the update
// manager's time over the direct calls' time.
void BM_ScriptUpdateRatio(benchmark::State& state)
{
    BehaviourScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("the behaviour scene could not be made");
        return;
    }
    typedef std::chrono::steady_clock Clock;
    Clock::duration managerTime{};
    Clock::duration invokeTime{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        GetBehaviourManager().Update();
        const Clock::time_point middle = Clock::now();
        InvokeDirectly(scene);
        const Clock::time_point end = Clock::now();
        managerTime += middle - start;
        invokeTime += end - middle;
    }
    const double managerSeconds = std::chrono::duration<double>(managerTime).count();
    const double invokeSeconds = std::chrono::duration<double>(invokeTime).count();
    const double frames = double(state.iterations());
    state.counters["manager_us"] = managerSeconds * 1e6 / frames;
    state.counters["invoke_us"] = invokeSeconds * 1e6 / frames;
    state.counters["ratio"] = invokeSeconds > 0.0 ? managerSeconds / invokeSeconds : 0.0;
}
BENCHMARK(BM_ScriptUpdateRatio)->Unit(benchmark::kMicrosecond);
} // namespace
