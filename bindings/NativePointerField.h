#pragma once
// The pointer-sized field of a managed object that holds its native value, found by name with
// the offset the runtime gives (never a fixed byte position).
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

// The field's address in the object; null for a null object or a class without the field.
inline void** NativePointerSlot(MonoObject* self, const char* fieldName)
{
    if (self == nullptr)
        return nullptr;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), fieldName);
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(self) + mono_field_get_offset(field));
}

inline void* GetNativePointerField(MonoObject* self, const char* fieldName)
{
    void** slot = NativePointerSlot(self, fieldName);
    return slot != nullptr ? __atomic_load_n(slot, __ATOMIC_ACQUIRE) : nullptr;
}

inline void SetNativePointerField(MonoObject* self, const char* fieldName, void* value)
{
    if (void** slot = NativePointerSlot(self, fieldName))
        __atomic_store_n(slot, value, __ATOMIC_RELEASE);
}

// Takes the value out and leaves null, so that only one caller ever frees it.
inline void* TakeNativePointerField(MonoObject* self, const char* fieldName)
{
    void** slot = NativePointerSlot(self, fieldName);
    return slot != nullptr ? __atomic_exchange_n(slot, nullptr, __ATOMIC_ACQ_REL) : nullptr;
}
