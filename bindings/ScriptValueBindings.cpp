// Bodies of VeltoEngine.AnimationCurve, Gradient, RectOffset and GUIStyle: each managed object
// owns one native value behind its first field, made by Init and freed by Cleanup.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The first field of every one of these classes is the native pointer.
struct ValueHandle
{
    MonoObject header;
    void* native;
};

template <class T> T* NativeOf(MonoObject* self)
{
    return self != nullptr ? static_cast<T*>(reinterpret_cast<ValueHandle*>(self)->native) : nullptr;
}

void SetNative(MonoObject* self, void* native)
{
    if (self != nullptr)
        reinterpret_cast<ValueHandle*>(self)->native = native;
}

void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = NewNativeScriptCurve();
    if (keys != nullptr)
    {
        const uintptr_t count = mono_array_length(keys);
        const Keyframe* first = reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0));
        curve->Assign(first, first + count);
    }
    SetNative(self, curve);
}

void AnimationCurve_Cleanup(MonoObject* self)
{
    DeleteNativeScriptCurve(NativeOf<AnimationCurve>(self));
    SetNative(self, nullptr);
}

MonoArray* AnimationCurve_get_keys(MonoObject* self)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    const int count = curve != nullptr ? curve->GetKeyCount() : 0;
    MonoArray* keys = mono_array_new(mono_domain_get(), GetCommonScriptingHandles().keyframe, uintptr_t(count));
    if (keys != nullptr && count > 0)
        std::memcpy(mono_array_addr_with_size(keys, sizeof(Keyframe), 0), curve->GetKeys().data(),
                    size_t(count) * sizeof(Keyframe));
    return keys;
}

void AnimationCurve_set_keys(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    if (curve == nullptr)
        return;
    const uintptr_t count = keys != nullptr ? mono_array_length(keys) : 0;
    const Keyframe* first =
        count != 0 ? reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0)) : nullptr;
    curve->Assign(first, first + count);
    curve->InvalidateCache();
}

int AnimationCurve_get_length(MonoObject* self)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

void Gradient_Init(MonoObject* self)
{
    SetNative(self, NewNativeScriptGradient());
}

void Gradient_Cleanup(MonoObject* self)
{
    DeleteNativeScriptGradient(NativeOf<GradientNEW>(self));
    SetNative(self, nullptr);
}

void RectOffset_Init(MonoObject* self)
{
    SetNative(self, NewNativeScriptRectOffset());
}

void RectOffset_Cleanup(MonoObject* self)
{
    DeleteNativeScriptRectOffset(NativeOf<RectOffset>(self));
    SetNative(self, nullptr);
}

#define VELTO_RECT_OFFSET_PROPERTY(member)                                                                   \
    int RectOffset_get_##member(MonoObject* self)                                                            \
    {                                                                                                        \
        RectOffset* offset = NativeOf<RectOffset>(self);                                                     \
        return offset != nullptr ? offset->member : 0;                                                       \
    }                                                                                                        \
    void RectOffset_set_##member(MonoObject* self, int value)                                                \
    {                                                                                                        \
        if (RectOffset* offset = NativeOf<RectOffset>(self))                                                 \
            offset->member = value;                                                                          \
    }
VELTO_RECT_OFFSET_PROPERTY(left)
VELTO_RECT_OFFSET_PROPERTY(right)
VELTO_RECT_OFFSET_PROPERTY(top)
VELTO_RECT_OFFSET_PROPERTY(bottom)
#undef VELTO_RECT_OFFSET_PROPERTY

void GUIStyle_Init(MonoObject* self)
{
    SetNative(self, NewNativeScriptGUIStyle());
}

void GUIStyle_Cleanup(MonoObject* self)
{
    DeleteNativeScriptGUIStyle(NativeOf<GUIStyle>(self));
    SetNative(self, nullptr);
}

MonoString* GUIStyle_get_name(MonoObject* self)
{
    GUIStyle* style = NativeOf<GUIStyle>(self);
    return ScriptingStringNewOrEmpty(style != nullptr ? style->name.c_str() : "");
}

void GUIStyle_set_name(MonoObject* self, MonoString* name)
{
    if (GUIStyle* style = NativeOf<GUIStyle>(self))
        ScriptStringToNative(name, style->name);
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(ScriptValue)

