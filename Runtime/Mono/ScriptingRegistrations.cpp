#include "Runtime/Mono/ScriptingRegistrations.h"

#include "Runtime/Mono/ScriptingObjectWrapper.h"

void RegisterEngineInternalCalls()
{
    InstallScriptingObjectHooks();
    RegisterInternalCalls();
}
