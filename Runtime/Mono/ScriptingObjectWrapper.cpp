/*
 * Links engine objects and their managed wrappers in both directions: a wrapper stores the
 * object's id and address, and the object keeps its wrapper. GetOrCreateScriptingWrapper makes a
 * wrapper and BindScriptingWrapper joins the pair under the object-table lock, while
 * ScriptingObjectToObject leads back from wrapper to object. The field accessors share byte
 * offsets looked up from the managed class.
 */
#include "Runtime/Mono/ScriptingObjectWrapper.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWrapperHandles.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/PPtr.h"

namespace
{
struct WrapperFieldOffsets
{
    // -1 means not found so far; the checked accessors then read 0 or null and write nothing.
    int instanceID = -1;
    int cachedPtr = -1;
};

// Offsets of VeltoEngine.Object's two fields, from the runtime (never hard-coded).
const WrapperFieldOffsets& Offsets()
{
    static WrapperFieldOffsets offsets;
    // A failed lookup is not remembered: a call made before the MonoManager exists leaves both at
    // -1, and the next call tries again.
    if (offsets.instanceID < 0)
    {
        MonoManager* manager = GetMonoManagerIfExists();
        MonoClass* klass = manager != nullptr ? manager->GetEngineClass("Object", true) : nullptr;
        MonoClassField* idField =
            klass != nullptr ? mono_class_get_field_from_name(klass, "m_InstanceID") : nullptr;
        MonoClassField* ptrField =
            klass != nullptr ? mono_class_get_field_from_name(klass, "m_CachedPtr") : nullptr;
        // Stored only as a pair, so testing instanceID alone tells whether both offsets are known.
        if (idField != nullptr && ptrField != nullptr)
        {
            offsets.cachedPtr = static_cast<int>(mono_field_get_offset(ptrField));
            offsets.instanceID = static_cast<int>(mono_field_get_offset(idField));
        }
    }
    return offsets;
}

template <class T> T* FieldAddress(MonoObject* wrapper, int offset)
{
    // The runtime's field offsets count from the start of the object, header included, so offset
    // 16 is simply 16 bytes past the wrapper's address.
    return reinterpret_cast<T*>(reinterpret_cast<char*>(wrapper) + offset);
}

void ClearNativePointer(MonoObject* wrapper)
{
    // The instance id stays: a destroyed object's handle still answers its old id.
    SetScriptingObjectCachedPtr(wrapper, nullptr);
}
} // namespace

int ScriptingObjectInstanceID(MonoObject* wrapper)
{
    const WrapperFieldOffsets& offsets = Offsets();
    return wrapper != nullptr && offsets.instanceID >= 0 ? *FieldAddress<int>(wrapper, offsets.instanceID)
                                                         : 0;
}

Object* ScriptingObjectCachedPtrUnchecked(MonoObject* wrapper)
{
    // The caller must pass a non-null wrapper and know that the offsets were found; neither is
    // tested here.
    return *FieldAddress<Object*>(wrapper, Offsets().cachedPtr);
}

Object* ScriptingObjectCachedPtr(MonoObject* wrapper)
{
    const WrapperFieldOffsets& offsets = Offsets();
    return wrapper != nullptr && offsets.cachedPtr >= 0 ? ScriptingObjectCachedPtrUnchecked(wrapper)
                                                        : nullptr;
}

Object* ScriptingObjectCachedPtrOrNull(MonoObject* wrapper)
{
    return ScriptingObjectCachedPtr(wrapper);
}

void SetScriptingObjectCachedPtr(MonoObject* wrapper, Object* object)
{
    const WrapperFieldOffsets& offsets = Offsets();
    if (wrapper != nullptr && offsets.cachedPtr >= 0)
        *FieldAddress<Object*>(wrapper, offsets.cachedPtr) = object;
}

void SetScriptingObjectInstanceID(MonoObject* wrapper, int instanceID)
{
    const WrapperFieldOffsets& offsets = Offsets();
    if (wrapper != nullptr && offsets.instanceID >= 0)
        *FieldAddress<int>(wrapper, offsets.instanceID) = instanceID;
}

Object* ScriptingObjectToObject(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    if (Object* cached = ScriptingObjectCachedPtr(wrapper))
        return cached;
    // Reached when the wrapper has no native pointer, for example after ClearNativePointer, which
    // keeps the id. Id 0 stands for no object and is not looked up.
    const int instanceID = ScriptingObjectInstanceID(wrapper);
    return instanceID != 0 ? ResolveInstanceIDOfClass(instanceID, kClassIDObject) : nullptr;
}

MonoObject* BindScriptingWrapper(MonoObject* wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    // The test and the three writes form one step under the lock. If two threads each made a
    // wrapper for the same object, the first to get here binds its own and the second receives
    // that one back.
    LockObjectTable();
    MonoObject* existing = object->GetCachedScriptingObject();
    if (existing == nullptr)
    {
        SetScriptingObjectCachedPtr(wrapper, object);
        SetScriptingObjectInstanceID(wrapper, object->GetInstanceID());
        object->SetCachedScriptingObject(wrapper);
    }
    UnlockObjectTable();
    return existing != nullptr ? existing : wrapper;
}

MonoObject* GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* cached = object->GetCachedScriptingObject())
        return cached;
    // A script behaviour's wrapper is its script instance, bound when the instance is made.
    if (object->GetClassID() == kClassIDMonoBehaviour)
        return nullptr;
    MonoObject* wrapper = InstantiateScriptingWrapperForClassID(object->GetClassID());
    // Use the returned wrapper, not the one just made: another thread may have bound its own since
    // the check above.
    return wrapper != nullptr ? BindScriptingWrapper(wrapper, object) : nullptr;
}

MonoObject* GetScriptingWrapperForReference(int instanceID)
{
    return instanceID != 0 ? GetOrCreateScriptingWrapper(ResolveInstanceIDOfClass(instanceID, kClassIDObject))
                           : nullptr;
}

MonoObject* GetComponentWrapper(Object* component)
{
    return GetOrCreateScriptingWrapper(component);
}

// Reuses the object behind holderHandle while it has one, otherwise makes a new one and replaces
// the handle. The caller owns holderHandle, which must start at 0.
MonoObject* GetOrCreateTrackedReference(uint32_t& holderHandle, void* holder, MonoClass* klass)
{
    if (holder == nullptr)
        return nullptr;
    if (holderHandle != 0)
    {
        if (MonoObject* target = ScriptingGCHandleGetTarget(holderHandle))
            return target;
        // The handle no longer leads to an object, so it is freed before its slot is reused;
        // otherwise it would leak.
        ScriptingGCHandleFree(holderHandle);
        holderHandle = 0;
    }
    MonoObject* object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    holderHandle = ScriptingGCHandleNew(object);
    void* iterator = nullptr;
    // A null iterator makes the runtime return the class's first field. That field must be
    // pointer-sized, since a whole address is written there; a class with no fields yields an
    // object without the address.
    MonoClassField* first = mono_class_get_fields(klass, &iterator);
    if (first != nullptr)
        *FieldAddress<void*>(object, static_cast<int>(mono_field_get_offset(first))) = holder;
    return object;
}

void InstallScriptingObjectHooks()
{
    // Zeroed first, so a hook that is not assigned below stays null.
    ScriptingObjectHooks hooks = {};
    hooks.gcHandleNew = &ScriptingWrapperHandleNew;
    hooks.gcHandleFree = &ScriptingWrapperHandleFree;
    hooks.clearNativePointer = &ClearNativePointer;
    SetScriptingObjectHooks(&hooks);
}
