// The glyph quads of a 1 000-character marked-up text (colours, alpha, bold, italic) printed by the
// kit's text engine, against a plain script loop writing the same number of quads into the same
// lists, each timed in the same iteration; "ratio" is text time over plain time per print.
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
const int kCharacters = 1000;
const int kPrints = 20;

// The engine module, the UI kit and the loops, loaded as the player loads them.
MonoManager* LoadTextBenchManager()
{
    static MonoManager* s_Manager = nullptr;
    if (s_Manager != nullptr)
        return s_Manager;
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    GetManagerTable().InitializeClassIDs();
    SetBaseFolder(VELTO_UIKIT_BENCH_DATA_DIR);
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
    manager->GetAssemblyNames() = {"VeltoEngine.dll", "VeltoEditor.dll", "VeltoUIKit.dll", "UIKitTextBench.dll"};
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    if (manager->ReloadAssembly() != MonoManager::kReloadSucceeded)
        return nullptr;
    s_Manager = manager;
    return manager;
}

MonoMethod* LoopMethod(const char* name)
{
    MonoManager* manager = LoadTextBenchManager();
    MonoClass* loops = manager != nullptr ? manager->FindClassInImages("UIKitTextBench", "TextLoops") : nullptr;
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

void BM_EmitQuadsAgainstPlainQuads(benchmark::State& state)
{
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* text = LoopMethod("EmitText");
    MonoMethod* plain = LoopMethod("WritePlain");
    int length = 0;
    if (prepare == nullptr || text == nullptr || plain == nullptr || !Invoke(prepare, kCharacters, length) ||
        length != kCharacters)
    {
        state.SkipWithError("the text benchmark assembly did not load or did not make its text");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"text_us_per_print", "plain_us_per_print", SideUnit::kMicroseconds, kPrints},
        "a script loop raised", [&] { return Invoke(text, kPrints, result) && result > 0; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kPrints, result)); });
}
BENCHMARK(BM_EmitQuadsAgainstPlainQuads)->Unit(benchmark::kMillisecond);
} // namespace
