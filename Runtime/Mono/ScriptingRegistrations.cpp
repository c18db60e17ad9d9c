#include "Runtime/Mono/ScriptingRegistrations.h"

#include "Runtime/Mono/ManagedHeapWalk.h"
#include "Runtime/Mono/ScriptComponentRules.h"
#include "Runtime/Mono/ScriptObjectQueries.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/registries/ModuleRegistration.h"

void RegisterEngineInternalCalls()
{
    InstallScriptingObjectHooks();
    // The object model asks the scripting host about script behaviours from here on.
    InstallScriptComponentRules();
    InstallScriptObjectQueries();
    InstallManagedHeapWalkHooks();
    RegisterInternalCalls();
    RunModuleSecondCallbacks();
}
