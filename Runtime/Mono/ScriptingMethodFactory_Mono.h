/*
 * Declares a factory without fields: it keeps no record of the handles it makes, so whoever
 * receives one must return it through ReleaseMethod.
 */
#pragma once
// The method factory over the embedded runtime's metadata.
#include "Runtime/Mono/ScriptingMethod.h"

class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
public:
    ~ScriptingMethodFactory_Mono() override {}
    ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name, int searchFlags) override;
    ScriptingMethodPtr GetMethodForRuntimeMethod(ScriptingRuntimeMethodPtr method) override;
    void ReleaseMethod(ScriptingMethodPtr method) override;
};
