#pragma once
// The script side of the component rules: a script behaviour's kind must allow adding it, a class
// marked single-instance may sit once on a game object, and the components a script requires are
// added with it. Installed into the object model's ScriptComponentRules.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/objects/ComponentRequirement.h"

// The checks of adding a MonoBehaviour of the script class; false with the error text filled.
bool CheckScriptBehaviourAdd(Velto::GameObject& gameObject, ScriptingClassPtr scriptClass,
                             ComponentAddList& creation, ComponentAddList& pending, core::string* error);

// The attribute answers of the engine module's AttributeHelperEngine for a script class: the
// base-most class marked single-instance, and the component types it requires (null: none).
ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr scriptClass);
ScriptingArrayPtr GetRequiredComponentsOfClass(ScriptingClassPtr scriptClass);
// A behaviour by its script class, any other component by the managed class of its class id.
bool IsComponentInstanceOf(Velto::Component& component, ScriptingClassPtr klass);

void InstallScriptComponentRules();
