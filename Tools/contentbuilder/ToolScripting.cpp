/*
 * Registers the engine's classes for a command-line tool, starts the scripting runtime on a
 * content folder, and checks script records against the assemblies it loaded. Start does its file
 * checks first, then brings up the runtime, puts a manager of its own in the global slot and has
 * it load the assemblies. The starter and the class check are closures over the same
 * ToolScripting, so they share its manager and its ready flag, and it has to outlive them both.
 * ReleaseManager undoes the manager's part alone; the runtime stays up.
 */
#include "Tools/contentbuilder/ToolScripting.h"

#include <cstdio>

#include <unistd.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/serialize/SerializeClasses.h"

namespace
{
// Where the player finds the class libraries and the runtime's configuration.
const char kRuntimeLibraryFolder[] = "/usr/lib";
const char kRuntimeConfigFolder[] = "/etc";

// The runtime's start-up narrates its folders and loads; a tool shows only warnings and errors,
// on standard error, since its standard output may be what it makes.
int QuietConsole(int level, const char* format, va_list args)
{
    // Levels 0 to 2 are printed, and a level of 3 or more is dropped without being formatted.
    if (level <= 2)
        std::vfprintf(stderr, format, args);
    return 0;
}

// The engine resolves file names against its base folder, so the tool's folder, which may be
// given relative to where it runs, is made absolute first.
core::string AbsoluteFolder(const core::string& folder)
{
    if (IsAbsolutePath(folder))
        return folder;
    char working[4096];
    // When the working folder can't be read, or its path needs more than 4096 bytes, the relative
    // folder goes back unchanged, and the file checks in Start then run against that.
    if (getcwd(working, sizeof(working)) == nullptr)
        return folder;
    return JoinPath(core::string(working), folder);
}

// Holds the filter for a scope, so each return after its construction lifts it. The destructor
// sets no callback at all rather than the one that was there before, so these scopes must not be
// nested: the inner one's end would also end the outer one's filtering.
class QuietConsoleScope
{
public:
    QuietConsoleScope() { SetConsolePrintCallback(&QuietConsole); }
    ~QuietConsoleScope() { SetConsolePrintCallback(nullptr); }
};
} // namespace

void RegisterToolClassTable()
{
    RegisterPlayerClasses();
    RegisterSerializeClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
}

void RegisterToolClasses()
{
    RegisterToolClassTable();
    InitializeConstantStringPool();
    Object::InitializeAllClasses();
}

ToolScripting::~ToolScripting()
{
    ReleaseManager();
}

// Shared by the destructor and ShutDown and harmless to repeat, since a second call finds a null
// manager and returns. The ready flag drops first, so from then on the script check lets records
// pass instead of asking a deleted manager.
void ToolScripting::ReleaseManager()
{
    m_Ready = false;
    if (m_Manager == nullptr)
        return;
    // The slot is emptied only while it still holds this manager; one that something else has put
    // there since stays in place. It must happen before the delete, or the slot would keep a
    // dangling pointer.
    if (GetGameManagerIfExists(kMonoManagerSlot) == m_Manager)
        SetGameManagerByIndex(kMonoManagerSlot, nullptr);
    DeleteObject(m_Manager);
    m_Manager = nullptr;
}

