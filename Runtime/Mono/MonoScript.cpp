#include "Runtime/Mono/MonoScript.h"

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

MonoScript::MonoScript(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_ExecutionOrder(0), m_PropertiesHash(0), m_ScriptCache(nullptr),
      m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    TakeCache(nullptr);
}

void MonoScript::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & 2) == 0)
        Rebuild();
}

void MonoScript::OnLoadedOnLoaderThread()
{
    Rebuild();
}

void MonoScript::TakeCache(MonoScriptCache* cache)
{
    MonoScriptCache* old = m_ScriptCache;
    m_ScriptCache = cache;
    if (old != nullptr)
        old->Release();
}

void MonoScript::Init(ScriptingClassPtr klass)
{
    m_ClassName = klass != nullptr ? mono_class_get_name(klass) : "";
    m_Namespace = klass != nullptr ? mono_class_get_namespace(klass) : "";
    m_AssemblyName.clear();
    if (klass != nullptr)
    {
        m_AssemblyName = mono_image_get_name(mono_class_get_image(klass));
        m_AssemblyName += ".dll";
    }
    SetScriptText(core::string());
    m_PropertiesHash = 0;
    m_IsEditorScript = false;
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        manager->RegisterScript(this);
}

void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingClassPtr klass = nullptr;
    if (manager != nullptr && !m_ClassName.empty())
        klass =
            manager->FindClassInAssembly(m_ClassName.c_str(), m_Namespace.c_str(), m_AssemblyName.c_str());
    // The loading thread rebinds too: the cache comes with this script's reference already taken.
    TakeCache(AcquireScriptCache(klass, this));
}

core::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

void MonoScript::SetScriptNames(const core::string& className, const core::string& nameSpace,
                                const core::string& assemblyName)
{
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(MonoScript::GetClassIDStatic()));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    script->Init(klass);
    script->OnLoaded(kLoadModeCreatedFromCode);
    return script;
}

MonoScript* CastToMonoScript(Object* object)
{
    return DynamicObjectCast<MonoScript>(object);
}

MonoScript* DereferenceMonoScriptPPtr(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // A behaviour read on the loading thread sets its script there: the script must come through
    // the threaded load, or the thread's batch would read a second copy of it.
    return CastToMonoScript(FindOrLoadObjectThreadSafe(instanceID));
}

namespace
{
// Walks the known scripts in id order; the first the predicate accepts wins. Entries whose script
// is gone are dropped on the way. A script loaded from a file that the known scripts do not list
// (a scene's own, whose manager record may not name it) is looked for among the loaded scripts
// and, once found, known from then on.
template <class Predicate> MonoScript* FindKnownScript(Predicate accepts)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    // A copy: resolving may load, and loading may register more scripts.
    const std::vector<int> ids(manager->GetScripts().begin(), manager->GetScripts().end());
    for (int id : ids)
    {
        MonoScript* script = DereferenceMonoScriptPPtr(id);
        if (script == nullptr)
        {
            manager->EraseScript(id);
            continue;
        }
        if (accepts(*script))
            return script;
    }
    DynamicArray<Object*> loaded(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(MonoScript::GetClassIDStatic(), loaded, true);
    for (Object* object : loaded)
    {
        MonoScript& script = static_cast<MonoScript&>(*object);
        if (accepts(script))
        {
            manager->RegisterScript(&script);
            return &script;
        }
    }
    return nullptr;
}
} // namespace

MonoScript* FindScriptByClassName(const char* className)
{
    if (className == nullptr)
        return nullptr;
    return FindKnownScript([&](const MonoScript& script)
                           { return script.GetScriptClassName() == className; });
}

MonoScript* FindScriptByFullName(const char* className, const char* nameSpace, const char* assemblyName)
{
    if (className == nullptr || nameSpace == nullptr || assemblyName == nullptr)
        return nullptr;
    return FindKnownScript(
        [&](const MonoScript& script)
        {
            return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
                   script.GetAssemblyName() == assemblyName;
        });
}

MonoScript* FindScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    // By the class itself, or by the names a script not yet resolved holds (one resolved to no class,
    // as a script made for a nested class is, never binds to it by name).
    const char* className = mono_class_get_name(klass);
    const char* nameSpace = mono_class_get_namespace(klass);
    const core::string assemblyName = core::string(mono_image_get_name(mono_class_get_image(klass))) + ".dll";
    return FindKnownScript(
        [&](const MonoScript& script)
        {
            if (script.GetScriptCache() != nullptr)
                return script.GetClass() == klass;
            return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
                   script.GetAssemblyName() == assemblyName;
        });
}

void RegisterMonoScriptClass()
{
    AttachBuiltClass(MonoScript::GetClassIDStatic(), &DescribeBuiltClass<MonoScript>);
}
