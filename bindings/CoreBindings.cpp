// Bodies of VeltoEngine.Object, Behaviour, MonoBehaviour, ScriptableObject and TextAsset. A body raises
// before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/serialize/CloneObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Null-aware: a handle whose object is gone equals null; live handles compare by instance id.
MonoBoolean Object_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs) ? 1 : 0;
}

// The clone is named with "(Clone)" appended and awoken.
MonoObject* Object_Internal_CloneSingle(MonoObject* data)
{
    return GetOrCreateScriptingWrapper(CloneObject(*ToNativeOrThrow(data)));
}

MonoObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const Vector3f* position,
                                                            const Quaternionf* rotation)
{
    Object& original = *ToNativeOrThrow(data);
    return GetOrCreateScriptingWrapper(InstantiateObject(original, *position, *rotation));
}

// A dead or null object is left alone.
void Object_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = ScriptingObjectToObject(target))
        PlayerDontDestroyOnLoad(object);
}

int Object_get_hideFlags(MonoObject* self)
{
    return ToNativeOrThrow(self)->GetHideFlags();
}

void Object_set_hideFlags(MonoObject* self, int flags)
{
    ToNativeOrThrow(self)->SetHideFlags(flags);
}

MonoString* Object_get_name(MonoObject* self)
{
    return ScriptingStringNew(ToNativeOrThrow(self)->GetName());
}

void Object_set_name(MonoObject* self, MonoString* name)
{
    Object* object = ToNativeOrThrow(self);
    object->SetName(ScriptingStringToStdString(name).c_str());
}

MonoString* Object_ToString(MonoObject* self)
{
    Object* object = ScriptingObjectToObject(self);
    if (object == nullptr)
        return ScriptingStringNew("null");
    std::string typeName;
    if (object->GetClassID() == kClassIDMonoBehaviour && object->GetCachedScriptingObject() != nullptr)
    {
        MonoClass* klass = mono_object_get_class(object->GetCachedScriptingObject());
        const char* nameSpace = mono_class_get_namespace(klass);
        typeName = nameSpace[0] != '\0' ? std::string(nameSpace) + "." : std::string();
        typeName += mono_class_get_name(klass);
    }
    else
        typeName = std::string("VeltoEngine.") + object->GetClassName();
    return ScriptingStringNewFromStdString(FormatString("%s (%s)", object->GetName(), typeName.c_str()));
}

MonoBoolean Behaviour_get_enabled(MonoObject* self)
{
    return ToNativeOrThrow<Behaviour>(self)->GetEnabled() ? 1 : 0;
}

void Behaviour_set_enabled(MonoObject* self, MonoBoolean value)
{
    ToNativeOrThrow<Behaviour>(self)->SetEnabled(value != 0);
}

// Script instances are made by the scripting host; the managed constructor has nothing to do.
void MonoBehaviour_ctor(MonoObject*) {}

void MonoBehaviour_Internal_CancelInvokeAll(MonoObject* self)
{
    CancelAllInvokes(ToNativeOrThrow(self));
}

MonoBoolean MonoBehaviour_Internal_IsInvokingAll(MonoObject* self)
{
    return IsInvokingAny(ToNativeOrThrow(self)) ? 1 : 0;
}

void MonoBehaviour_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    InvokeDelayed(ToNativeOrThrow(self), methodName, time, 0.0F);
}

void MonoBehaviour_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    InvokeDelayed(ToNativeOrThrow(self), methodName, time, repeatRate);
}

void MonoBehaviour_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    Object* behaviour = ToNativeOrThrow(self);
    // A null name would cancel every invoke: the by-name form cancels none.
    if (methodName != nullptr)
        CancelInvoke(behaviour, methodName);
}

MonoBoolean MonoBehaviour_IsInvoking(MonoObject* self, MonoString* methodName)
{
    Object* behaviour = ToNativeOrThrow(self);
    return methodName != nullptr && IsInvoking(behaviour, methodName) ? 1 : 0;
}

MonoBoolean MonoBehaviour_get_useGUILayout(MonoObject* self)
{
    return ToNativeOrThrow<MonoBehaviour>(self)->GetUseGUILayout() ? 1 : 0;
}

void MonoBehaviour_set_useGUILayout(MonoObject* self, MonoBoolean value)
{
    ToNativeOrThrow<MonoBehaviour>(self)->SetUseGUILayout(value != 0);
}

// Nothing is saved from a running player: only the object is checked.
void ScriptableObject_INTERNAL_CALL_SetDirty(MonoObject* self)
{
    ToNativeOrThrow<MonoBehaviour>(self);
}

MonoString* TextAsset_get_text(MonoObject* self)
{
    const core::string& script = ToNativeOrThrow<TextAsset>(self)->GetScript();
    // The text ends at the first zero byte; bytes keeps everything.
    return ScriptingStringNewWithLength(script.c_str(), static_cast<int>(std::strlen(script.c_str())));
}

MonoArray* TextAsset_get_bytes(MonoObject* self)
{
    const core::string& script = ToNativeOrThrow<TextAsset>(self)->GetScript();
    MonoArray* bytes = NewScriptingArray(mono_get_byte_class(), static_cast<int>(script.size()));
    if (!script.empty())
        std::memcpy(ScriptingArrayElementAddress(bytes, 0, 1), script.data(), script.size());
    return bytes;
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Core)
