/*
 * Loads the engine and script assemblies into the Mono runtime and keeps the tables that lead from
 * native class ids to managed classes. Loading the manager runs a reload in two halves: the first
 * drops instances, wrappers and method handles and loads the engine module, the second loads the
 * script modules, rebuilds the class tables and hands the base folder to managed code. Later
 * lookups search the images vector, which shares its indices with the list of assembly names.
 * Wrapper creation reads a file-level pointer and count that borrow the manager's vtable vector,
 * so they must be published again or cleared whenever that vector changes.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

#include <algorithm>
#include <new>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethodFactory_Mono.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingCompileList.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWarmUp.h"
#include "Runtime/Mono/Serialization/ScriptFieldRenames.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const char kManagedFolder[] = "Managed";
const char kLogFileName[] = "Runtime/Mono/MonoManager";
// Error modes of the log.
const int kLogModeError = 1;
const int kLogModeScriptAssemblyError = 68;
const int kLogModeNotAttached = 0x40001;

// One vtable per class id, so that a wrapper is one indexed load and one allocation away.
ScriptingVTablePtr* s_ClassIDVTables = nullptr;
size_t s_ClassIDVTableCount = 0;

// Borrows the vector's storage without copying it: a later resize or assignment leaves the pointer
// stale until the table is published again. An empty vector publishes null and 0, so wrapper
// requests return null.
void PublishClassIDVTables(std::vector<ScriptingVTablePtr>& vtables)
{
    s_ClassIDVTables = vtables.empty() ? nullptr : vtables.data();
    s_ClassIDVTableCount = vtables.size();
}

void ClearClassIDVTables()
{
    s_ClassIDVTables = nullptr;
    s_ClassIDVTableCount = 0;
}

// A script reference of m_Scripts as the transfers see it: one object reference.
struct MonoScriptReference
{
    int instanceID = 0;
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferObjectReference(instanceID);
    }
};

// The manager frees its method factory under the "Manager" label.
IScriptingMethodFactory* NewMethodFactory()
{
    void* storage = NewWithLabel(sizeof(ScriptingMethodFactory_Mono), kMemManager, 0,
                                 alignof(ScriptingMethodFactory_Mono), __FILE__, __LINE__);
    return storage != nullptr ? new (storage) ScriptingMethodFactory_Mono() : nullptr;
}

void LogError(const char* message, int mode = kLogModeError)
{
    LogMessage(message, 0, "", 0, mode);
}
// Installed by the bindings; runs after the engine module loads.
ManagedLayoutCheck s_ManagedLayoutCheck = nullptr;
} // namespace

// The runtime manager's serialized form covers both classes.
template <class TransferFunction> void ScriptingManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);

    // The ids travel through a vector because the transfer changes elements in place, which the
    // keys of a set don't allow. The data still carries the type name "set".
    std::vector<MonoScriptReference> scripts;
    scripts.reserve(m_Scripts.size());
    for (int instanceID : m_Scripts)
    {
        MonoScriptReference reference;
        reference.instanceID = instanceID;
        scripts.push_back(reference);
    }
    transfer.TransferWithTypeString(scripts, "m_Scripts", "set");
    if (transfer.IsReadingPPtr())
    {
        // Duplicates collapse; a remap that writes back replaces the elements.
        m_Scripts.clear();
        for (const MonoScriptReference& reference : scripts)
            m_Scripts.insert(reference.instanceID);
    }

    transfer.Transfer(GetSerializedAssemblyNames(), "m_AssemblyNames");
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

MonoManager::MonoManager(int memLabel, int creationMode)
    : ScriptingManager(memLabel, creationMode, this, NewMethodFactory())
{
    // Until RebuildClassIDToScriptingClass publishes a table, wrapper requests return null.
    ClearClassIDVTables();
}

MonoManager::~MonoManager()
{
    // Withdraws the published table only when it is this manager's own, so one that another
    // manager has published since stays in use.
    if (s_ClassIDVTables == (classVTables.empty() ? nullptr : classVTables.data()))
        ClearClassIDVTables();
    SetLogPreHook(nullptr);
}

void MonoManager::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The result code is dropped here; a failed load shows in the log and as null entries in the
    // images vector.
    ReloadAssembly();
}

int MonoManager::ReloadAssembly()
{
    ReloadState state;
    const int begin = BeginReloadAssembly(state);
    // Without the engine module the second half doesn't run: no script module is tried, and the
    // class tables stay empty.
    if (begin == kReloadEngineAssemblyFailed)
        return kReloadEngineAssemblyFailed;
    return EndReloadAssembly(state, GetAvailableDllAssemblyMask());
}

int MonoManager::BeginReloadAssembly(ReloadState& state)
{
    ConsolePrintf("Begin MonoManager ReloadAssembly\n");
    // Pending asynchronous operations finish and the preload manager stops before the script state
    // is torn down, so none of them runs while instances and method handles go away.
    if (PreloadManager* preload = GetPreloadManagerIfExists())
    {
        preload->WaitForAllAsyncOperationsToComplete();
        preload->Stop();
    }
    state.startTicks = GetAbsoluteTime();

    // This only logs, and the reload goes on. The entries are nulled further down, not removed, so
    // the vector stays non-empty and a repeated call is noticed.
    if (!images.empty())
        LogError("Reload Assembly may not be called multiple times in the player");

    // The behaviours drop their script instances and caches now: the caches' method handles are
    // freed with the method registry below.
    Object::FindAllDerivedObjects(kClassIDMonoBehaviour, &state.behaviourIDs, true);
    // Each id is resolved again at its turn, so a behaviour that has gone in the meantime is
    // skipped and no stale pointer is followed.
    for (int instanceID : state.behaviourIDs)
    {
        if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(Object::IDToPointer(instanceID)))
            behaviour->ReleaseMonoInstance();
    }

    // The remaining native objects lose their cached wrappers too, so none keeps pointing at a
    // managed object from before the reload.
    DynamicArray<Object*> objects;
    Object::FindAllDerivedObjectPointers(kClassIDObject, objects, false);
    for (Object* object : objects)
    {
        if (object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);
    }

    // The common handles include method handles such as setProjectFolder. They are cleared first,
    // so none is left pointing at a method the registry has released.
    commonHandles.Clear();
    methodRegistry->ReleaseAll();
    typeRegistry->Clear();
    // LoadAssemblies keeps an engine image that is already set, so an entry left here would stop
    // the module from being loaded again.
    std::fill(images.begin(), images.end(), nullptr);

    const bool runtimeRunning = IsScriptingRuntimeInitialized();
    // Starts as true so that a runtime that isn't running takes the same failure path as a module
    // that didn't load.
    bool engineFailed = true;
    if (runtimeRunning)
    {
        SetupScriptingSecurity();
        // The mask is indexed like the assembly names. Its single true entry limits this pass to
        // the engine module; the script modules wait for EndReloadAssembly.
        std::vector<bool> engineOnly(2, false);
        engineOnly[kEngineAssemblyIndex] = true;
        engineFailed = LoadAssemblies(engineOnly);
    }
    else
    {
        LogError("The scripting runtime is not running: no script assembly can be loaded");
    }

    if (engineFailed)
    {
        for (size_t i = 0; i < images.size() && i < kFirstScriptAssemblyIndex; ++i)
            images[i] = nullptr;
        // Both class maps and the vtables go together, so that lookups find nothing instead of
        // classes from a failed load. The published pointer is cleared along with the vector whose
        // storage it borrows.
        classIDToClass.clear();
        classToClassID.clear();
        classVTables.clear();
        ClearClassIDVTables();
        commonHandles.Clear();
        return kReloadEngineAssemblyFailed;
    }
    return kReloadSucceeded;
}

int MonoManager::EndReloadAssembly(ReloadState& state, const std::vector<bool>& mask)
{
    // The mask names the engine module again, but its image is already set and LoadAssemblies
    // leaves it alone. A failed script module changes only the return code: the tables are still
    // rebuilt for the modules that did load.
    const bool failed = LoadAssemblies(mask);
    // The start-up's compile thread may go on with these modules' methods.
    ScriptingCompileListModulesLoaded(images);
    RebuildClassIDToScriptingClass();
    AfterAssembliesLoaded();

    // These two checks only log; objects found here don't change the result.
    if (Object::FindAllDerivedObjects(kClassIDMonoBehaviour, nullptr, false) != 0)
        LogError("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(kClassIDMonoScript, nullptr, false) != 0)
        LogError("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    // Ticks become nanoseconds and then seconds: 1,500,000,000 ns prints as 1.500.
    const double seconds = double(AbsoluteTimeToNanoseconds(GetAbsoluteTime() - state.startTicks)) * 1e-9;
    ConsolePrintf("- Completed reload, in %6.3f seconds\n", seconds);
    return failed ? kReloadScriptAssemblyFailed : kReloadSucceeded;
}

std::vector<bool> MonoManager::GetAvailableDllAssemblyMask() const
{
    // Holds at least one entry even when no names are known, so that the engine entry below can be
    // set.
    std::vector<bool> mask(std::max<size_t>(m_AssemblyNames.size(), 1), false);
    mask[kEngineAssemblyIndex] = true;
    // A script file that isn't on disk is left out of the mask and so raises no load error. The
    // engine module is requested without this test.
    for (size_t i = kFirstScriptAssemblyIndex; i < m_AssemblyNames.size(); ++i)
        mask[i] = FileExists(GetAssemblyPath(int(i)));
    return mask;
}

core::string MonoManager::GetAssemblyPath(int index) const
{
    // An index outside the list joins an empty name instead of reading past the vector. This
    // happens for the engine entry when the list is empty.
    const bool known = index >= 0 && size_t(index) < m_AssemblyNames.size();
    return JoinPath(kManagedFolder, known ? m_AssemblyNames[size_t(index)] : core::string());
}

bool MonoManager::LoadAssemblies(const std::vector<bool>& mask)
{
    bool anyFailed = false;
    bool engineAttempted = false;
    for (size_t i = 0; i < mask.size(); ++i)
    {
        // A false entry clears the image rather than keeping it, so a module that wasn't requested
        // counts as not loaded. Entries beyond the end of the mask are not touched.
        if (!mask[i])
        {
            if (i < images.size())
                images[i] = nullptr;
            continue;
        }
        // Grows only for a requested module and fills the gap with null: index 3 with one entry
        // present gives four entries, of which 1 and 2 stay null if they weren't requested.
        if (images.size() <= i)
            images.resize(i + 1, nullptr);
        if (i < kFirstScriptAssemblyIndex)
        {
            // The second pass of a reload stops here for a module loaded by the first.
            // engineAttempted then stays false, so the layout check and the managed start-up calls
            // below don't run twice.
            if (images[i] != nullptr)
                continue;
            engineAttempted = true;
        }

        // Null until the load succeeds, so each failure path below can simply fall through to the
        // test at the end of the loop.
        images[i] = nullptr;
        const core::string relativePath = GetAssemblyPath(int(i));
        const core::string absolutePath = MakeAbsolutePath(relativePath);

        core::string bytes;
        if (!ReadStringFromFile(bytes, absolutePath) || bytes.empty())
        {
            ConsolePrintf("Failed loading assembly %s\n", relativePath.c_str());
        }
        else
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The argument 1 makes Mono copy the data. It has to, because the byte buffer is
            // destroyed at the end of this iteration while the image lives on.
            MonoImage* image = mono_image_open_from_data_with_name(&bytes[0], uint32_t(bytes.size()), 1,
                                                                   &status, 0, absolutePath.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
            {
                ConsolePrintf("Failed loading assembly %s\n", relativePath.c_str());
            }
            else
            {
                ConsolePrintf("Loading %s into Velto Child Domain\n", absolutePath.c_str());
                MonoAssembly* assembly =
                    mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
                // The assembly holds its own reference to the image.
                mono_image_close(image);
                if (assembly == nullptr)
                    ConsolePrintf("Failed loading assembly '%s'\n", relativePath.c_str());
                else
                    images[i] = mono_assembly_get_image(assembly);
            }
        }

        // One test reports an unreadable or empty file, a bad image and a failed assembly load
        // alike. The loop continues, so one bad module doesn't keep the others from loading.
        if (images[i] == nullptr)
        {
            const core::string message = "Loading script assembly \"" + relativePath + "\" failed!";
            LogMessage(message.c_str(), 0, kLogFileName, 0, kLogModeScriptAssemblyError, 0, GetInstanceID());
            anyFailed = true;
        }
    }

    // The start-up calls below find the class library's first uses done.
    if (engineAttempted && GetEngineImage() != nullptr)
        FinishScriptingWarmUp();
    // The engine module catches unhandled managed exceptions from here on, formats in the fixed
    // culture and sends console output to the engine's console.
    // A module whose records do not match the native ones would have the bodies read the wrong
    // bytes: it is refused like a module that failed to load, and no script runs on it.
    bool layoutMatches = true;
    // With no check installed, layoutMatches stays true and the module is accepted.
    if (engineAttempted && GetEngineImage() != nullptr && s_ManagedLayoutCheck != nullptr)
    {
        // The check looks classes and fields up under the runtime's loader locks.
        RunInGCUnsafeState([](void* result) { *static_cast<bool*>(result) = s_ManagedLayoutCheck(); },
                           &layoutMatches);
    }
    if (!layoutMatches)
    {
        LogMessage("The engine script assembly \"VeltoEngine.dll\" is refused: its value layouts do not "
                   "match the engine",
                   0, kLogFileName, 0, kLogModeScriptAssemblyError, 0, GetInstanceID());
        // Clearing the entry also skips the managed start-up calls below. The failure result then
        // makes BeginReloadAssembly empty the class tables.
        images[kEngineAssemblyIndex] = nullptr;
        anyFailed = true;
    }
    if (engineAttempted && GetEngineImage() != nullptr)
    {
        // Before any script code can reach a method through reflection.
        CallStaticMethodByName("ReflectionCallShapes", "Prime", nullptr);
        CallStaticMethodByName("UnhandledExceptionHandler", "RegisterUECatcher", nullptr);
        CallStaticMethodByName("EngineString", "PinCulture", nullptr);
        CallStaticMethodByName("VeltoLogWriter", "Init", nullptr);
    }
    return anyFailed;
}

ManagedLayoutCheck SetManagedLayoutCheck(ManagedLayoutCheck check)
{
    const ManagedLayoutCheck previous = s_ManagedLayoutCheck;
    // A new check applies from the next load of the engine module; null removes it. The previous
    // one is returned so that the caller can put it back.
    s_ManagedLayoutCheck = check;
    return previous;
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    // The base class fills classIDToClass first; the vtable vector below takes its size and
    // indices from it.
    ScriptingManager::RebuildClassIDToScriptingClass();

    classVTables.assign(classIDToClass.size(), nullptr);
    // The assignment may have moved the storage, so the pointer is published at once. The loop
    // below writes elements without resizing, which keeps it valid.
    PublishClassIDVTables(classVTables);
    MonoDomain* domain = mono_domain_get();
    // Without a domain the published table holds only nulls, and wrapper requests return null.
    if (domain == nullptr)
        return;
    for (size_t classID = 0; classID < classIDToClass.size(); ++classID)
    {
        // Vtables belong to a domain, so they are taken for the current one. A class id with no
        // managed class keeps its null entry.
        if (classIDToClass[classID] != nullptr)
            classVTables[classID] = mono_class_vtable(domain, classIDToClass[classID]);
    }
}

void MonoManager::AfterAssembliesLoaded()
{
    FillCommonHandles();
    // An engine module without this method has nowhere to receive the folder, so the step is
    // skipped.
    if (commonHandles.setProjectFolder == nullptr)
        return;
    // Creating a managed string and invoking a method both need a thread that is attached to the
    // runtime.
    if (!IsCurrentThreadAttachedToScriptingRuntime())
    {
        LogError("Thread is not attached to scripting runtime", kLogModeNotAttached);
        return;
    }

    // The managed side gets the folder with a trailing slash: "/data/game" becomes "/data/game/".
    // An empty folder stays empty, since a slash alone would mean the root.
    core::string folder = GetBaseFolder();
    if (!folder.empty())
        folder += '/';
    void* arguments[] = {mono_string_new_wrapper(folder.c_str())};
    MonoObject* exception = nullptr;
    // With the exception argument given, a managed exception comes back as an object. It is logged
    // and loading goes on.
    mono_runtime_invoke(commonHandles.setProjectFolder->method, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception);
}

ScriptingClassPtr MonoManager::GetEngineClass(const char* name, bool optional)
{
    return GetEngineClassInNamespace(name, "VeltoEngine", optional);
}

ScriptingClassPtr MonoManager::GetEngineClassInNamespace(const char* name, const char* nameSpace,
                                                         bool optional)
{
    MonoImage* engineImage = GetEngineImage();
    MonoClass* klass = engineImage != nullptr ? mono_class_from_name(engineImage, nameSpace, name) : nullptr;
    // The optional flag only silences the message; the result is null either way. A missing engine
    // image counts as a missing class.
    if (klass == nullptr && !optional)
    {
        const std::string message = FormatString(
            "Mono Class %s couldn't be found! This might lead to random crashes later on!", name);
        LogError(message.c_str());
    }
    return klass;
}

ScriptingClassPtr MonoManager::FindClassInImages(const char* nameSpace, const char* className)
{
    if (!IsScriptingRuntimeInitialized())
        return nullptr;
    // The core library comes first, then the images in index order. When two modules define the
    // same full name, the first one in this order wins.
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, className))
        return klass;
    for (MonoImage* image : images)
    {
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, nameSpace, className))
            return klass;
    }
    return nullptr;
}

ScriptingClassPtr MonoManager::FindClassInAssembly(const char* className, const char* nameSpace,
                                                   const char* assemblyName)
{
    if (className == nullptr || nameSpace == nullptr || assemblyName == nullptr)
        return nullptr;
    MonoImage* image = nullptr;
    // The name must equal a listed one exactly, extension included. Other names are looked up
    // among the assemblies the runtime has already loaded.
    const int index = GetAssemblyIndexFromAssemblyName(assemblyName);
    if (index >= 0)
    {
        // A listed assembly that isn't loaded gives null and doesn't fall back to the runtime's
        // lookup.
        image = size_t(index) < images.size() ? images[size_t(index)] : nullptr;
    }
    else if (IsScriptingRuntimeInitialized())
    {
        core::string name(assemblyName);
        // The runtime knows assemblies by name without extension: "Foo.dll" becomes "Foo".
        const size_t extension = name.rfind(".dll");
        if (extension != core::string::npos)
            name.erase(extension);
        // The nearest public call to parsing a display name.
        if (MonoAssemblyName* parsed = mono_assembly_name_new(name.c_str()))
        {
            // This finds only an assembly that is already loaded; it never loads one.
            if (MonoAssembly* assembly = mono_assembly_loaded(parsed))
                image = mono_assembly_get_image(assembly);
            // The first call frees the strings inside the name, the second the structure itself.
            mono_assembly_name_free(parsed);
            mono_free(parsed);
        }
    }
    return image != nullptr ? mono_class_from_name(image, nameSpace, className) : nullptr;
}

int MonoManager::GetAssemblyIndexFromAssemblyName(const core::string& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i] == name)
            return int(i);
    }
    return -1;
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < images.size(); ++i)
    {
        if (images[i] == image)
            return int(i);
    }
    return -1;
}

ScriptingNativeTypePtr MonoManager::FindType(const char*, const char* nameSpace, const char* name)
{
    // The first argument isn't used, so the search covers the core library and each loaded image.
    return FindClassInImages(nameSpace, name);
}

MonoManager& GetMonoManager()
{
    // The cast is unchecked: the slot must already hold the manager. GetMonoManagerIfExists is for
    // callers that can't be sure of that.
    return static_cast<MonoManager&>(GetGameManagerByIndex(kMonoManagerSlot));
}

MonoManager* GetMonoManagerIfExists()
{
    Object* manager = GetGameManagerIfExists(kMonoManagerSlot);
    return DynamicObjectCast<MonoManager>(manager);
}

ScriptingRuntimeMethodPtr FindMethodInEngineNamespaces(const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr || className == nullptr || methodName == nullptr)
        return nullptr;
    static const char* const kNamespaces[] = {"VeltoEngine", "VeltoEditor", "VeltoEditorInternal"};
    for (const char* nameSpace : kNamespaces)
    {
        // The first namespace that has the class decides. If the method isn't in that class the
        // result is null, and later namespaces aren't tried. The -1 accepts any number of
        // parameters, so overloads aren't told apart.
        if (MonoClass* klass = manager->FindClassInImages(nameSpace, className))
            return mono_class_get_method_from_name(klass, methodName, -1);
    }
    return nullptr;
}

ScriptingObjectPtr InstantiateScriptingWrapperForClassID(int classID)
{
    // The count is 0 while no table is published, so the range test fails before the null pointer
    // would be indexed.
    if (classID < 0 || size_t(classID) >= s_ClassIDVTableCount || s_ClassIDVTables[classID] == nullptr)
        return nullptr;
    // The runtime's allocation by vtable stays in the caller's thread state: a collection it starts
    // from the GC-safe state aborts the process.
    MonoObject* object = nullptr;
    RunInGCUnsafeState([&] { object = mono_object_new_specific(s_ClassIDVTables[classID]); });
    return object;
}

void* LookupAOTMethodCode(ScriptingRuntimeMethodPtr)
{
    // The answer is null whatever method is passed, so callers need a path that works without a
    // code address.
    return nullptr;
}

void RegisterScriptingClasses()
{
    AttachBuiltClass(MonoManager::GetClassIDStatic(), &DescribeBuiltClass<MonoManager>);
    // The scripting host's asset classes attach here as well.
    RegisterTextAssetClass();
    RegisterMonoScriptClass();
    RegisterMonoBehaviourClass();
    // Coroutines and script messages plug into MonoBehaviour before the classes initialise.
    InstallMonoBehaviourScriptHooks();
    InstallScriptFieldRenames();
}
