// Bodies of the object, component and game-object queries, destruction, scriptable-object creation
// and the component adds. A body raises before it creates anything with a destructor, or as its
// last statement.
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/CreationHelpers.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptableObject.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
// Turns the script-side self into its native game object for the GameObject_ bodies. A null native
// object and an object of an unrelated class raise the same exception, so callers get a reference
// they need not test.
GameObject& GameObjectOrThrow(MonoObject* self)
{
    // The exact class first: the derivation table is only asked for other classes.
    Object* object = ScriptingObjectToObject(self);
    // The null test has to come first, because both class tests dereference the pointer. An object
    // of a class derived from the game-object class fails the exact comparison but passes through
    // IsDerivedFrom.
    if (object == nullptr ||
        (object->GetClassID() != kClassIDGameObject && !object->IsDerivedFrom(kClassIDGameObject)))
        RaiseNullReferenceExceptionNoMessage();
    // Reached only if the raise above does not return; the cast is unchecked and relies on the
    // class test.
    return *static_cast<GameObject*>(object);
}

// The game object of a component; a detached component has none to search.
GameObject& OwnerOrThrow(MonoObject* self)
{
    // Self is checked as a Component before its owner is read, so a bad self and a missing owner
    // fail separately.
    GameObject* gameObject = ToNativeOrThrow<Component>(self)->GetGameObject();
    if (gameObject == nullptr)
        RaiseVeltoException("The component is not attached to any game object!");
    return *gameObject;
}

// Packs the script flags into the form the array and list searches take. A MonoBoolean is a byte,
// so the comparison with zero makes any non-zero value, such as 2, count as true.
ComponentSearch MakeSearch(MonoBoolean recursive, MonoBoolean includeInactive, MonoBoolean searchParents)
{
    ComponentSearch search;
    search.recursive = recursive != 0;
    search.includeInactive = includeInactive != 0;
    search.searchParents = searchParents != 0;
    return search;
}

// Object

void Object_Destroy(MonoObject* object, float delay)
{
    // No null test here: a null from ScriptingObjectToObject is passed on, and the delay goes
    // through unaltered.
    DestroyObjectDelayed(ScriptingObjectToObject(object), delay);
}

// The flag that would allow destroying assets is ignored: the checked destroy never does.
void Object_DestroyImmediate(MonoObject* object, MonoBoolean)
{
    DestroyObjectImmediate(ScriptingObjectToObject(object));
}

MonoArray* Object_FindObjectsOfType(MonoObject* type)
{
    // The type queries here differ only in whether they want all matches or the first, and in the
    // kFind constant that sets their scope.
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

MonoObject* Object_FindFirstObjectOfType(MonoObject* type)
{
    return FindFirstObjectOfType(type, kFindSceneObjects);
}

MonoArray* Object_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return FindAllObjectsOfType(type, kFindObjectsIncludingAssets);
}

MonoArray* Resources_FindObjectsOfTypeAll(MonoObject* type)
{
    return FindAllObjectsOfType(type, kFindObjectsAll);
}

void Resources_UnloadAsset(MonoObject* asset)
{
    UnloadAssetObject(ScriptingObjectToObject(asset));
}

// ScriptableObject

void ScriptableObject_Internal_CreateScriptableObject(MonoObject* self)
{
    CreateScriptableObjectForManagedInstance(self);
}

MonoObject* ScriptableObject_CreateInstance(MonoString* className)
{
    return CreateScriptableObjectByName(ScriptingStringToEngineString(className));
}

MonoObject* ScriptableObject_CreateInstanceFromType(MonoObject* type)
{
    return CreateScriptableObjectFromType(type);
}

// Component

MonoObject* Component_InternalGetGameObject(MonoObject* self)
{
    // The owner is passed on even when null, so a detached component does not raise the
    // OwnerOrThrow message here.
    return GetOrCreateScriptingWrapper(ToNativeOrThrow<Component>(self)->GetGameObject());
}

MonoObject* Component_GetComponent(MonoObject* self, MonoObject* type)
{
    // The search starts from the owning game object, so it can find components attached beside
    // this one.
    return GetComponentOfSystemType(OwnerOrThrow(self), type);
}

// The class-id look-ups stand in for GetComponent(Type): off the main thread they raise under
// that name.
void RaiseOffMainThreadAs(const char* scriptName)
{
    if (!ScriptingThreadMayTouchEngine())
        RaiseVeltoException("%s can only be called from the main thread.", scriptName);
}

MonoObject* Component_GetComponentOfEngineClassID(MonoObject* self, int classID)
{
    // The thread check runs before self is resolved, so an off-thread call raises this message
    // even if self is also invalid or detached.
    RaiseOffMainThreadAs("VeltoEngine.Component::GetComponent");
    return GetComponentOfEngineClassID(OwnerOrThrow(self), classID);
}

