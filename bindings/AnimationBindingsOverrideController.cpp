// Bodies of VeltoEngine.AnimatorOverrideController: clips of the overridden controller looked up by
// name or by the original clip, and the two clip lists as arrays of AnimationClip.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/animation/AnimatorOverrideController.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ClassIDs.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The result is dereferenced without a check, so this relies on ToNativeOrThrow raising an
// exception instead of returning null. Callers can therefore use the reference straight away.
AnimatorOverrideController& ControllerOf(MonoObject* self)
{
    return *ToNativeOrThrow<AnimatorOverrideController>(self);
}

// Maps a null managed clip to a null native one, so the converter is not called for null. SetClip
// and SetClipByName can pass that null on as the replacement.
AnimationClip* ResolvedClip(MonoObject* clip)
{
    return clip != nullptr ? ScriptingObjectToObjectOf<AnimationClip>(clip) : nullptr;
}

// Builds a managed array in the order of the native list. An empty list gives a zero-length array,
// while a null return means the AnimationClip class could not be found.
MonoArray* ClipArray(const RuntimeAnimatorController::Clips& clips)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    MonoClass* klass = manager != nullptr ? manager->ClassIDToScriptingClass(kClassIDAnimationClip) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, uintptr_t(clips.size()));
    // Wrappers are fetched by instance ID, so list entry i lands in array slot i without this loop
    // dereferencing the clip.
    for (size_t i = 0; i < clips.size(); ++i)
        SetScriptingArrayObjectElement(array, int(i),
                                       GetScriptingWrapperForReference(clips[i].GetInstanceID()));
    return array;
}

void AnimatorOverrideController_Internal_CreateAnimationSet(MonoObject* self)
{
    // The static_cast has no runtime check and holds because the class ID asked for matches the
    // type cast to.
    AnimatorOverrideController* controller =
        static_cast<AnimatorOverrideController*>(Object::CreateByClassID(kClassIDAnimatorOverrideController));
    if (controller == nullptr)
        return;
    // The order matters: Reset runs on the bare native object, the managed wrapper is bound next,
    // and OnLoaded then runs with the wrapper already attached.
    controller->Reset();
    BindScriptingWrapper(self, controller);
    controller->OnLoaded(4);
}

MonoObject* AnimatorOverrideController_get_runtimeAnimatorController(MonoObject* self)
{
    return GetScriptingWrapper(ControllerOf(self).GetAnimatorController());
}

// A null managed controller is handed on as a null native one.
void AnimatorOverrideController_set_runtimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    AnimatorOverrideController& override = ControllerOf(self);
    override.SetAnimatorController(
        controller != nullptr ? ScriptingObjectToObjectOf<RuntimeAnimatorController>(controller) : nullptr);
}

MonoObject* AnimatorOverrideController_Internal_GetClipByName(MonoObject* self, MonoString* name,
                                                              MonoBoolean effective)
{
    AnimatorOverrideController& controller = ControllerOf(self);
    return GetScriptingWrapper(controller.GetClipByName(ScriptingStringToEngineString(name), effective != 0));
}

void AnimatorOverrideController_Internal_SetClipByName(MonoObject* self, MonoString* name, MonoObject* clip)
{
    AnimatorOverrideController& controller = ControllerOf(self);
    controller.SetClipByName(ScriptingStringToEngineString(name), ResolvedClip(clip));
}

// The original serves just as a source for its name, so two originals that share a name get the
// same answer. A null original yields null.
MonoObject* AnimatorOverrideController_Internal_GetClip(MonoObject* self, MonoObject* original,
                                                        MonoBoolean effective)
{
    AnimatorOverrideController& controller = ControllerOf(self);
    AnimationClip* clip = ResolvedClip(original);
    return clip != nullptr ? GetScriptingWrapper(controller.GetClipByName(clip->GetName(), effective != 0))
                           : nullptr;
}

// A null original is ignored, but a null replacement still reaches SetClipByName.
void AnimatorOverrideController_Internal_SetClip(MonoObject* self, MonoObject* original,
                                                 MonoObject* replacement)
{
    // Resolved before the clip is looked at, so a bad self is reported even when the original is
    // null.
    AnimatorOverrideController& controller = ControllerOf(self);
    if (AnimationClip* clip = ResolvedClip(original))
        controller.SetClipByName(clip->GetName(), ResolvedClip(replacement));
}

MonoArray* AnimatorOverrideController_GetOriginalClips(MonoObject* self)
{
    return ClipArray(ControllerOf(self).GetOriginalClips());
}

MonoArray* AnimatorOverrideController_GetOverrideClips(MonoObject* self)
{
    return ClipArray(ControllerOf(self).GetOverrideClips());
}
} // namespace

// Placed outside the anonymous namespace but in the same source file, because the bodies above
// have internal linkage and cannot be named from another one.
VELTO_DEFINE_ICALL_GROUP(AnimatorOverrideController)
