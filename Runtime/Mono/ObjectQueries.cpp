#include "Runtime/Mono/ObjectQueries.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/CloneObject.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
// Hide flag 4: kept out of the hierarchy, so out of the scene searches too.
const int kHideFlagHideInHierarchy = 4;

void LogScriptError(const std::string& text, int context = 0)
{
    LogMessage(text.c_str(), 0, "", __LINE__, 1, context);
}

void DisableBehavioursOf(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kClassIDBehaviour))
            continue;
        Behaviour* behaviour = static_cast<Behaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr)
            behaviour->SetEnabled(false);
    }
}

// The game object's behaviours, then those of each direct child's game object. Disabling runs
// script code (OnDisable), so every step starts again from ids.
void DisableBehavioursForDestroy(GameObject& root)
{
    const int rootID = root.GetInstanceID();
    DisableBehavioursOf(root);
    GameObject* gameObject = DynamicObjectCast<GameObject>(Object::IDToPointer(rootID));
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform == nullptr)
        return;
    DynamicArray<int> children(kMemTempAlloc);
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject != nullptr)
            children.PushBack(childObject->GetInstanceID());
    }
    for (int childID : children)
    {
        GameObject* child = DynamicObjectCast<GameObject>(Object::IDToPointer(childID));
        if (child != nullptr)
            DisableBehavioursOf(*child);
    }
}

bool IsActiveInHierarchy(Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// The filters of FindAllObjectsOfType before the wrapper is taken.
bool PassesFindFilters(Object& object, int mode)
{
    if (mode != kFindObjectsAll && (object.GetHideFlags() & kHideFlagHideInHierarchy) != 0)
        return false;
    if (mode != kFindSceneObjects)
        return true;
    if (object.IsPersistent())
        return false;
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(&object))
        return gameObject->IsActiveInHierarchy();
    if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&object))
    {
        if (behaviour->GetScriptKind() == kScriptKindScriptableObject)
            return true;
    }
    if (Component* component = DynamicObjectCast<Component>(&object))
        return IsActiveInHierarchy(*component);
    return true;
}

// The first behaviour of the game object whose script class is the class or derives from it.
ScriptingObjectPtr FirstBehaviourOfClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kClassIDMonoBehaviour))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingClassPtr behaviourClass = behaviour->GetClass();
        if (behaviourClass != nullptr && ScriptingClassIsSubclassOf(behaviourClass, klass))
            return behaviour->GetInstance();
    }
    return nullptr;
}
} // namespace

// Destruction

void DestroyObjectDelayed(Object* object, float delay)
{
    if (!IsApplicationPlaying())
    {
        LogScriptError(
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice "
            "if you really want to destroy something in edit mode. Since this will destroy objects "
            "permanently.");
        return;
    }
    if (object == nullptr)
        return;
    const int instanceID = object->GetInstanceID();
    if (delay <= 0.0F)
    {
        if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(object))
            behaviour->SetEnabled(false);
        else if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
            DisableBehavioursForDestroy(*gameObject);
        // OnDisable may have destroyed it already.
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
    }
    ScheduleObjectDestruction(object, delay);
}

void DestroyObjectImmediate(Object* object)
{
    DestroyObjectChecked(object, false);
}

void UnloadAssetObject(Object* object)
{
    if (object == nullptr)
        return;
    // A game object, an attached component, a manager or an open asset bundle is still listed by
    // its owner: freeing it here would leave the owner pointing at freed memory.
    Component* component = DynamicObjectCast<Component>(object);
    const bool attachedComponent = component != nullptr && component->GetGameObject() != nullptr;
    if (attachedComponent || object->IsDerivedFrom(kClassIDGameObject) ||
        object->IsDerivedFrom(kClassIDGameManager) || object->IsDerivedFrom(kClassIDAssetBundle))
    {
        LogScriptError(
            FormatString("UnloadAsset may only be used on individual assets and can not be used on "
                         "%s '%s'. Use Destroy for game objects and components.",
                         object->GetClassName(), object->GetName()),
            object->GetInstanceID());
        return;
    }
    DeleteObjectUnderLock(object);
}

// Comparison

bool IsNativeObjectAlive(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return false;
    if (ScriptingObjectCachedPtr(wrapper) != nullptr)
        return true;
    const int instanceID = ScriptingObjectInstanceID(wrapper);
    if (instanceID == 0)
        return false;
    // May load the object from its file. A behaviour found this way has no instance bound to
    // this wrapper any more.
    Object* object = ResolveInstanceID(instanceID);
    return object != nullptr && object->GetClassID() != kClassIDMonoBehaviour;
}

bool CompareBaseObjects(ScriptingObjectPtr left, ScriptingObjectPtr right)
{
    const bool leftDead = !IsNativeObjectAlive(left);
    const bool rightDead = !IsNativeObjectAlive(right);
    if (leftDead || rightDead)
        return leftDead == rightDead;
    return ScriptingObjectInstanceID(left) == ScriptingObjectInstanceID(right);
}

// Queries

