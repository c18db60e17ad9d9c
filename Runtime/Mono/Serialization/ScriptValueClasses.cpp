/*
 * Copies native values out of and into managed value-class objects, and converts managed strings
 * to UTF-8. Both sets of overloads go through one template each, which fills an empty slot with a
 * new object, finds the native pointer in that object's first instance field and copies through
 * it. The functions at the end create and free those native values.
 */
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
// The first instance field of a value class holds the pointer to its native value.
void** NativePointerSlot(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    // Walks only the fields that the object's own class declares. A class with no instance field
    // gives null.
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & 0x10) != 0) // static
            continue;
        // The offset counts from the start of the object, header included, so it is added to the
        // object's address as it is.
        return reinterpret_cast<void**>(reinterpret_cast<uint8_t*>(object) + mono_field_get_offset(field));
    }
    return nullptr;
}

template <class T> T* NativeOf(MonoObject* object)
{
    void** slot = NativePointerSlot(object);
    return slot != nullptr ? static_cast<T*>(*slot) : nullptr;
}

// When the object cannot be made or has no native value yet, `out` keeps what it held before.
template <class T> void ToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, T& out)
{
    if (slot == nullptr)
        slot = NewConstructedScriptObject(klass);
    if (const T* value = NativeOf<T>(slot))
        out = *value;
}

template <class T> void FromNative(ScriptingClassPtr klass, const T& value, ScriptingObjectPtr& slot)
{
    if (slot == nullptr)
        slot = NewConstructedScriptObject(klass);
    if (T* target = NativeOf<T>(slot))
        *target = value;
}
} // namespace

void* GetScriptValueNativePointer(ScriptingObjectPtr object)
{
    void** slot = NativePointerSlot(object);
    return slot != nullptr ? *slot : nullptr;
}

// mono_object_new only allocates zeroed memory. Without the constructor run the native pointer
// would still be null and the copies above would be skipped.
ScriptingObjectPtr NewConstructedScriptObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object != nullptr)
        RunParameterlessConstructorLogged(object);
    return object;
}

void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, AnimationCurve& out)
{
    ToNative(klass, slot, out);
}
void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, GradientNEW& out)
{
    ToNative(klass, slot, out);
}
void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, RectOffset& out)
{
    ToNative(klass, slot, out);
}
void ScriptValueToNative(ScriptingClassPtr klass, ScriptingObjectPtr& slot, GUIStyle& out)
{
    ToNative(klass, slot, out);
}

void NativeToScriptValue(ScriptingClassPtr klass, const AnimationCurve& value, ScriptingObjectPtr& slot)
{
    FromNative(klass, value, slot);
    // The cache is reset after the copy, so that evaluation cannot go on using data from the old
    // keys.
    if (AnimationCurve* curve = NativeOf<AnimationCurve>(slot))
        curve->InvalidateCache();
}
void NativeToScriptValue(ScriptingClassPtr klass, const GradientNEW& value, ScriptingObjectPtr& slot)
{
    FromNative(klass, value, slot);
}
void NativeToScriptValue(ScriptingClassPtr klass, const RectOffset& value, ScriptingObjectPtr& slot)
{
    FromNative(klass, value, slot);
}
void NativeToScriptValue(ScriptingClassPtr klass, const GUIStyle& value, ScriptingObjectPtr& slot)
{
    FromNative(klass, value, slot);
}

void ScriptStringToNative(ScriptingStringPtr text, std::string& out)
{
    // Cleared first, so that every early return leaves an empty string.
    out.clear();
    if (text == nullptr)
        return;
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(text, &error);
    if (!mono_error_ok(&error))
    {
        mono_error_cleanup(&error);
        return;
    }
    if (utf8 != nullptr)
    {
        out = utf8;
        // The converted buffer belongs to the caller and has to go back through Mono's own free
        // function.
        mono_free(utf8);
    }
}

AnimationCurve* NewNativeScriptCurve()
{
    return new AnimationCurve();
}
GradientNEW* NewNativeScriptGradient()
{
    return new GradientNEW();
}
RectOffset* NewNativeScriptRectOffset()
{
    return new RectOffset();
}
GUIStyle* NewNativeScriptGUIStyle()
{
    return new GUIStyle();
}
// A value must be freed by the function for its own type; null is allowed and does nothing.
void DeleteNativeScriptCurve(AnimationCurve* curve)
{
    delete curve;
}
void DeleteNativeScriptGradient(GradientNEW* gradient)
{
    delete gradient;
}
void DeleteNativeScriptRectOffset(RectOffset* offset)
{
    delete offset;
}
void DeleteNativeScriptGUIStyle(GUIStyle* style)
{
    delete style;
}
