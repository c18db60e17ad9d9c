#pragma once
// Cache of managed class handles by (assembly, qualified name) and by native type. Misses are
// cached too, so a missing class costs the runtime one search until Clear.
//
// The registries are also reached from the loading thread (script binding while objects load):
// both of them take one recursive mutex, GetScriptingRegistryMutex.
#include <map>
#include <utility>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/strings/String.h"

class Mutex;

class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() {}
    // The native type, or null. The runtime manager ignores the assembly name.
    virtual ScriptingNativeTypePtr FindType(const char* assemblyName, const char* nameSpace,
                                            const char* name) = 0;
    virtual ScriptingClassPtr ClassFromNativeType(ScriptingNativeTypePtr nativeType) = 0;
    virtual void ReleaseType(ScriptingNativeTypePtr nativeType) = 0;
};

// The one lock of the type and method registries.
Mutex& GetScriptingRegistryMutex();

class ScriptingTypeRegistry
{
public:
    explicit ScriptingTypeRegistry(IScriptingTypeProvider* provider);
    ~ScriptingTypeRegistry();
    ScriptingTypeRegistry(const ScriptingTypeRegistry&) = delete;
    ScriptingTypeRegistry& operator=(const ScriptingTypeRegistry&) = delete;

    ScriptingClassPtr GetType(const char* assemblyName, const char* nameSpace, const char* name);
    ScriptingClassPtr GetTypeForNativeType(ScriptingNativeTypePtr nativeType);
    // The class of a managed System.Type object; null for null.
    ScriptingClassPtr ClassFromSystemType(ScriptingObjectPtr systemType);
    void Clear();

    // Entries of the name cache (misses included).
    size_t GetCachedTypeCount() const;

private:
    typedef std::pair<core::string, core::string> TypeKey; // (assembly, qualified name)
    std::map<TypeKey, ScriptingClassPtr> m_TypeCache;
    std::map<ScriptingNativeTypePtr, ScriptingClassPtr> m_NativeTypeCache;
    IScriptingTypeProvider* m_Provider;
};
