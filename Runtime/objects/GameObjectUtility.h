#pragma once
// Immediate destruction with its rules, the removal check, searches over components and the
// active lists, the engine-wide message broadcast and the names objects get in messages.
// Every refusal is an error log entry with an English text for the script author; the object
// stays alive and unchanged.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/MessageIdentifiers.h"

class Object;
class Behaviour;
namespace Velto
{
class Component;
class GameObject;
} // namespace Velto

// Destroys an object now. skipDependencyCheck is for callers that remove a component they own.
void DestroyObjectChecked(Object* object, bool skipDependencyCheck = false);
// The removal check: false with the reason in error (empty when there is no text to give).
bool CanRemoveComponent(Velto::Component& component, core::string& error);
// Deactivates, prepares (being-destroyed flag, BeforeComponentDestroy), detaches from the parent
// and deletes the game object, its components and its whole subtree in one batch.
void DestroyGameObjectHierarchy(Velto::GameObject& gameObject);

// The registered class name, or a script behaviour's class name followed by " (Script)".
core::string GetComponentTypeName(Object* object);
// "name (VeltoEngine.Class)", "name (Namespace.ScriptClass)" for a script behaviour, "null".
core::string FormatObjectForScript(Object* object);

// Over the active game objects with a tag, in list order.
Velto::GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, DynamicArray<Velto::GameObject*>& result);
// The first "MainCamera" game object whose component of exactly class Camera is enabled.
Behaviour* FindMainCamera();
// The tag of a name; an undefined name raises the script exception "Tag: %s is not defined!".
int TagFromScriptString(const char* name);

// Every game object active in the hierarchy, in instance-id order; receivers destroyed or
// deactivated by an earlier receiver are skipped.
void BroadcastMessageToAllGameObjects(const EngineMessageId& message, MessageData& data);
// Reset, ResetFromContext and OnLoaded (0): objects created from script code.
void ResetAndAwakeNewObject(Object& object);

// For a script behaviour class, the first behaviour whose script class is, or derives from, the
// script asset's class; for any other class the first component derived from it.
Velto::Component* FindComponentByClassOrScript(Velto::GameObject& gameObject, int classID, Object* script);
// Pre-order; inactive parts of the tree add nothing unless includeInactive is set.
void CollectComponentsInChildren(Velto::GameObject& gameObject, bool includeInactive, int classID,
                                 DynamicArray<Velto::Component*>& result);
// Pre-order, active or not.
void CollectComponentsOfExactClassInChildren(Velto::GameObject& gameObject, int classID,
                                             DynamicArray<Velto::Component*>& result);
// The game object, then its parent's, up to the root.
Velto::Component* FindComponentOfExactClassInParents(Velto::GameObject& gameObject, int classID);

void OpenConsoleFile();

// What the object model asks about script behaviours; the scripting host fills it in. Every entry
// may be null: behaviours are then named and counted by their engine class only.
struct ScriptObjectQueries
{
    // The behaviour's own destroy-in-progress flag.
    bool (*isDestroyInProgress)(Object& behaviour);
    // The script class name ("Player"), and with its namespace ("Game.Player").
    core::string (*getScriptClassName)(Object& behaviour);
    core::string (*getScriptFullClassName)(Object& behaviour);
    // Both behaviours have the same script class.
    bool (*haveSameScriptClass)(Object& a, Object& b);
    // How many classes the behaviour's script requires that the component is an instance of and
    // that no other component of the game object (other than those two) is an instance of.
    int (*countRequirementsMetOnlyBy)(Velto::GameObject& gameObject, Object& behaviour,
                                      Velto::Component& component);
    // The behaviour's managed class is the script asset's class or derives from it.
    bool (*isInstanceOfScript)(Object& behaviour, Object& script);
    // Execution order of a behaviour's script (0 when it has none).
    int (*getScriptExecutionOrder)(int instanceID);
    // Raises the engine's script exception with the message (does not return into native code
    // that holds objects with destructors).
    void (*raiseScriptException)(const char* message);
};
// Null removes them. The structure is copied.
void SetScriptObjectQueries(const ScriptObjectQueries* queries);
const ScriptObjectQueries& GetScriptObjectQueries();
