// 200 nine-sliced sprite graphics with drop shadows marked stale and rebuilt through the canvas
// rebuild queue each frame (geometry, shadow edit, upload), against a plain script loop appending
// the same number of vertices to one list, each timed in the same iteration; "ratio" is rebuild
// time over plain time per frame.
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
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kGraphics = 200;
const int kFrames = 5;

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
    SetGameManagerByIndex(kTimeManagerSlot, time);
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll", "VeltoEngine.UI.dll",
                                   "UIGraphicsBench.dll"};
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    if (manager->ReloadAssembly() != MonoManager::kReloadSucceeded)
        return nullptr;
    s_Manager = manager;
    return manager;
}

MonoMethod* LoopMethod(const char* name)
{
    MonoManager* manager = LoadUIBenchManager();
    MonoClass* loops =
        manager != nullptr ? manager->FindClassInImages("UIGraphicsBench", "GraphicLoops") : nullptr;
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

void BM_GraphicRebuildAgainstPlainFill(benchmark::State& state)
{
    // The sprites' textures need a device; it stays for the process, as the graphics do.
    static BenchGLDevice* s_Device = new BenchGLDevice(64, 64);
    if (!s_Device->Ready())
    {
        state.SkipWithError("no headless OpenGL ES device");
        return;
    }
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* rebuild = LoopMethod("RebuildGraphics");
    MonoMethod* plain = LoopMethod("FillPlain");
    static int s_Prepared = 0;
    if (prepare == nullptr || rebuild == nullptr || plain == nullptr ||
        (s_Prepared == 0 && !Invoke(prepare, kGraphics, s_Prepared)) || s_Prepared != kGraphics)
    {
        state.SkipWithError("the canvas UI benchmark assembly did not load or did not make its graphics");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"rebuild_us_per_frame", "plain_us_per_frame", SideUnit::kMicroseconds, kFrames},
        "a script loop raised", [&] { return Invoke(rebuild, kFrames, result) && result > 0; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kFrames, result)); });
}
BENCHMARK(BM_GraphicRebuildAgainstPlainFill)->Unit(benchmark::kMillisecond);
} // namespace
