#pragma once
// Earlier names of script fields: a field marked with VeltoEngine.Serialization's
// FormerlySerializedAsAttribute (found by that name) also takes data saved under the name the
// attribute carries. Readers that match fields by name (the content builder) ask through the
// rename registry's object query, which InstallScriptFieldRenames fills.
#include "Runtime/Mono/ScriptingTypes.h"

// True when the field (of the class or a base class) names previousName as an earlier name.
bool ScriptFieldHasPreviousName(ScriptingClassPtr klass, const char* fieldName, const char* previousName);

void InstallScriptFieldRenames();
