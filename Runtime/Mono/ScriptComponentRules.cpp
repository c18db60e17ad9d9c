/*
 * Decides whether a script class may be added to a game object, and binds the script to a
 * component. The checks run in order: the kind of the script asset, the single-instance rule, then
 * the required components; the first refusal ends the add. Answers about attributes come from
 * managed helper methods held by the scripting manager. The object model reaches these functions
 * through the installed rules table, and required components go back through its checked add with
 * the same two lists.
 */
#include "Runtime/Mono/ScriptComponentRules.h"

#include <cctype>
#include <string>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/GameObject.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
// Callers may pass a null error when they only want the yes or no; the text is then dropped.
void SetError(core::string* error, const std::string& text)
{
    if (error != nullptr)
        error->assign(text.c_str(), text.size());
}

// Both strings must be non-null. The loop stops at the shorter end and the last comparison settles
// the length: "ab" against "abc" compares the terminator with 'c' and is false.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        // tolower is undefined for negative values, which a plain char above 127 can be, hence the
        // casts.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// The kind of a script asset decides whether it can be added at all.
std::string ScriptKindRefusal(MonoScript& script)
{
    const char* name = script.GetName();
    // An asset without a name is reported under its class name, so the message still points at
    // something.
    const std::string scriptName =
        (name != nullptr && name[0] != '\0') ? name : script.GetScriptClassName().c_str();
    // Asked only for scripts whose kind is not kScriptKindMonoBehaviour. The order picks the
    // message: a missing class is reported before the editor check, and an editor script is
    // reported as such even if its class is also abstract or generic.
    const int kind = script.GetScriptKind();
    if (kind == kScriptKindClassNotFound)
        return FormatString(
            "Can't add script behaviour %s. The scripts file name does not match the name of the "
            "class defined in the script!",
            scriptName.c_str());
    if (script.IsEditorScript())
        return FormatString(
            "Can't add script behaviour %s because it is an editor script. To attach a script it "
            "needs to be outside the 'Editor' folder.",
            scriptName.c_str());
    switch (kind)
    {
    case kScriptKindInterface:
        return FormatString("Can't add script behaviour %s. The script can't be an interface!",
                            scriptName.c_str());
    case kScriptKindAbstract:
        return FormatString("Can't add script behaviour %s. The script class can't be abstract!",
                            scriptName.c_str());
    case kScriptKindNotInitialized:
        return FormatString(
            "Script %s has not finished compilation yet. Please wait until compilation of the script "
            "has finished and try again.",
            scriptName.c_str());
    case kScriptKindGeneric:
        return FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!",
                            scriptName.c_str());
    default:
        return FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!",
                            scriptName.c_str());
    }
}

// A class marked single-instance (or derived from one) may sit once on a game object.
bool CheckSingleInstance(GameObject& gameObject, ScriptingClassPtr scriptClass, core::string* error)
{
    // This is the class carrying the mark, which may be a parent of scriptClass. Comparing against
    // it makes siblings exclude each other: with A marked and B and C derived from A, a C is
    // refused where a B already sits.
    ScriptingClassPtr marked = GetParentTypeDisallowingMultipleInclusion(scriptClass);
    if (marked == nullptr)
        return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The class id is what makes the static_cast below valid.
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassIDMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        ScriptingClassPtr existing = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        // A behaviour whose class is not known cannot conflict and is passed over.
        if (existing == nullptr || !ScriptingClassIsSubclassOf(existing, marked))
            continue;
        const char* added = ScriptingClassGetName(scriptClass);
        const char* existingName = ScriptingClassGetName(existing);
        // With A marked and B derived from it, adding B beside an A gives the short text. Adding A
        // beside a B gives the longer one, which names A as the class allowed once, since B alone
        // would not explain the refusal.
        if (existing == marked)
            SetError(error,
                     FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                  added, gameObject.GetName(), existingName));
        else
            SetError(error,
                     FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                  "object!\nA GameObject can only contain one '%s' component",
                                  added, gameObject.GetName(), existingName, ScriptingClassGetName(marked)));
        return false;
    }
    return true;
}

// The helper's answer for the class's System.Type; null without a manager, a class or the helper.
MonoObject* CallAttributeHelper(ScriptingMethodPtr CommonScriptingHandles::*helper,
                                ScriptingClassPtr scriptClass)
{
    // The pointer to member selects which handle of the manager to call, so both attribute queries
    // share these null checks. Callers cast the result to what their helper returns.
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || scriptClass == nullptr || manager->commonHandles.*helper == nullptr)
        return nullptr;
    ScriptingInvocation invocation(manager->commonHandles.*helper);
    invocation.arguments.AddObject(reinterpret_cast<MonoObject*>(ScriptingClassGetSystemType(scriptClass)));
    return invocation.Invoke();
}

bool PendingSatisfies(const ComponentAddList& pending, ScriptingClassPtr required)
{
    for (const ComponentAddEntry& entry : pending)
    {
        // An entry for an engine component has no script class; its managed class is looked up
        // from the class id instead.
        ScriptingClassPtr klass =
            entry.scriptClass != nullptr ? entry.scriptClass : GetScriptingClassForClassID(entry.classID);
        // A derived class is enough: a pending BoxCollider satisfies a requirement for Collider.
        if (klass != nullptr && ScriptingClassIsSubclassOf(klass, required))
            return true;
    }
    return false;
}

