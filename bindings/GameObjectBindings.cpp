// Bodies of the activation, tag, layer, transform and sibling-component calls of
// VeltoEngine.Component and VeltoEngine.GameObject, and the game-object searches by tag and path.
// A body raises before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <cstdio>
#include <string>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
const int kLogModeError = 1;
// Room for any name that fits the raised message (5120 bytes).
const size_t kTagMessageNameSize = 8192;

// The result is dereferenced with no null check here, so this relies on ToNativeOrThrow raising
// when the wrapper has no native object behind it.
GameObject& GameObjectOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<GameObject>(self);
}

// Two separate failures end here: a wrapper with no native component raises inside
// ToNativeOrThrow, and a live component that is attached to nothing raises the message below.
// Callers may use the returned reference without checking it.
GameObject& OwnerOrThrow(MonoObject* self)
{
    GameObject* gameObject = ToNativeOrThrow<Component>(self)->GetGameObject();
    if (gameObject == nullptr)
        RaiseVeltoException("The component is not attached to any game object!");
    return *gameObject;
}

// The tag number of a script string; an undefined name raises "Tag: %s is not defined!" once the
// converted text is gone.
int TagOrRaise(MonoString* name)
{
    // A plain array has no destructor, so it can outlive the inner block and carry the name to the
    // raise. It stays unfilled when the tag is found and is read only when the tag is negative.
    char undefined[kTagMessageNameSize];
    int tag = -1;
    {
        // The inner block destroys the converted string before the raise below, which does not
        // come back to this frame.
        const std::string text = ScriptingStringToStdString(name);
        tag = StringToTag(core::string(text.c_str()));
        // The name is copied while the text still exists. A name longer than 8191 bytes is cut
        // there, and the buffer is still terminated.
        if (tag < 0)
            std::snprintf(undefined, sizeof(undefined), "%s", text.c_str());
    }
    if (tag < 0)
        RaiseVeltoException("Tag: %s is not defined!", undefined);
    return tag;
}

// Turns the object's tag number back into its name. An empty name counts as undefined: the script
// string then stays null and the raise waits until the engine string is destroyed.
MonoString* TagNameOrRaise(GameObject& gameObject)
{
    MonoString* name = nullptr;
    {
        const core::string text = TagToString(gameObject.GetTag());
        if (!text.empty())
            name = ScriptingStringNewFromEngineString(text);
    }
    if (name == nullptr)
        RaiseVeltoException("GameObject has undefined tag!");
    return name;
}

MonoObject* TransformWrapper(GameObject& gameObject)
{
    return GetOrCreateScriptingWrapper(gameObject.GetTransform());
}

// Component

MonoObject* Component_InternalGetTransform(MonoObject* self)
{
    return TransformWrapper(OwnerOrThrow(self));
}

// The first component of the class (or derived from it) on the same game object.
template <int ClassID> MonoObject* ComponentSibling(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(OwnerOrThrow(self).FindComponentOfClass(ClassID));
}

MonoObject* Component_get_networkView(MonoObject* self)
{
    return ComponentSibling<kClassIDNetworkView>(self);
}

// Detached: false, not an exception.
MonoBoolean Component_get_active(MonoObject* self)
{
    GameObject* gameObject = ToNativeOrThrow<Component>(self)->GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() ? 1 : 0;
}

// Unlike the getter, which answers false for a detached component, the setter raises, since there
// is no game object to switch.
void Component_set_active(MonoObject* self, MonoBoolean value)
{
    OwnerOrThrow(self).SetActive(value != 0);
}

MonoString* Component_get_tag(MonoObject* self)
{
    return TagNameOrRaise(OwnerOrThrow(self));
}

void Component_set_tag(MonoObject* self, MonoString* tag)
{
    GameObject& gameObject = OwnerOrThrow(self);
    // TagOrRaise returns only numbers from 0 up, so the cast never sees the -1 of a failed lookup,
    // which would be stored as 65535.
    gameObject.SetTag(uint16_t(TagOrRaise(tag)));
}

// Compares tag numbers, not text. An undefined name raises instead of answering false, so a
// misspelt tag does not pass as a mere mismatch.
MonoBoolean Component_CompareTag(MonoObject* self, MonoString* tag)
{
    GameObject& gameObject = OwnerOrThrow(self);
    return TagOrRaise(tag) == gameObject.GetTag() ? 1 : 0;
}

// GameObject

// Static batching does not exist here: no game object is static.
MonoBoolean GameObject_get_isStatic(MonoObject* self)
{
    GameObjectOrThrow(self);
    return 0;
}

// The value is dropped, in line with the getter's constant answer; only a missing native object
// has an effect, by raising.
void GameObject_set_isStatic(MonoObject* self, MonoBoolean)
{
    GameObjectOrThrow(self);
}

