// 1 000 running position tweens stepped per frame by the tween engine's pass over its pool,
// against a plain script loop lerping 1 000 transforms between the same ends, each timed in the
// same iteration; "ratio" is tween time over plain time per frame.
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
const int kObjects = 1000;
const int kFrames = 20;

// The engine module, the tween engine and the loops, loaded as the player loads them, with the
// time scale at 1 and the behaviour lists the engine's holder object registers with.
MonoManager* LoadTweenBenchManager()
{
    static MonoManager* s_Manager = nullptr;
    if (s_Manager != nullptr)
        return s_Manager;
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    SetBaseFolder(VELTO_TWEEN_BENCH_DATA_DIR);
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
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll", "VeltoTween.dll", "TweenBench.dll"};
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    if (manager->ReloadAssembly() != MonoManager::kReloadSucceeded)
        return nullptr;
    s_Manager = manager;
    return manager;
}

MonoMethod* LoopMethod(const char* name)
{
    MonoManager* manager = LoadTweenBenchManager();
    MonoClass* loops = manager != nullptr ? manager->FindClassInImages("TweenBench", "TweenLoops") : nullptr;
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

void BM_TweenStepAgainstPlainLerp(benchmark::State& state)
{
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* tweens = LoopMethod("StepTweens");
    MonoMethod* plain = LoopMethod("LerpPlain");
    int started = 0;
    if (prepare == nullptr || tweens == nullptr || plain == nullptr || !Invoke(prepare, kObjects, started) ||
        started != kObjects)
    {
        state.SkipWithError("the tween benchmark assembly did not load or did not start its tweens");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"tween_us_per_frame", "lerp_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(tweens, kFrames, result) && result > 0; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_TweenStepAgainstPlainLerp)->Unit(benchmark::kMillisecond);

// 1 000 running option-table audio tweens stepped by their frame driver, against a plain loop
// setting the volume and pitch of 1 000 sources; "ratio" is tween time over plain time per frame.
MonoMethod* HashLoopMethod(const char* name)
{
    MonoManager* manager = LoadTweenBenchManager();
    MonoClass* loops = manager != nullptr ? manager->FindClassInImages("TweenBench", "HashTweenLoops") : nullptr;
    return loops != nullptr ? mono_class_get_method_from_name(loops, name, 1) : nullptr;
}

void BM_HashAudioTweenAgainstPlainLerp(benchmark::State& state)
{
    MonoMethod* prepare = HashLoopMethod("Prepare");
    MonoMethod* tweens = HashLoopMethod("StepTweens");
    MonoMethod* plain = HashLoopMethod("LerpPlain");
    int started = 0;
    if (prepare == nullptr || tweens == nullptr || plain == nullptr || !Invoke(prepare, kObjects, started) ||
        started != kObjects)
    {
        state.SkipWithError("the option-table tween loops did not load or did not start their tweens");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"tween_us_per_frame", "lerp_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(tweens, kFrames, result) && result == kObjects; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_HashAudioTweenAgainstPlainLerp)->Unit(benchmark::kMillisecond);

// 500 running path tweens over 8 control points stepped by their frame driver, against a plain
// loop evaluating the same curves and placing as many objects; "ratio" is tween time over plain.
const int kPathObjects = 500;

MonoMethod* PathLoopMethod(const char* name)
{
    MonoManager* manager = LoadTweenBenchManager();
    MonoClass* loops = manager != nullptr ? manager->FindClassInImages("TweenBench", "HashTweenPathLoops") : nullptr;
    return loops != nullptr ? mono_class_get_method_from_name(loops, name, 1) : nullptr;
}

void BM_HashPathTweenAgainstPlainCurve(benchmark::State& state)
{
    MonoMethod* prepare = PathLoopMethod("Prepare");
    MonoMethod* tweens = PathLoopMethod("StepTweens");
    MonoMethod* plain = PathLoopMethod("PlacePlain");
    int started = 0;
    if (prepare == nullptr || tweens == nullptr || plain == nullptr || !Invoke(prepare, kPathObjects, started) ||
        started != kPathObjects)
    {
        state.SkipWithError("the path tween loops did not load or did not start their tweens");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"tween_us_per_frame", "curve_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(tweens, kFrames, result) && result == kPathObjects; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_HashPathTweenAgainstPlainCurve)->Unit(benchmark::kMillisecond);
} // namespace
