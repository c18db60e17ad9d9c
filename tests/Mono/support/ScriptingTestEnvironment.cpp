#include "tests/Mono/support/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/EngineStartup.h"
#include "Runtime/player/PlayerClasses.h"
#include "tests/Mono/support/MonoLogCapture.h"

// The runtime is never cleaned up in a test process (it cannot start again): what it still holds
// at exit is not a leak of ours, nor are the native values of the script value classes and the
// keyboards' records, which their managed objects' finalizers free (none runs at exit, and the
// collector's heap is not scanned by the leak checker).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n"
           "leak:ScriptValueBindings.cpp\n"
           "leak:TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper\n";
}

namespace mono_test
{
namespace
{
core::string& StartupConsole()
{
    static core::string s_Text;
    return s_Text;
}

int CaptureStartupConsole(int, const char* format, va_list args)
{
    StartupConsole() += FormatLogText(format, args).c_str();
    return 0;
}

void RegisterClassesOnce()
{
    static const bool s_Registered = []
    {
        RegisterPlayerClasses();
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        GetManagerTable().InitializeClassIDs();
        return true;
    }();
    (void)s_Registered;
}

struct LoadedManager
{
    MonoManager* manager = nullptr;
    int reloadResult = -1;
};

LoadedManager& Loaded()
{
    static LoadedManager s_Loaded = []
    {
        LoadedManager loaded;
        if (!EnsureScriptingRuntime())
            return loaded;
        SetConsolePrintCallback(&CaptureStartupConsole);
        loaded.manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
        if (loaded.manager != nullptr)
        {
            loaded.manager->Reset();
            loaded.manager->GetAssemblyNames() = GetTestAssemblyNames();
            // What its OnLoaded runs when the manager is read from the main data file.
            loaded.reloadResult = loaded.manager->ReloadAssembly();
        }
        SetConsolePrintCallback(nullptr);
        return loaded;
    }();
    return s_Loaded;
}
// Before the first test, so that a test may create engine objects before it asks for the manager.
// After the last, what the tests and their scripts left (behaviours, the scripts made for classes
// added by type, clips, sprites, fonts) goes with the manager, as at the player's exit.
class ScriptingTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { Loaded(); }
    void TearDown() override
    {
        LoadedManager& loaded = Loaded();
        if (loaded.manager == nullptr)
            return;
        DestroyAllObjects(false);
        loaded.manager = nullptr;
    }
};

::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
} // namespace

bool EnsureScriptingRuntime()
{
    static const bool s_Started = []
    {
        RegisterClassesOnce();
        SetBaseFolder(GetTestDataFolder());
        SetConsolePrintCallback(&CaptureStartupConsole);
        const bool started = InitializeScriptingRuntime({core::string("/usr/lib")}, core::string("/etc"));
        SetConsolePrintCallback(nullptr);
        return started;
    }();
    return s_Started;
}

MonoManager& GetLoadedMonoManager()
{
    LoadedManager& loaded = Loaded();
    if (loaded.manager == nullptr)
    {
        ADD_FAILURE() << "the scripting runtime or its manager did not start";
        std::abort();
    }
    if (GetGameManagerIfExists(kMonoManagerSlot) != loaded.manager)
    {
        // A test swapped in a manager of its own: take the slot and the class tables back.
        SetGameManagerByIndex(kMonoManagerSlot, loaded.manager);
        loaded.manager->RebuildClassIDToScriptingClass();
    }
    return *loaded.manager;
}

const char* GetTestDataFolder()
{
    return VELTO_MONO_TEST_DATA_DIR;
}

const char* GetTestManagedFolder()
{
    return VELTO_MONO_TEST_MANAGED_DIR;
}

std::vector<core::string> GetTestAssemblyNames()
{
    std::vector<core::string> names = {"VeltoEngine.dll", "VeltoEditor.dll"};
    const std::string list = VELTO_MONO_TEST_ASSEMBLIES;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            names.push_back(core::string(list.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return names;
}

const core::string& GetStartupConsoleText()
{
    Loaded();
    return StartupConsole();
}

int GetStartupReloadResult()
{
    return Loaded().reloadResult;
}
} // namespace mono_test