namespace
{
// The class of a query's type and its engine class id; null, with the query's error, for a type
// that is not an engine object's.
ScriptingClassPtr FindQueryClass(ScriptingObjectPtr systemType, int& classID)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr klass =
        manager != nullptr ? manager->GetTypeRegistry().ClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        LogScriptError("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    classID = ScriptingClassToNativeClassID(klass);
    if (classID < 0)
    {
        LogScriptError(
            std::string(
                "FindAllObjectsOfType: The type has to be derived from VeltoEngine.Object. Type is ") +
            ScriptingClassGetName(klass) + ".");
        return nullptr;
    }
    return klass;
}

// The wrappers of the objects that pass, in ascending instance-id order; only the first when
// firstOnly.
void CollectObjectsOfType(ScriptingClassPtr klass, int classID, int mode, bool firstOnly,
                          DynamicArray<ScriptingObjectPtr>& found)
{
    DynamicArray<int> instanceIDs(kMemTempAlloc);
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    std::sort(instanceIDs.begin(), instanceIDs.end());

    // The wrappers are held by their objects' handles while they wait here.
    if (!firstOnly)
        found.Reserve(instanceIDs.Size());
    for (int instanceID : instanceIDs)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || !PassesFindFilters(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr)
            continue;
        // Script objects (and cubemaps, whose managed classes vary) match by their managed class.
        // Every other wrapper is checked too: the array is typed, so an element of another class
        // must never go in.
        ScriptingClassPtr wrapperClass = ScriptingObjectGetClass(wrapper);
        if (!ScriptingClassIsSubclassOf(wrapperClass, klass))
            continue;
        found.PushBack(wrapper);
        if (firstOnly)
            return;
    }
}

ObjectSearchTraceFunction s_SearchTrace = nullptr;
} // namespace

void SetObjectSearchTraceFunction(ObjectSearchTraceFunction function)
{
    s_SearchTrace = function;
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode)
{
    int classID = -1;
    ScriptingClassPtr klass = FindQueryClass(systemType, classID);
    if (klass == nullptr)
        return nullptr;
    if (s_SearchTrace != nullptr)
        s_SearchTrace(klass, false);
    DynamicArray<ScriptingObjectPtr> found(kMemTempAlloc);
    CollectObjectsOfType(klass, classID, mode, false, found);
    ScriptingArrayPtr result = NewScriptingArray(klass, int(found.Size()));
    for (uint32_t i = 0; i < found.Size(); ++i)
        SetScriptingArrayObjectElement(result, int(i), found[i]);
    return result;
}

ScriptingObjectPtr FindFirstObjectOfType(ScriptingObjectPtr systemType, int mode)
{
    int classID = -1;
    ScriptingClassPtr klass = FindQueryClass(systemType, classID);
    if (klass == nullptr)
        return nullptr;
    if (s_SearchTrace != nullptr)
        s_SearchTrace(klass, true);
    DynamicArray<ScriptingObjectPtr> found(kMemTempAlloc);
    CollectObjectsOfType(klass, classID, mode, true, found);
    return found.Empty() ? nullptr : found[0];
}

ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const core::string& name)
{
    const int classID = Object::FindClassIDByName(name);
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, kClassIDComponent))
        return GetOrCreateScriptingWrapper(gameObject.FindComponentOfClass(classID));

    ScriptingClassPtr klass = nullptr;
    if (MonoScript* script = FindScriptByClassName(name.c_str()))
        klass = script->GetClass();
    else if (name.empty())
        return nullptr;
    else
    {
        // The last behaviour whose script's full class name is the name.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i),
                                              kClassIDMonoBehaviour))
                continue;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
            if (behaviour != nullptr && behaviour->GetScriptFullClassName() == name)
                klass = behaviour->GetClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    return FirstBehaviourOfClass(gameObject, klass);
}

int ScriptingClassToNativeClassID(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || klass == nullptr)
        return -1;
    const CommonScriptingHandles& handles = manager->commonHandles;
    if (handles.engineObject == nullptr)
        return -1;
    int classID = -1;
    for (ScriptingClassPtr current = klass;
         current != nullptr && ScriptingClassIsSubclassOf(current, handles.engineObject);
         current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(ScriptingClassGetNamespace(current), "VeltoEngine") == 0)
            name = "MonoBehaviour";
        classID = Object::FindClassIDByName(name);
        if (classID < 0 || Object::FindClassInfo(classID) == nullptr)
        {
            classID = -1;
            continue;
        }
        // A script class named like an engine class stands for a script behaviour, not for that
        // class. Scriptable objects count as script classes too: their instances are behaviours.
        const bool scriptClass = (handles.monoBehaviour != nullptr &&
                                  ScriptingClassIsSubclassOf(current, handles.monoBehaviour)) ||
                                 (handles.scriptableObject != nullptr &&
                                  ScriptingClassIsSubclassOf(current, handles.scriptableObject));
        if (scriptClass && !Object::IsDerivedFromClassID(classID, kClassIDMonoBehaviour))
        {
            classID = -1;
            continue;
        }
        return classID;
    }
    return classID;
}

Behaviour* CastToBehaviour(Object* object)
{
    return DynamicObjectCast<Behaviour>(object);
}

ScriptingClassPtr GetScriptingClassForClassID(int classID)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || Object::FindClassInfo(classID) == nullptr)
        return nullptr;
    return manager->ClassIDToScriptingClass(classID);
}
