/*
 * Answers lookups of managed classes from two maps, one keyed by names and one by native type, and
 * asks the provider only on a first request. GetType fills both maps, so a later lookup by native
 * type finds the same class. Lookups and Clear hold the shared registry mutex.
 */
#include "Runtime/Mono/ScriptingTypeRegistry.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/core/threads/Mutex.h"

namespace
{
// Lets a null name part and an empty one share a cache key.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

Mutex& GetScriptingRegistryMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

ScriptingTypeRegistry::ScriptingTypeRegistry(IScriptingTypeProvider* provider) : m_Provider(provider) {}

ScriptingTypeRegistry::~ScriptingTypeRegistry()
{
    Clear();
}

ScriptingClassPtr ScriptingTypeRegistry::GetType(const char* assemblyName, const char* nameSpace,
                                                 const char* name)
{
    nameSpace = OrEmpty(nameSpace);
    // "System" and "GC" give "System.GC"; without a namespace the key is just "GC", with no
    // leading dot.
    core::string qualified(nameSpace);
    if (!qualified.empty())
        qualified += '.';
    qualified += OrEmpty(name);
    TypeKey key(core::string(OrEmpty(assemblyName)), qualified);

    // Held across the provider's search too, so two threads asking for the same new name cause one
    // search.
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    auto found = m_TypeCache.find(key);
    if (found != m_TypeCache.end())
        return found->second;

    ScriptingClassPtr klass = nullptr;
    if (m_Provider != nullptr)
    {
        ScriptingNativeTypePtr nativeType =
            m_Provider->FindType(OrEmpty(assemblyName), nameSpace, OrEmpty(name));
        // Called even when FindType gave null, so a provider must accept a null native type here.
        klass = m_Provider->ClassFromNativeType(nativeType);
        if (nativeType != nullptr)
            m_NativeTypeCache[nativeType] = klass;
    }
    // A null result is stored as well: a type that becomes available later stays null under this
    // key until Clear.
    m_TypeCache.emplace(std::move(key), klass);
    return klass;
}

ScriptingClassPtr ScriptingTypeRegistry::GetTypeForNativeType(ScriptingNativeTypePtr nativeType)
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    auto found = m_NativeTypeCache.find(nativeType);
    if (found != m_NativeTypeCache.end())
        return found->second;
    ScriptingClassPtr klass = m_Provider != nullptr ? m_Provider->ClassFromNativeType(nativeType) : nullptr;
    m_NativeTypeCache.emplace(nativeType, klass);
    return klass;
}

ScriptingClassPtr ScriptingTypeRegistry::ClassFromSystemType(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        return nullptr;
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(systemType));
    if (type == nullptr)
        return nullptr;
    // The MonoClass itself serves as the native type key.
    return GetTypeForNativeType(mono_class_from_mono_type(type));
}

void ScriptingTypeRegistry::Clear()
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    m_TypeCache.clear();
    m_NativeTypeCache.clear();
}

size_t ScriptingTypeRegistry::GetCachedTypeCount() const
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    // Classes reached only through GetTypeForNativeType are not counted.
    return m_TypeCache.size();
}
