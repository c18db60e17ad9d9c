// Bodies of VeltoEngine.Object, Behaviour, MonoBehaviour and TextAsset. A body raises before it
// creates anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/Mono/ScriptingRegistrations.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Null-aware: a handle whose object is gone equals null; live handles compare by instance id.
mono_bool Object_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs);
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

mono_bool Behaviour_get_enabled(MonoObject* self)
{
    return ToNativeOrThrow<Behaviour>(self)->GetEnabled();
}

void Behaviour_set_enabled(MonoObject* self, mono_bool value)
{
    ToNativeOrThrow<Behaviour>(self)->SetEnabled(value != 0);
}

// Script instances are made by the scripting host; the managed constructor has nothing to do.
void MonoBehaviour_ctor(MonoObject*) {}

void MonoBehaviour_Internal_CancelInvokeAll(MonoObject* self)
{
    CancelAllInvokes(ToNativeOrThrow(self));
}

mono_bool MonoBehaviour_Internal_IsInvokingAll(MonoObject* self)
{
    return IsInvokingAny(ToNativeOrThrow(self));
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

mono_bool MonoBehaviour_IsInvoking(MonoObject* self, MonoString* methodName)
{
    Object* behaviour = ToNativeOrThrow(self);
    return methodName != nullptr && IsInvoking(behaviour, methodName);
}

MonoString* TextAsset_get_text(MonoObject* self)
{
    const core::string& script = ToNativeOrThrow<TextAsset>(self)->GetScript();
    return ScriptingStringNewWithLength(script.c_str(), static_cast<int>(script.size()));
}

MonoArray* TextAsset_get_bytes(MonoObject* self)
{
    const core::string& script = ToNativeOrThrow<TextAsset>(self)->GetScript();
    MonoArray* bytes = NewScriptingArray(mono_get_byte_class(), static_cast<int>(script.size()));
    if (!script.empty())
        std::memcpy(ScriptingArrayElementAddress(bytes, 0, 1), script.data(), script.size());
    return bytes;
}

const InternalCallEntry kInternalCalls[] = {
    {"VeltoEngine.Object::CompareBaseObjectsInternal",
     reinterpret_cast<const void*>(&Object_CompareBaseObjectsInternal)},
    {"VeltoEngine.Object::get_name", reinterpret_cast<const void*>(&Object_get_name)},
    {"VeltoEngine.Object::set_name", reinterpret_cast<const void*>(&Object_set_name)},
    {"VeltoEngine.Object::ToString", reinterpret_cast<const void*>(&Object_ToString)},
    {"VeltoEngine.Behaviour::get_enabled", reinterpret_cast<const void*>(&Behaviour_get_enabled)},
    {"VeltoEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},
    {"VeltoEngine.MonoBehaviour::.ctor", reinterpret_cast<const void*>(&MonoBehaviour_ctor)},
    {"VeltoEngine.MonoBehaviour::Internal_CancelInvokeAll",
     reinterpret_cast<const void*>(&MonoBehaviour_Internal_CancelInvokeAll)},
    {"VeltoEngine.MonoBehaviour::Internal_IsInvokingAll",
     reinterpret_cast<const void*>(&MonoBehaviour_Internal_IsInvokingAll)},
    {"VeltoEngine.MonoBehaviour::Invoke", reinterpret_cast<const void*>(&MonoBehaviour_Invoke)},
    {"VeltoEngine.MonoBehaviour::InvokeRepeating",
     reinterpret_cast<const void*>(&MonoBehaviour_InvokeRepeating)},
    {"VeltoEngine.MonoBehaviour::CancelInvoke", reinterpret_cast<const void*>(&MonoBehaviour_CancelInvoke)},
    {"VeltoEngine.MonoBehaviour::IsInvoking", reinterpret_cast<const void*>(&MonoBehaviour_IsInvoking)},
    {"VeltoEngine.TextAsset::get_text", reinterpret_cast<const void*>(&TextAsset_get_text)},
    {"VeltoEngine.TextAsset::get_bytes", reinterpret_cast<const void*>(&TextAsset_get_bytes)},
};
} // namespace

const InternalCallEntry* GetCoreInternalCalls(int& count)
{
    count = static_cast<int>(sizeof(kInternalCalls) / sizeof(kInternalCalls[0]));
    return kInternalCalls;
}

const InternalCallEntry* GetInternalCallTable(int& count)
{
    typedef const InternalCallEntry* (*TableFunction)(int&);
    static const TableFunction kTables[] = {&GetCoreInternalCalls,          &GetObjectQueryInternalCalls,
                                            &GetScriptMessageInternalCalls, &GetScriptValueInternalCalls,
                                            &GetAssetBundleInternalCalls,   &GetResourceInternalCalls,
                                            &GetPrimitiveInternalCalls,     &GetDiagnosticInternalCalls,
                                            &GetInputInternalCalls,         &GetMathInternalCalls};
    static const std::vector<InternalCallEntry> s_Joined = []
    {
        std::vector<InternalCallEntry> joined;
        for (TableFunction table : kTables)
        {
            int tableCount = 0;
            const InternalCallEntry* entries = table(tableCount);
            joined.insert(joined.end(), entries, entries + tableCount);
        }
        return joined;
    }();
    count = static_cast<int>(s_Joined.size());
    return s_Joined.data();
}

void RegisterInternalCalls()
{
    int count = 0;
    const InternalCallEntry* entries = GetInternalCallTable(count);
    for (int i = 0; i < count; ++i)
        mono_add_internal_call(entries[i].scriptName, entries[i].body);
}
