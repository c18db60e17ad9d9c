/*
 * Caches method handles in two maps, one by class and name and one by runtime method, and owns
 * them until ReleaseAll. Misses are cached as null, so a failed search is not repeated. The maps
 * are filled separately, so one runtime method can have a handle in each; compare the method
 * field, not handle addresses. The lookups share one mutex and call each other while holding it,
 * so it must be re-enterable by the same thread.
 */
#include "Runtime/Mono/ScriptingMethodRegistry.h"

#include <set>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>

#include "Runtime/Mono/ScriptingTypeRegistry.h"
#include "Runtime/core/threads/Mutex.h"

ScriptingMethodRegistry::ScriptingMethodRegistry(IScriptingMethodFactory* factory,
                                                 ScriptingTypeRegistry* typeRegistry)
    : m_Factory(factory), m_TypeRegistry(typeRegistry)
{
}

ScriptingMethodRegistry::~ScriptingMethodRegistry()
{
    // Releasing goes through the factory, which must still be alive at this point.
    ReleaseAll();
}

ScriptingMethodPtr ScriptingMethodRegistry::GetMethod(ScriptingClassPtr klass, const char* name,
                                                      int searchFlags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;

    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    auto byClass = m_MethodsByClass.find(klass);
    if (byClass != m_MethodsByClass.end())
    {
        auto byName = byClass->second.find(name);
        if (byName != byClass->second.end())
        {
            for (ScriptingMethodPtr method : byName->second)
            {
                // A cached miss.
                if (method == nullptr)
                    return nullptr;
                // The list can hold several overloads found under different flags, so each cached
                // handle is tested against the flags of this search.
                if (ScriptingMethodPassesSearchFlags(*method, searchFlags))
                    return method;
            }
        }
    }

    ScriptingMethodPtr result = m_Factory->GetMethod(klass, name, searchFlags);
    if (result == nullptr && (searchFlags & kScriptingMethodNoBaseClasses) == 0)
    {
        if (MonoClass* parent = mono_class_get_parent(klass))
            result = GetMethod(parent, name, searchFlags);
    }

    // Fetched only after the recursion, which itself adds entries to this map.
    MethodList& list = m_MethodsByClass[klass][core::string(name)];
    // A name keeps its first answer; a handle found later for other flags joins the list
    // instead of being dropped, so that each handle stays owned by the cache.
    if (list.empty() || result != nullptr)
        list.push_back(result);
    return result;
}

ScriptingMethodPtr ScriptingMethodRegistry::GetMethod(const char* assemblyName, const char* nameSpace,
                                                      const char* className, const char* methodName,
                                                      int searchFlags)
{
    ScriptingClassPtr klass = m_TypeRegistry->GetType(assemblyName, nameSpace, className);
    return klass != nullptr ? GetMethod(klass, methodName, searchFlags) : nullptr;
}

ScriptingMethodPtr ScriptingMethodRegistry::GetMethodForRuntimeMethod(ScriptingRuntimeMethodPtr method)
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    auto found = m_MethodsByRuntimeMethod.find(method);
    if (found != m_MethodsByRuntimeMethod.end())
        return found->second;
    ScriptingMethodPtr handle = m_Factory->GetMethodForRuntimeMethod(method);
    // A null from the factory is stored too, so a method whose signature fails to load is not
    // tried again before ReleaseAll.
    m_MethodsByRuntimeMethod.emplace(method, handle);
    return handle;
}

// Appends to the caller's vector without clearing it, the class's own methods first and then those
// of each base. An override and the method it overrides are both listed, since they are separate
// runtime methods.
void ScriptingMethodRegistry::GetMethods(ScriptingClassPtr klass, int searchFlags,
                                         std::vector<ScriptingMethodPtr>& methods)
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    for (MonoClass* current = klass; current != nullptr;)
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            ScriptingMethodPtr handle = GetMethodForRuntimeMethod(method);
            if (handle != nullptr && ScriptingMethodPassesSearchFlags(*handle, searchFlags))
                methods.push_back(handle);
        }
        if ((searchFlags & kScriptingMethodNoBaseClasses) != 0)
            break;
        current = mono_class_get_parent(current);
    }
}

void ScriptingMethodRegistry::ReleaseAll()
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    // The set removes duplicates: an inherited handle sits in several lists but must be released
    // once. Cached misses add a null, which the factory ignores.
    std::set<ScriptingMethodPtr> handles;
    for (const auto& byClass : m_MethodsByClass)
    {
        for (const auto& byName : byClass.second)
            handles.insert(byName.second.begin(), byName.second.end());
    }
    for (const auto& byMethod : m_MethodsByRuntimeMethod)
        handles.insert(byMethod.second);
    for (ScriptingMethodPtr handle : handles)
        m_Factory->ReleaseMethod(handle);
    // Emptying the maps keeps later lookups from returning freed handles. Pointers handed out
    // before this call are no longer valid.
    m_MethodsByClass.clear();
    m_MethodsByRuntimeMethod.clear();
}
