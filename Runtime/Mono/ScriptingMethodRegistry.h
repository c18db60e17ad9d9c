#pragma once
// Cache of managed method handles by (class, method name, search flags) and by runtime method.
// Misses are cached as null. Guarded by GetScriptingRegistryMutex (ScriptingTypeRegistry.h).
#include <map>
#include <vector>

#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/core/strings/String.h"

class ScriptingTypeRegistry;

class ScriptingMethodRegistry
{
public:
    ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeRegistry* typeRegistry);
    // Releases every handle.
    ~ScriptingMethodRegistry();
    ScriptingMethodRegistry(const ScriptingMethodRegistry&) = delete;
    ScriptingMethodRegistry& operator=(const ScriptingMethodRegistry&) = delete;

    ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name, int searchFlags = 0);
    // The class through the type registry; a missing class gives null.
    ScriptingMethodPtr GetMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                 const char* methodName, int searchFlags = 0);
    ScriptingMethodPtr GetMethodForRuntimeMethod(ScriptingRuntimeMethodPtr method);
    // Appends the handles of the class's methods, then (unless flag 8) of each base class in turn.
    void GetMethods(ScriptingClassPtr klass, int searchFlags, std::vector<ScriptingMethodPtr>& methods);
    // Releases every cached handle once and empties both caches.
    void ReleaseAll();

private:
    typedef std::vector<ScriptingMethodPtr> MethodList;
    typedef std::map<core::string, MethodList> MethodsByName;
    std::map<ScriptingClassPtr, MethodsByName> m_MethodsByClass;
    std::map<ScriptingRuntimeMethodPtr, ScriptingMethodPtr> m_MethodsByRuntimeMethod;
    IScriptingMethodFactory* m_Factory;
    ScriptingTypeRegistry* m_TypeRegistry;
};
