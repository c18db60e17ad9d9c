#pragma once
// The managed wrapper of an engine object: an instance of the managed class mapped to the
// object's class id whose first two fields are the instance id and the cached native pointer.
// The engine object holds its one wrapper with a strong handle (ScriptingWrapperHandles.h).
#include <cstdint>

#include "Runtime/objects/Object.h"
typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;

// Null for null, for a MonoBehaviour (bound by its script instance) and for an unmapped class id.
MonoObject* GetOrCreateScriptingWrapper(Object* object);
// Under the object-table lock: an existing wrapper wins and the new object stays unbound.
MonoObject* BindScriptingWrapper(MonoObject* wrapper, Object* object);
// Resolves the reference (may load); 0 gives null.
MonoObject* GetScriptingWrapperForReference(int instanceID);
MonoObject* GetComponentWrapper(Object* component);
template <class T> MonoObject* GetScriptingWrapper(T* object)
{
    return GetOrCreateScriptingWrapper(static_cast<Object*>(object));
}

// The two handle fields; null-safe except the unchecked form.
int ScriptingObjectInstanceID(MonoObject* wrapper);
Object* ScriptingObjectCachedPtr(MonoObject* wrapper);
Object* ScriptingObjectCachedPtrOrNull(MonoObject* wrapper);
Object* ScriptingObjectCachedPtrUnchecked(MonoObject* wrapper);
void SetScriptingObjectCachedPtr(MonoObject* wrapper, Object* object);
void SetScriptingObjectInstanceID(MonoObject* wrapper, int instanceID);
// The live engine object of a handle: the cached pointer, else the object its instance id
// resolves to (may load); null for a null or destroyed handle.
Object* ScriptingObjectToObject(MonoObject* wrapper);
template <class T> T* ScriptingObjectToObjectOf(MonoObject* wrapper)
{
    Object* object = ScriptingObjectToObject(wrapper);
    return (object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic())) ? static_cast<T*>(object)
                                                                               : nullptr;
}

// A managed object that stands for a native record that is not an engine object. The holder
// keeps one handle; the record's address goes into the object's first field.
MonoObject* GetOrCreateTrackedReference(uint32_t& holderHandle, void* holder, MonoClass* klass);

// Installs the object model's hooks: wrapper handles and clearing a wrapper's native link.
void InstallScriptingObjectHooks();
