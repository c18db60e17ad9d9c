#include "Runtime/Mono/CreationHelpers.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
// Mode 4: a warning for the script author, with the game object as context when it still exists.
void LogAddFailure(const core::string& error, int gameObjectID)
{
    const int context = Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0;
    LogMessage(error.c_str(), 0, "", __LINE__, 4, context);
}
} // namespace

GameObject* MonoCreateGameObject(const char* name)
{
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ScriptingObjectPtr MonoAddComponent(GameObject& gameObject, const char* className)
{
    const int gameObjectID = gameObject.GetInstanceID();
    core::string error;
    Component* component = AddComponentByName(gameObject, className, &error);
    if (component == nullptr)
    {
        LogAddFailure(error, gameObjectID);
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(component);
}

ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr klass =
        manager != nullptr ? manager->GetTypeRegistry().ClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;

    int classID;
    ScriptingClassPtr scriptClass = nullptr;
    if (ScriptingClassIsSubclassOf(klass, manager->commonHandles.monoBehaviour))
    {
        // A script class added by type needs no script asset of its own in the data: one is made.
        if (FindScriptForClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
        classID = kClassIDMonoBehaviour;
        scriptClass = klass;
    }
    else
        classID = Object::FindClassIDByName(ScriptingClassGetName(klass));

    const int gameObjectID = gameObject.GetInstanceID();
    core::string error;
    if (classID < 0)
    {
        // Said the way the add by name says it, rather than naming an empty class.
        error = FormatString("Can't add component because class '%s' doesn't exist!",
                             ScriptingClassGetName(klass))
                    .c_str();
        LogAddFailure(error, gameObjectID);
        return nullptr;
    }
    Component* component = AddComponent(gameObject, classID, scriptClass, &error);
    if (component == nullptr)
    {
        LogAddFailure(error, gameObjectID);
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(component);
}
