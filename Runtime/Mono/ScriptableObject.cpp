/*
 * Creates script behaviours that belong to no game object and returns their managed instances. The
 * entry points differ in how they find the class: from a System.Type, from a script's name, or
 * from a managed object that already exists. They all end in CreateAndAwakeScriptBehaviour, which
 * makes the native object, binds it and then wakes it, in that order. Script code runs during
 * these steps and may destroy the behaviour, so the native pointer is checked again along the way.
 */
#include "Runtime/Mono/ScriptableObject.h"

#include <string>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"

namespace
{
void LogCreationError(const std::string& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, 1);
}
} // namespace

ScriptingObjectPtr CreateAndAwakeScriptBehaviour(Object* script, ScriptingClassPtr klass,
                                                 ScriptingObjectPtr existingInstance)
{
    MonoBehaviour* behaviour =
        DynamicObjectCast<MonoBehaviour>(Object::CreateByClassID(kClassIDMonoBehaviour));
    if (behaviour == nullptr)
        return nullptr;
    // Taken while the behaviour is surely alive. The later checks look this id up and only compare
    // the result with the pointer, so a destroyed behaviour is never dereferenced to find out that
    // it is gone.
    const int instanceID = behaviour->GetInstanceID();
    // A script takes precedence: klass is used only when the cast yields no script, which is why
    // callers pass null for one of the two.
    if (MonoScript* monoScript = CastToMonoScript(script))
        behaviour->SetScript(monoScript, existingInstance);
    else
        behaviour->SetClass(klass, existingInstance);
    // The script's constructor, Awake and OnEnable run from here on and may destroy it.
    if (Object::IDToPointer(instanceID) != behaviour)
        return nullptr;
    behaviour->Reset();
    behaviour->ResetFromContext();
    if (Object::IDToPointer(instanceID) != behaviour)
        return nullptr;
    behaviour->OnLoaded(kLoadModeCreatedFromCode);
    if (Object::IDToPointer(instanceID) != behaviour)
        return nullptr;
    return behaviour->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // A missing manager is treated like a type without a class: both give null, and nothing is
    // logged here.
    ScriptingClassPtr klass =
        manager != nullptr ? manager->GetTypeRegistry().ClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    // The class is bound as it is: another kind ends up without an instance, with the binding's
    // own messages.
    return CreateAndAwakeScriptBehaviour(nullptr, klass, nullptr);
}

ScriptingObjectPtr CreateScriptableObjectByName(const core::string& className)
{
    MonoScript* script = FindScriptByClassName(className.c_str());
    if (script == nullptr)
    {
        LogCreationError(
            FormatString("Instance of %s couldn't be created because there is no script with that name.",
                         className.c_str()));
        return nullptr;
    }
    // A script whose class is missing has no usable kind either: it is told to compile first,
    // not that it derives from the wrong class.
    if (script->GetClass() == nullptr)
    {
        LogCreationError(FormatString(
            "Instance of %s couldn't be created. All script needs to successfully compile first!",
            className.c_str()));
        return nullptr;
    }
    if (script->GetScriptKind() != kScriptKindScriptableObject)
    {
        LogCreationError(
            FormatString("Instance of %s couldn't be created. The the script class needs to derive from "
                         "ScriptableObject.",
                         className.c_str()));
        return nullptr;
    }
    return CreateAndAwakeScriptBehaviour(script, nullptr, nullptr);
}

void CreateScriptableObjectForManagedInstance(ScriptingObjectPtr instance)
{
    // A nonzero id means a native object already stands behind this instance; going on would bind
    // a second one to it.
    if (instance == nullptr || ScriptingObjectInstanceID(instance) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    const std::string nameSpace = ScriptingClassGetNamespace(klass);
    const std::string name = ScriptingClassGetName(klass);
    // The dot appears only with a namespace: class Foo in Game reads "Game.Foo must be
    // instantiated ... instead of new Foo.", without one just "Foo must be ...".
    const std::string warning =
        FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance "
                     "method instead of new %s.",
                     nameSpace.c_str(), nameSpace.empty() ? "" : ".", name.c_str(), name.c_str());
    LogMessage(warning.c_str(), 0, "", __LINE__, 512);
    // The result is dropped because the caller already holds the managed object; it is passed in
    // to be bound, so no other is needed.
    CreateAndAwakeScriptBehaviour(nullptr, klass, instance);
}
