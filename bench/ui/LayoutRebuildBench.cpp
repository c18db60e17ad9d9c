// A full canvas layout rebuild of 200 nested elements (a column of 20 rows of 9 children), against
// writing the sizes and positions it gives straight into the same 200 rectangles, each timed in
// the same iteration; "ratio" is rebuild time over direct time per pass.
#include <benchmark/benchmark.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/player/TimeManager.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kRows = 20;
const int kElements = 200;
const int kPasses = 10;

// The engine module, the canvas UI module and the loops, loaded as the player loads them, with the
// time scale at 1 and the behaviour lists the engine's holder object registers with.
MonoManager* LoadUIBenchManager()
{
    static MonoManager* s_Manager = nullptr;
    if (s_Manager != nullptr)
        return s_Manager;
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    SetBaseFolder(VELTO_UI_BENCH_DATA_DIR);
    if (!IsScriptingRuntimeInitialized() &&
        !InitializeScriptingRuntime(std::vector<core::string>(1, core::string("/usr/lib")),
                                    core::string("/etc")))
        return nullptr;
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    TimeManager* time = static_cast<TimeManager*>(CreateGameManagerFromCode(kClassIDTimeManager));
    if (time == nullptr)
        return nullptr;
    time->SetTimeScale(1.0F);
    SetGameManagerByIndex(kTimeManagerSlot, time);
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll", "VeltoEngine.UI.dll", "UIBench.dll"};
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    if (manager->ReloadAssembly() != MonoManager::kReloadSucceeded)
        return nullptr;
    s_Manager = manager;
    return manager;
}

MonoMethod* LoopMethod(const char* name)
{
    MonoManager* manager = LoadUIBenchManager();
    MonoClass* loops = manager != nullptr ? manager->FindClassInImages("UIBench", "LayoutLoops") : nullptr;
    return loops != nullptr ? mono_class_get_method_from_name(loops, name, 1) : nullptr;
}

bool Invoke(MonoMethod* method, int argument, int& result)
{
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr || returned == nullptr)
        return false;
    result = *static_cast<int*>(mono_object_unbox(returned));
    return true;
}

void BM_LayoutRebuildAgainstDirectRects(benchmark::State& state)
{
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* rebuild = LoopMethod("Rebuild");
    MonoMethod* direct = LoopMethod("SetDirectly");
    int made = 0;
    if (prepare == nullptr || rebuild == nullptr || direct == nullptr || !Invoke(prepare, kRows, made) ||
        made != kElements)
    {
        state.SkipWithError(
            "the canvas UI benchmark assembly did not load or did not build its 200 elements");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"rebuild_us_per_pass", "direct_us_per_pass", SideUnit::kMicroseconds, kPasses},
        "a script loop raised", [&] { return Invoke(rebuild, kPasses, result) && result == kElements; },
        [&] { benchmark::DoNotOptimize(Invoke(direct, kPasses, result)); });
}
BENCHMARK(BM_LayoutRebuildAgainstDirectRects)->Unit(benchmark::kMillisecond);
} // namespace