bool GameObjectSatisfies(GameObject& gameObject, ScriptingClassPtr required)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && IsComponentInstanceOf(*component, required))
            return true;
    }
    return false;
}

// The components the script's attributes ask for, added through the checked add.
bool CheckRequiredScriptComponents(GameObject& gameObject, ScriptingClassPtr scriptClass,
                                   ComponentAddList& creation, ComponentAddList& pending, core::string* error)
{
    // A null array counts as no requirements, so a missing helper lets the add go on.
    ScriptingArrayPtr required = GetRequiredComponentsOfClass(scriptClass);
    const int count = required != nullptr ? ScriptingArrayLength(required) : 0;
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr requiredClass = ScriptingTypeToClass(
            reinterpret_cast<MonoReflectionType*>(GetScriptingArrayObjectElement(required, i)));
        if (requiredClass == nullptr)
            continue;
        // Looks at the pending entries as well as the object, so a component already planned or
        // present is not added again.
        if (PendingSatisfies(pending, requiredClass) || GameObjectSatisfies(gameObject, requiredClass))
            continue;

        int classID = -1;
        ScriptingClassPtr addedScriptClass = nullptr;
        const int engineClassID = Object::FindClassIDByName(ScriptingClassGetName(requiredClass));
        // All three conditions are needed: the namespace keeps a script class that shares an
        // engine class's name out of this branch, and the derivation test drops engine classes
        // that are not components.
        if (EqualsIgnoringCase(ScriptingClassGetNamespace(requiredClass), "VeltoEngine") &&
            engineClassID >= 0 && Object::IsDerivedFromClassID(engineClassID, kClassIDComponent))
            classID = engineClassID;
        else
        {
            // A required class without a script asset is not something the engine can add.
            MonoScript* script = FindScriptForClass(requiredClass);
            if (script == nullptr)
                continue;
            // Every script shares the MonoBehaviour class id, so the class itself has to travel
            // beside it.
            classID = kClassIDMonoBehaviour;
            addedScriptClass = script->GetClass();
        }
        // The abstract check runs first, so a required abstract class is refused before the
        // checked add sees it. One failure refuses the whole add and leaves later requirements
        // unexamined.
        if (!CheckRequiredClassNotAbstract(gameObject, classID, error) ||
            !CheckAddComponent(gameObject, classID, addedScriptClass, creation, pending, error))
            return false;
    }
    return true;
}

// Returns the script as a plain Object, the type the rules table deals in; BindScript casts it
// back.
Object* FindScriptAssetForClass(ScriptingClassPtr scriptClass)
{
    return FindScriptForClass(scriptClass);
}

ScriptingClassPtr FindScriptClassByName(const char* className)
{
    MonoScript* script = FindScriptByClassName(className);
    return script != nullptr ? script->GetClass() : nullptr;
}

// Components that are not script behaviours are left alone. The script asset is preferred; the
// bare class is used only when script does not cast to a MonoScript.
void BindScript(Component& component, ScriptingClassPtr scriptClass, Object* script)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&component);
    if (behaviour == nullptr)
        return;
    if (MonoScript* monoScript = CastToMonoScript(script))
        behaviour->SetScript(monoScript);
    else
        behaviour->SetClass(scriptClass);
}
} // namespace

ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr scriptClass)
{
    MonoObject* marked =
        CallAttributeHelper(&CommonScriptingHandles::getParentTypeDisallowingMultipleInclusion, scriptClass);
    // The helper answers with a System.Type, which is turned back into the native class handle
    // here.
    return ScriptingTypeToClass(reinterpret_cast<MonoReflectionType*>(marked));
}

ScriptingArrayPtr GetRequiredComponentsOfClass(ScriptingClassPtr scriptClass)
{
    return reinterpret_cast<ScriptingArrayPtr>(
        CallAttributeHelper(&CommonScriptingHandles::getRequiredComponents, scriptClass));
}

bool IsComponentInstanceOf(Component& component, ScriptingClassPtr klass)
{
    ScriptingClassPtr componentClass = nullptr;
    // The class id of a behaviour says only that it is a script, so its class must be asked of the
    // behaviour itself. A component with no known managed class is an instance of nothing.
    if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&component))
        componentClass = behaviour->GetClass();
    else
        componentClass = GetScriptingClassForClassID(component.GetClassID());
    return componentClass != nullptr && ScriptingClassIsSubclassOf(componentClass, klass);
}

bool CheckScriptBehaviourAdd(GameObject& gameObject, ScriptingClassPtr scriptClass,
                             ComponentAddList& creation, ComponentAddList& pending, core::string* error)
{
    // A class without a script asset skips the kind check but still has to pass the two checks
    // below.
    if (MonoScript* script = FindScriptForClass(scriptClass))
    {
        if (script->GetScriptKind() != kScriptKindMonoBehaviour)
        {
            SetError(error, ScriptKindRefusal(*script));
            return false;
        }
    }
    if (!CheckSingleInstance(gameObject, scriptClass, error))
        return false;
    return CheckRequiredScriptComponents(gameObject, scriptClass, creation, pending, error);
}

void InstallScriptComponentRules()
{
    // Zeroed first, so an entry not assigned below stays null.
    ScriptComponentRules rules = {};
    rules.findScriptForClass = &FindScriptAssetForClass;
    rules.findScriptClassByName = &FindScriptClassByName;
    rules.checkScriptBehaviour = &CheckScriptBehaviourAdd;
    rules.bindScript = &BindScript;
    SetScriptComponentRules(&rules);
}
