/*
 * Answers the object model's questions about script behaviours by casting its plain Object
 * references to MonoBehaviour or MonoScript and reading the script class from them.
 * InstallScriptObjectQueries gathers the functions into one table and hands it over, so the object
 * model reaches them through pointers. No state is kept here: each answer reflects the behaviour
 * as it is at the call.
 */
#include "Runtime/Mono/ScriptObjectQueries.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptComponentRules.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
// The object model calls these only for objects derived from MonoBehaviour.
MonoBehaviour& AsBehaviour(Object& object)
{
    return static_cast<MonoBehaviour&>(object);
}

bool IsDestroyInProgress(Object& behaviour)
{
    return AsBehaviour(behaviour).IsDestroying();
}

core::string GetScriptClassName(Object& behaviour)
{
    return AsBehaviour(behaviour).GetScriptClassName();
}

core::string GetScriptFullClassName(Object& behaviour)
{
    return AsBehaviour(behaviour).GetScriptFullClassName();
}

// Either object may be something other than a behaviour, so the casts are checked and a mismatch
// gives false. Classes are compared by identity: a derived class does not match its base.
bool HaveSameScriptClass(Object& a, Object& b)
{
    MonoBehaviour* left = DynamicObjectCast<MonoBehaviour>(&a);
    MonoBehaviour* right = DynamicObjectCast<MonoBehaviour>(&b);
    return left != nullptr && right != nullptr && left->GetClass() == right->GetClass();
}

// Counts the required classes that component satisfies and nothing else on the game object does.
// If the behaviour requires A and B, component is an instance of both and another component is an
// A, only B counts and the result is 1.
int CountRequirementsMetOnlyBy(GameObject& gameObject, Object& behaviourObject, Component& component)
{
    MonoBehaviour& behaviour = AsBehaviour(behaviourObject);
    ScriptingClassPtr klass = behaviour.GetClass();
    if (klass == nullptr)
        return 0;
    ScriptingArrayPtr required = GetRequiredComponentsOfClass(klass);
    const int count = required != nullptr ? ScriptingArrayLength(required) : 0;
    int dependencies = 0;
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr requiredClass = ScriptingTypeToClass(
            reinterpret_cast<MonoReflectionType*>(GetScriptingArrayObjectElement(required, i)));
        if (requiredClass == nullptr || !IsComponentInstanceOf(component, requiredClass))
            continue;
        bool metElsewhere = false;
        for (int k = 0; k < gameObject.GetComponentCount() && !metElsewhere; ++k)
        {
            Component* other = gameObject.GetComponentAtIndex(k);
            // The behaviour itself can't meet its own requirement, so it is passed over like the
            // component in question.
            if (other == nullptr || other == &component || other == &behaviour)
                continue;
            metElsewhere = IsComponentInstanceOf(*other, requiredClass);
        }
        if (!metElsewhere)
            ++dependencies;
    }
    return dependencies;
}

bool IsInstanceOfScript(Object& behaviourObject, Object& scriptObject)
{
    MonoScript* script = CastToMonoScript(&scriptObject);
    ScriptingClassPtr scriptClass = script != nullptr ? script->GetClass() : nullptr;
    ScriptingClassPtr behaviourClass = AsBehaviour(behaviourObject).GetClass();
    // The direction matters: the behaviour's class must be, or derive from, the script's class. A
    // missing class on either side gives false.
    return scriptClass != nullptr && behaviourClass != nullptr &&
           ScriptingClassIsSubclassOf(behaviourClass, scriptClass);
}

int GetScriptExecutionOrder(int instanceID)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(Object::IDToPointer(instanceID));
    return behaviour != nullptr ? behaviour->GetExecutionOrder() : 0;
}

void RaiseScriptException(const char* message)
{
    // The message goes in as an argument, so a percent sign in it is not read as a format.
    RaiseVeltoException("%s", message);
}
} // namespace

void InstallScriptObjectQueries()
{
    ScriptObjectQueries queries = {};
    queries.isDestroyInProgress = &IsDestroyInProgress;
    queries.getScriptClassName = &GetScriptClassName;
    queries.getScriptFullClassName = &GetScriptFullClassName;
    queries.haveSameScriptClass = &HaveSameScriptClass;
    queries.countRequirementsMetOnlyBy = &CountRequirementsMetOnlyBy;
    queries.isInstanceOfScript = &IsInstanceOfScript;
    queries.getScriptExecutionOrder = &GetScriptExecutionOrder;
    queries.raiseScriptException = &RaiseScriptException;
    SetScriptObjectQueries(&queries);
}