MonoArray* Component_GetComponents(MonoObject* self, MonoObject* type)
{
    return GetComponentsAsArray(OwnerOrThrow(self), type, false, ComponentSearch());
}

MonoArray* Component_GetComponentsWithCorrectReturnType(MonoObject* self, MonoObject* type)
{
    // Differs from Component_GetComponents only in the true flag, the one
    // GameObject_GetComponentsInternal fills from useTypeForArray.
    return GetComponentsAsArray(OwnerOrThrow(self), type, true, ComponentSearch());
}

void Component_GetComponentsForListInternal(MonoObject* self, MonoObject* searchType,
                                            MonoObject* listElementType, MonoBoolean recursive,
                                            MonoBoolean includeInactive, MonoObject* list)
{
    // Parent search is fixed at off for components; GameObject_GetComponentsForListInternal lets
    // the caller choose it.
    GetComponentsIntoList(OwnerOrThrow(self), searchType, listElementType,
                          MakeSearch(recursive, includeInactive, 0), list);
}

// GameObject

void GameObject_Internal_CreateGameObject(MonoObject* self, MonoString* name)
{
    GameObject* gameObject = nullptr;
    // A null name stays distinct from an empty one: null reaches the creator as nullptr, while an
    // empty string arrives as a pointer to an empty C string.
    if (name == nullptr)
        gameObject = MonoCreateGameObject(nullptr);
    else
        gameObject = MonoCreateGameObject(ScriptingStringToStdString(name).c_str());
    // The script object already exists when this body runs, so the new native object is bound to
    // self instead of getting a wrapper of its own.
    BindScriptingWrapper(self, gameObject);
}

MonoObject* GameObject_GetComponent(MonoObject* self, MonoObject* type)
{
    return GetComponentOfSystemType(GameObjectOrThrow(self), type);
}

MonoObject* GameObject_GetComponentOfEngineClassID(MonoObject* self, int classID)
{
    RaiseOffMainThreadAs("VeltoEngine.GameObject::GetComponent");
    return GetComponentOfEngineClassID(GameObjectOrThrow(self), classID);
}

// 0 off the main thread, where the engine's tables are not read.
int GameObject_EngineClassIDOfType(MonoObject* type)
{
    // Unlike RaiseOffMainThreadAs, this answers off-thread calls with a value instead of an
    // exception.
    if (!ScriptingThreadMayTouchEngine())
        return 0;
    const int classID = EngineClassIDOfSystemType(type);
    // Zero and negative ids both become -1, which keeps 0 for the off-thread answer: an id of 20
    // returns 20, an id of 0 returns -1.
    return classID > 0 ? classID : -1;
}

MonoObject* GameObject_GetComponentByName(MonoObject* self, MonoString* typeName)
{
    // Resolved in its own statement so that a bad self raises before the name is converted; as two
    // arguments of one call, their order would not be fixed.
    GameObject& gameObject = GameObjectOrThrow(self);
    return GetComponentByName(gameObject, ScriptingStringToEngineString(typeName));
}

MonoArray* GameObject_GetComponentsInternal(MonoObject* self, MonoObject* type, MonoBoolean useTypeForArray,
                                            MonoBoolean recursive, MonoBoolean includeInactive,
                                            MonoBoolean searchParents)
{
    return GetComponentsAsArray(GameObjectOrThrow(self), type, useTypeForArray != 0,
                                MakeSearch(recursive, includeInactive, searchParents));
}

void GameObject_GetComponentsForListInternal(MonoObject* self, MonoObject* searchType,
                                             MonoObject* listElementType, MonoBoolean recursive,
                                             MonoBoolean includeInactive, MonoBoolean searchParents,
                                             MonoObject* list)
{
    GetComponentsIntoList(GameObjectOrThrow(self), searchType, listElementType,
                          MakeSearch(recursive, includeInactive, searchParents), list);
}

MonoObject* GameObject_AddComponent(MonoObject* self, MonoString* className)
{
    // Self is resolved before the string temporary exists. That temporary lives until the end of
    // the return statement, so the c_str pointer holds for the whole call but must not be kept
    // afterwards.
    GameObject& gameObject = GameObjectOrThrow(self);
    return MonoAddComponent(gameObject, ScriptingStringToStdString(className).c_str());
}

MonoObject* GameObject_Internal_AddComponentWithType(MonoObject* self, MonoObject* type)
{
    return MonoAddComponentWithType(GameObjectOrThrow(self), type);
}

} // namespace

// The unnamed namespace gives the bodies above internal linkage, so other source files cannot name
// them and their addresses have to be handed out from this one.
VELTO_DEFINE_ICALL_GROUP(ObjectQuery)