MonoObject* GameObject_get_transform(MonoObject* self)
{
    return TransformWrapper(GameObjectOrThrow(self));
}

// Same lookup as ComponentSibling, but self is the game object itself, so there is no owner to
// resolve and no detached case.
template <int ClassID> MonoObject* GameObjectSibling(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(GameObjectOrThrow(self).FindComponentOfClass(ClassID));
}

MonoObject* GameObject_get_networkView(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(GameObjectOrThrow(self).FindComponentOfClass(kClassIDNetworkView));
}

int GameObject_get_layer(MonoObject* self)
{
    return int(GameObjectOrThrow(self).GetLayer());
}

// Values outside 0..31 are refused by the game object, with its message.
void GameObject_set_layer(MonoObject* self, int layer)
{
    // A negative layer wraps in the cast: -1 arrives as 4294967295, which is outside the range
    // like 32 is.
    GameObjectOrThrow(self).SetLayer(uint32_t(layer));
}

MonoBoolean GameObject_get_activeInHierarchy(MonoObject* self)
{
    return GameObjectOrThrow(self).IsActiveInHierarchy() ? 1 : 0;
}

void GameObject_SetActive(MonoObject* self, MonoBoolean value)
{
    GameObjectOrThrow(self).SetActive(value != 0);
}

MonoBoolean GameObject_get_activeSelf(MonoObject* self)
{
    return GameObjectOrThrow(self).IsSelfActive() ? 1 : 0;
}

void GameObject_SetActiveRecursively(MonoObject* self, MonoBoolean value)
{
    GameObjectOrThrow(self).SetActiveRecursively(value != 0);
}

MonoString* GameObject_get_tag(MonoObject* self)
{
    return TagNameOrRaise(GameObjectOrThrow(self));
}

void GameObject_set_tag(MonoObject* self, MonoString* tag)
{
    GameObject& gameObject = GameObjectOrThrow(self);
    gameObject.SetTag(uint16_t(TagOrRaise(tag)));
}

MonoBoolean GameObject_CompareTag(MonoObject* self, MonoString* tag)
{
    GameObject& gameObject = GameObjectOrThrow(self);
    return TagOrRaise(tag) == gameObject.GetTag() ? 1 : 0;
}

// An undefined tag raises before the search starts, so it is told apart from a defined tag that no
// object carries.
MonoObject* GameObject_FindGameObjectWithTag(MonoString* tag)
{
    return GetOrCreateScriptingWrapper(FindGameObjectWithTag(TagOrRaise(tag)));
}

// One list for the whole run, emptied at each call; the result is always a new array.
DynamicArray<GameObject*>& FoundWithTag()
{
    // Allocated once and never deleted, so no destructor is pending in the caller if a later step
    // raises. The list is shared by all calls, so a second search must not start while one is
    // still reading it.
    static DynamicArray<GameObject*>* s_Found = new DynamicArray<GameObject*>();
    return *s_Found;
}

MonoArray* GameObject_FindGameObjectsWithTag(MonoString* tag)
{
    const int number = TagOrRaise(tag);
    DynamicArray<GameObject*>& found = FoundWithTag();
    // Pointers from the previous search stay in the list until this point and may refer to objects
    // destroyed since, so nothing may read it earlier.
    found.Clear();
    FindGameObjectsWithTag(number, found);
    MonoClass* elementClass = GetScriptingManager().ClassIDToScriptingClass(kClassIDGameObject);
    // The length is the number of matches, so a defined tag without matches gives an empty array,
    // not null.
    MonoArray* result = NewScriptingArray(elementClass, int(found.Size()));
    for (uint32_t i = 0; i < found.Size(); ++i)
        SetScriptingArrayObjectElement(result, int(i), GetOrCreateScriptingWrapper(found[i]));
    return result;
}

void GameObject_PlayAnimation(MonoObject* self, MonoObject*)
{
    // Called only for its check: a missing native object raises before anything is logged. No
    // animation is touched.
    GameObjectOrThrow(self);
    LogMessage("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();", 0, "", __LINE__,
               kLogModeError);
}

void GameObject_StopAnimation(MonoObject* self)
{
    GameObjectOrThrow(self);
    LogMessage("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", 0, "", __LINE__,
               kLogModeError);
}

MonoObject* GameObject_Find(MonoString* path)
{
    // A bare pointer outlives the block below, so the converted path is destroyed before the
    // wrapper is created.
    Transform* found = nullptr;
    {
        const std::string text = ScriptingStringToStdString(path);
        // An empty path gives null without starting a search.
        found = text.empty() ? nullptr : FindTransformByRootPath(text.c_str());
    }
    // The search yields a transform, while the script receives the game object that owns it; no
    // match is null, not an exception.
    return found != nullptr ? GetOrCreateScriptingWrapper(found->GetGameObject()) : nullptr;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(GameObject)