// The order matters: everything that can be refused from names and files alone is refused before
// global state changes. Failures up to the manager's creation leave m_Manager null, so Start can
// be tried again. After a failed load the manager is kept, and another Start is refused until
// ShutDown has released it.
bool ToolScripting::Start(const core::string& givenDataFolder, const std::vector<core::string>& assemblyNames,
                          std::string& error)
{
    const core::string dataFolder = AbsoluteFolder(givenDataFolder);
    if (m_Manager != nullptr)
    {
        error = "the scripting runtime was started already";
        return false;
    }
    const core::string managedFolder = JoinPath(dataFolder, "Managed");
    if (assemblyNames.empty())
    {
        error = "the MonoManager record names no assemblies";
        return false;
    }
    // Entry 1 is never loaded; every other one must be there, or its classes would just be missing.
    for (size_t i = 0; i < assemblyNames.size(); ++i)
    {
        if (i == MonoManager::kEditorAssemblyIndex)
            continue;
        const core::string& name = assemblyNames[i];
        // A name has to be a bare file name, so that joining it cannot lead out of Managed:
        // "Game.dll" passes, "sub/Game.dll" and ".." do not. Both kinds of slash are refused on
        // every platform.
        if (name.empty() || name.find('/') != core::string::npos || name.find('\\') != core::string::npos ||
            name == "." || name == "..")
        {
            error = std::string("\"") + name.c_str() + "\" is no assembly file name of the Managed folder";
            return false;
        }
        if (!FileExists(JoinPath(managedFolder, name)))
        {
            error = std::string(JoinPath(managedFolder, name).c_str()) + " does not exist";
            return false;
        }
    }

    // Declared here so that it covers both the runtime's start and the assembly load below, and
    // ends on whichever return is taken.
    QuietConsoleScope quiet;
    // A runtime that is already up is used as it stands. The library folders are handed over only
    // on the first start in the process, so a later Start with another data folder does not pass
    // its Managed folder here.
    if (!IsScriptingRuntimeInitialized() &&
        !InitializeScriptingRuntime({core::string(kRuntimeLibraryFolder), managedFolder},
                                    core::string(kRuntimeConfigFolder)))
    {
        error = "the scripting runtime did not start";
        return false;
    }
    // The manager loads from the base folder's Managed/, as in the player; the tool's own paths
    // keep their meaning afterwards.
    const core::string toolBaseFolder = GetBaseFolder();
    SetBaseFolder(dataFolder);
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassIDMonoManager));
    if (manager == nullptr)
    {
        error = "no MonoManager could be made";
        return false;
    }
    manager->Reset();
    manager->GetAssemblyNames() = assemblyNames;
    // The manager is in its slot and in m_Manager before anything loads, so ReleaseManager finds
    // and deletes it even when the load fails.
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    m_Manager = manager;
    const int result = manager->ReloadAssembly();
    // Put back before the result is looked at, so a failed load and a successful one both leave
    // the tool's own relative paths working.
    SetBaseFolder(toolBaseFolder);
    if (result != MonoManager::kReloadSucceeded)
    {
        error = result == MonoManager::kReloadEngineAssemblyFailed
                    ? std::string("the engine module ") + assemblyNames[0].c_str() + " could not be loaded"
                    : std::string("a script assembly could not be loaded");
        return false;
    }
    m_Ready = true;
    return true;
}

// The closure keeps a copy of the folder but a plain pointer to this object. The class test has to
// precede the cast, because static_cast would accept a record of any class.
ContentScriptingStarter ToolScripting::MakeContentStarter(const core::string& dataFolder)
{
    return [this, dataFolder](Object& record, std::string& error)
    {
        if (!Object::IsDerivedFromClassID(record.GetClassID(), kClassIDMonoManager))
        {
            error = "the record is no MonoManager";
            return false;
        }
        return Start(dataFolder, static_cast<MonoManager&>(record).GetAssemblyNames(), error);
    };
}

// The closure reads m_Ready when it runs, not when it is made, so the check may be built before
// Start. Until Start has succeeded, and again after ShutDown, every record passes.
ContentProcessor ToolScripting::MakeScriptClassCheck() const
{
    ContentProcessor check;
    check.className = "MonoScript";
    check.process = [this](Object& object, std::string& error)
    {
        const MonoScript* script = DynamicObjectCast<MonoScript>(&object);
        if (!m_Ready || script == nullptr)
            return true;
        const std::string name = script->GetScriptFullClassName().c_str();
        const std::string assembly = script->GetAssemblyName().c_str();
        // A missing class has two causes with different remedies: the assembly is not among the
        // named ones, or it is and holds no such class. The assembly index, negative for an
        // unknown name, tells them apart.
        if (script->GetClass() == nullptr)
        {
            std::string loaded;
            const std::vector<core::string>& names = m_Manager->GetAssemblyNames();
            for (size_t i = 0; i < names.size(); ++i)
            {
                // The list leaves out the entry that is not loaded: for names A, B, C, with B at
                // index 1, the message says "A, C".
                if (i != MonoManager::kEditorAssemblyIndex)
                    loaded += std::string(loaded.empty() ? "" : ", ") + names[i].c_str();
            }
            error = m_Manager->GetAssemblyIndexFromAssemblyName(script->GetAssemblyName()) < 0
                        ? "the script's assembly \"" + assembly +
                              "\" is not one the MonoManager record names (" + loaded + ")"
                        : "the script's class " + name + " is not in " + assembly +
                              "; check m_ClassName and m_Namespace against the script's source";
            return false;
        }
        // The class exists at this point, so what is left to decide is whether an instance can be
        // made of it. A kind with no case of its own falls to the message about the base class.
        switch (script->GetScriptKind())
        {
        case kScriptKindMonoBehaviour:
        case kScriptKindScriptableObject:
            return true;
        case kScriptKindAbstract:
            error = "the script's class " + name + " is abstract, so no behaviour can be made of it";
            return false;
        case kScriptKindGeneric:
            error = "the script's class " + name + " is generic, so no behaviour can be made of it";
            return false;
        default:
            error = "the script's class " + name + " derives from neither MonoBehaviour nor ScriptableObject";
            return false;
        }
    };
    return check;
}

void ToolScripting::ShutDown()
{
    ReleaseManager();
}
