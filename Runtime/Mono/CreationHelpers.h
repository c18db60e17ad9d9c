#pragma once
// Bodies of the script calls that create a game object and add components to one. They go
// through the checked adds of the component rules, so the same refusals and texts apply as for
// native code; a refusal is logged (mode 4, the game object as context) and gives null.
#include "Runtime/Mono/ScriptingTypes.h"

namespace Velto
{
class GameObject;
}

// "New Game Object" for a null name; one Transform, woken as created from code and activated.
Velto::GameObject* MonoCreateGameObject(const char* name);
// By engine class name (a leading "VeltoEngine." is ignored) or script class name.
ScriptingObjectPtr MonoAddComponent(Velto::GameObject& gameObject, const char* className);
// By System.Type: a script class (a script asset is made for it when none exists) adds a script
// behaviour, any other class the engine class of the same name. A type without a class gives null
// without a message.
ScriptingObjectPtr MonoAddComponentWithType(Velto::GameObject& gameObject, ScriptingObjectPtr systemType);
