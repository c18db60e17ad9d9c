#pragma once
// The script side of the component rules: a script behaviour's kind must allow adding it, a class
// marked single-instance may sit once on a game object, and the components a script requires are
// added with it. Installed into the object model's ScriptComponentRules.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/objects/ComponentRequirement.h"

// The checks of adding a MonoBehaviour of the script class; false with the error text filled.
bool CheckScriptBehaviourAdd(Velto::GameObject& gameObject, ScriptingClassPtr scriptClass,
                             ComponentAddList& creation, ComponentAddList& pending, core::string* error);

void InstallScriptComponentRules();
void RemoveScriptComponentRules();
