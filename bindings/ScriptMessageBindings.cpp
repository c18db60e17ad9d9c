// Bodies of the coroutine calls of VeltoEngine.MonoBehaviour and VeltoEngine.Coroutine, and of the
// SendMessage family of VeltoEngine.Component and VeltoEngine.GameObject. A body raises before it
// creates anything with a destructor.
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Checks script arguments and hands coroutine and message calls to the native script runtime.
// Coroutine bodies need a MonoBehaviour: starting one, or stopping one by enumerator or record,
// raises on another kind of object, while stopping by name or stopping all quietly does nothing.
// Message bodies first find the target game object, either directly or through a component, and
// then pass the method name and value to the walk given as template argument. Managed strings are
// converted last, after the checks that can raise.
MonoBehaviour* ToBehaviourOrThrow(MonoObject* self, const char* refusal)
{
    Object* object = ToNativeOrThrow(self);
    if (!object->IsDerivedFrom(kClassIDMonoBehaviour))
        RaiseArgumentException("%s", refusal);
    return static_cast<MonoBehaviour*>(object);
}

const char kStartRefusal[] = "Coroutines can only be started from a MonoBehaviour";
const char kStopRefusal[] = "Coroutines can only be stopped on a MonoBehaviour";

MonoObject* MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // Checked before the behaviour, so a null routine raises even when self is also unusable.
    ThrowIfNull(routine);
    MonoBehaviour* behaviour = ToBehaviourOrThrow(self, kStartRefusal);
    return StartCoroutineManaged(*behaviour, routine);
}

// The name is converted only after both checks. Here name keeps the characters alive until
// StartCoroutineByName returns; the pointer from c_str() is not valid after that.
MonoObject* MonoBehaviour_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    ThrowIfNull(methodName);
    MonoBehaviour* behaviour = ToBehaviourOrThrow(self, kStartRefusal);
    const std::string name = ScriptingStringToStdString(methodName);
    return StartCoroutineByName(*behaviour, name.c_str(), value);
}

void MonoBehaviour_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    // A destroyed object still raises here, while a null name or an object of another class is
    // ignored below.
    Object* object = ToNativeOrThrow(self);
    if (methodName == nullptr || !object->IsDerivedFrom(kClassIDMonoBehaviour))
        return;
    const std::string name = ScriptingStringToStdString(methodName);
    StopCoroutineByName(*static_cast<MonoBehaviour*>(object), name.c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(MonoObject* self, MonoObject* routine)
{
    ThrowIfNull(routine);
    StopCoroutineByEnumerator(*ToBehaviourOrThrow(self, kStopRefusal), routine);
}

void MonoBehaviour_StopCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // A missing record counts as a null argument and raises before self is looked at.
    Coroutine* coroutine = ThrowIfNull(GetCoroutineRecord(routine));
    StopCoroutineRecord(*ToBehaviourOrThrow(self, kStopRefusal), coroutine);
}

void MonoBehaviour_StopAllCoroutines(MonoObject* self)
{
    Object* object = ToNativeOrThrow(self);
    // The class check must come before the static_cast, which does not verify the type itself.
    if (object->IsDerivedFrom(kClassIDMonoBehaviour))
        StopAllCoroutines(*static_cast<MonoBehaviour*>(object));
}

// The runtime's finalizer thread: the record is only queued for the main thread.
void Coroutine_ReleaseCoroutine(MonoObject* self)
{
    QueueCoroutineForRelease(TakeCoroutineRecordFromFinalizer(self));
}

// An object that is not a component ends up with the same null as a component without a game
// object, so both raise the same message.
Velto::GameObject* ComponentGameObjectOrThrow(MonoObject* self)
{
    Object* object = ToNativeOrThrow(self);
    Velto::GameObject* gameObject = object->IsDerivedFrom(kClassIDComponent)
                                        ? static_cast<Velto::Component*>(object)->GetGameObject()
                                        : nullptr;
    if (gameObject == nullptr)
        RaiseVeltoException("The component is not attached to any game object!");
    return gameObject;
}

Velto::GameObject* GameObjectOrThrow(MonoObject* self)
{
    return ToNativeOrThrow<Velto::GameObject>(self);
}

// A function type used as a template argument: each message walk gets its own body with the
// signature of an internal call, and no lookup is needed at run time.
typedef bool MessageWalk(Velto::GameObject&, const char*, MonoObject*);

// The options are accepted and not acted on: a message nobody receives is dropped silently.
template <MessageWalk* Walk>
void SendFromComponent(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    Velto::GameObject* gameObject = ComponentGameObjectOrThrow(self);
    const std::string name = ScriptingStringToStdString(methodName);
    Walk(*gameObject, name.c_str(), value);
}

// Differs from SendFromComponent only in how the target is found: self is the game object itself.
template <MessageWalk* Walk>
void SendFromGameObject(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    Velto::GameObject* gameObject = GameObjectOrThrow(self);
    const std::string name = ScriptingStringToStdString(methodName);
    Walk(*gameObject, name.c_str(), value);
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(ScriptMessage)
