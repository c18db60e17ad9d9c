#pragma once
// Native bodies behind the script API's object operations: delayed and immediate destruction,
// unloading an asset, the null-aware comparison of wrappers, finding every object of a type,
// components by type name and the map from managed classes to native class ids.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/strings/String.h"

class Object;
class Behaviour;
namespace Velto
{
class GameObject;
}

// Modes of FindAllObjectsOfType.
enum FindObjectsMode
{
    kFindObjectsIncludingAssets = 0,
    // Scene objects: no persistent ones, only what is active in the hierarchy.
    kFindSceneObjects = 1,
    // Everything, objects hidden from the hierarchy included.
    kFindObjectsAll = 2,
};

// Outside play mode only logs. With no delay a behaviour is disabled at once, and for a game
// object every behaviour of it and of its direct children, so no "Update" reaches a doomed script.
void DestroyObjectDelayed(Object* object, float delay);
// The checked immediate destruction; assets are never allowed.
void DestroyObjectImmediate(Object* object);
// Deletes an asset now. Game objects and components are refused with an error: their owners
// still point at them.
void UnloadAssetObject(Object* object);

// A null wrapper is dead; a cached native pointer is alive; otherwise the instance id is resolved
// (which may load the object) and a script behaviour found that way still counts as dead.
bool IsNativeObjectAlive(ScriptingObjectPtr wrapper);
// Two dead sides are equal (a destroyed object equals null); else equal instance ids.
bool CompareBaseObjects(ScriptingObjectPtr left, ScriptingObjectPtr right);

// A managed array of the type's class in ascending instance-id order, or null with an error.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);
// Its first element, or null (with the same errors), without making the array.
ScriptingObjectPtr FindFirstObjectOfType(ScriptingObjectPtr systemType, int mode);
// Called with the class of every search of the two above (firstOnly for the second); null (the
// default) for none.
using ObjectSearchTraceFunction = void (*)(ScriptingClassPtr klass, bool firstOnly);
void SetObjectSearchTraceFunction(ObjectSearchTraceFunction function);
// An engine component class name, else a script class name; the first matching component's
// managed object, or null.
ScriptingObjectPtr GetComponentByName(Velto::GameObject& gameObject, const core::string& name);

// The native class id a managed class stands for, walking up its parents; -1 for classes outside
// the engine's object tree. A script class named like an engine class is not taken for it.
int ScriptingClassToNativeClassID(ScriptingClassPtr klass);
// The object when it is a Behaviour, else null.
Behaviour* CastToBehaviour(Object* object);
// The managed class mapped to a class id; null when there is none.
ScriptingClassPtr GetScriptingClassForClassID(int classID);
