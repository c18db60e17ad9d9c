#pragma once
// The rules that a game object's components obey, and the checked add that enforces them.
//  - requirements: a class needs others on the same game object (a renderer needs a transform);
//  - exclusions: classes that may not share a game object (2D and 3D physics never mix);
//  - most classes may occur once per game object, counting derived classes.
// A class obeys the rules of its base classes too. The tables are built on the first query from
// the registered classes, so every query must come after Object::RegisterAllClasses.
// Every refusal is an English text for the script author; nothing is added when a check fails.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"

class Object;
namespace Velto
{
class GameObject;
class Component;
} // namespace Velto
struct _MonoClass;
typedef _MonoClass* ScriptingClassPtr;

// Ascending, unique class ids.
typedef DynamicArray<int> ClassIDSet;

// One class taken into account by an add: the pending list holds every class considered so far,
// the creation list the components to create, in creation order.
struct ComponentAddEntry
{
    int classID;
    ScriptingClassPtr scriptClass; // null for engine classes
};
typedef DynamicArray<ComponentAddEntry> ComponentAddList;

// Empty for a class without rules.
const ClassIDSet& GetRequiredClasses(int classID);
const ClassIDSet& GetExcludedClasses(int classID);
// Tested with the exact class id: membership is not inherited.
bool IsMultipleAllowed(int classID);

// False when a component of the class (or a derived one) is there and several are not allowed,
// or when a component of the game object is excluded by the class.
bool CanAddComponentToGameObject(Velto::GameObject& gameObject, int classID);

// The recursive check. On success the creation list ends with the entries to create (the
// requested class last); on failure the error text, when given, says why.
bool CheckAddComponent(Velto::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                       ComponentAddList& creation, ComponentAddList& pending, core::string* error);
// True for a concrete class; otherwise the error names the concrete classes that would do.
bool CheckRequiredClassNotAbstract(Velto::GameObject& gameObject, int classID, core::string* error);

// Checks, then creates the whole requirement closure in order. Returns the requested component,
// or null; the texts of failed creations are appended to the error text.
Velto::Component* AddComponent(Velto::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                               core::string* error);
Velto::Component* ProduceComponentForEntry(Velto::GameObject& gameObject, int classID,
                                           ScriptingClassPtr scriptClass, core::string* error);
Velto::Component* ProduceComponent(Velto::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                   Object* script, core::string* error);

// By registered class name (a leading "VeltoEngine." is ignored), else by script class name.
Velto::Component* AddComponentByName(Velto::GameObject& gameObject, const char* className,
                                     core::string* error);
// Each name in order, up to a null; every failure is logged as an error.
void AddComponentsByName(Velto::GameObject& gameObject, const char* firstName, ...);

// A new game object (new instance id, reset, named, woken as created from code), activated, with
// the named components added in order; the name list ends with a null.
Velto::GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponentName, ...);
// The same with hide flags (set first) and activation only when activate is 1.
Velto::GameObject* CreateGameObjectWithComponentsEx(const char* name, int activate, int hideFlags,
                                                    const char* firstComponentName, ...);

// Script behaviours add rules through attributes of their classes; the scripting module answers
// for them. Without it, behaviours get no script checks, no binding and no lookup by name.
struct ScriptComponentRules
{
    // The script asset of a script class, or null.
    Object* (*findScriptForClass)(ScriptingClassPtr scriptClass);
    // The class of the script asset with this class name, or null.
    ScriptingClassPtr (*findScriptClassByName)(const char* className);
    // The checks of adding a MonoBehaviour of the script class (its kind, single instance, the
    // classes it requires, added through CheckAddComponent). False with the error text filled.
    bool (*checkScriptBehaviour)(Velto::GameObject& gameObject, ScriptingClassPtr scriptClass,
                                 ComponentAddList& creation, ComponentAddList& pending, core::string* error);
    // Binds a new behaviour to its script asset, or to the class when there is no asset.
    void (*bindScript)(Velto::Component& behaviour, ScriptingClassPtr scriptClass, Object* script);
};
// Null removes them. The rules are copied.
void SetScriptComponentRules(const ScriptComponentRules* rules);

// Start-up and clean-up of the tables; the first query builds them.
void InitializeComponentRequirements();
void CleanupComponentRequirements();
