#pragma once
// A managed method handle and the factory that makes and frees handles. Handles are made only by
// the factory and cached by the method registry, which releases each one once.
#include "Runtime/Mono/ScriptingTypes.h"

struct ScriptingMethod
{
    ScriptingRuntimeMethodPtr method;
    // The ahead-of-time entry of an instance method without parameters; always null under the JIT.
    void* directEntry;
    bool isInstance;
};

// Method search flags; 0 accepts every method.
enum ScriptingMethodSearchFlags
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodNoBaseClasses = 8,
};

class IScriptingMethodFactory
{
public:
    virtual ~IScriptingMethodFactory() {}
    // The first of the class's own methods (metadata order) named `name` whose signature passes
    // the flags; base classes are not searched. A new handle, or null.
    virtual ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name, int searchFlags) = 0;
    // A new handle for the runtime method; null when its signature cannot be loaded.
    virtual ScriptingMethodPtr GetMethodForRuntimeMethod(ScriptingRuntimeMethodPtr method) = 0;
    // Null is ignored.
    virtual void ReleaseMethod(ScriptingMethodPtr method) = 0;
};

// The flag test on a handle: its instance bit and its signature's parameter count.
bool ScriptingMethodPassesSearchFlags(const ScriptingMethod& method, int searchFlags);
// The same test on a runtime signature's facts.
bool ScriptingSignaturePassesSearchFlags(bool isInstance, int parameterCount, int searchFlags);
