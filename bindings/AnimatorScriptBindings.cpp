// Bodies of VeltoEngine.Animator: parameters by name or hash (refusals are silent and leave the
// value alone; getters answer 0 or false), the component's switches and modes, root motion
// deltas, and the controller and avatar it plays.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/AnimatorUtility.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Dereferences without a check, so it depends on ToNativeOrThrow raising an exception for a self
// that has no native object. The bindings below lean on this and do not test for null again.
Animator& AnimatorOf(MonoObject* self)
{
    return *ToNativeOrThrow<Animator>(self);
}

// ASCII names hash their UTF-16 units' low bytes; any other name hashes its UTF-8 bytes up to the
// first zero byte, so a name and its hash address the same parameter.
int Animator_StringToHash(MonoString* name)
{
    // A null name becomes id 0, which the callers pass on like any other id. The parameter
    // functions then treat it as an ordinary lookup.
    if (name == nullptr)
        return 0;
    const mono_unichar2* units = mono_string_chars(name);
    const int length = mono_string_length(name);
    bool ascii = true;
    // Stops at the first unit of 128 or more. An empty name runs no iterations and stays on the
    // ASCII path with length 0.
    for (int i = 0; i < length && ascii; ++i)
        ascii = units[i] < 128;
    if (ascii)
    {
        // Names of up to 256 units are narrowed on the stack, so the common case allocates
        // nothing. A name of 257 units takes a heap buffer.
        char small[256];
        char* bytes = length <= int(sizeof(small)) ? small : new char[size_t(length)];
        // Narrowing loses nothing here, since the scan above proved that the units are below 128.
        for (int i = 0; i < length; ++i)
            bytes[i] = char(units[i]);
        // The length is passed explicitly and no terminator is written, so a zero unit inside an
        // ASCII name is hashed too: 'A', zero, 'B' hashes three bytes.
        const uint32_t hash = AnimationCRC32(bytes, size_t(length));
        // The pointer comparison tells a heap buffer from the stack one. Calling delete[] on the
        // stack array would be undefined behaviour.
        if (bytes != small)
            delete[] bytes;
        // Managed code has the hash as a signed int, so the bits are kept and the sign may flip:
        // 0xFFFFFFFF goes out as -1, and the uint32_t casts in the ID variants turn -1 back into
        // 0xFFFFFFFF.
        return int32_t(hash);
    }
    // The converted string is a temporary that lives until the end of this full expression, so the
    // pointer from c_str() is valid for the call but must not be kept.
    const uint32_t hash = AnimatorParameterId(ScriptingStringToEngineString(name).c_str());
    return int32_t(hash);
}

// Goes through the function that managed code calls to get a hash, which keeps the by-name and
// by-ID variants on the same parameter.
uint32_t IdOf(MonoString* name)
{
    return uint32_t(Animator_StringToHash(name));
}

void SetFloatHashed(Animator& animator, uint32_t id, float value)
{
    animator.SetFloat(id, value);
}

// Damping needs a positive dampTime. With 0, a negative value or NaN the comparison fails, the
// value is set at once and deltaTime is not used.
void SetFloatDampedHashed(Animator& animator, uint32_t id, float value, float dampTime, float deltaTime)
{
    if (dampTime > 0.0F)
        animator.SetFloatDamped(id, value, dampTime, deltaTime);
    else
        animator.SetFloat(id, value);
}

// The status decides the answer, not the out value. A caller cannot tell a refused read from a
// parameter that holds 0.
float GetFloatHashed(Animator& animator, uint32_t id)
{
    float value = 0.0F;
    return animator.GetFloat(id, value) == kParameterOK ? value : 0.0F;
}

// Needs both a successful read and a true value, so false covers a refused read as well as a
// parameter that is off.
MonoBoolean GetBoolHashed(Animator& animator, uint32_t id)
{
    bool value = false;
    return animator.GetBool(id, value) == kParameterOK && value;
}

int GetIntegerHashed(Animator& animator, uint32_t id)
{
    int32_t value = 0;
    return animator.GetInteger(id, value) == kParameterOK ? value : 0;
}

// Compares against one specific status, so any other result, a refusal included, answers false.
MonoBoolean CurveControlsHashed(Animator& animator, uint32_t id)
{
    return animator.IsParameterControlledByCurve(id) == kParameterControlledByCurve;
}

void Animator_SetFloatString(MonoObject* self, MonoString* name, float value)
{
    // Taking the reference in its own statement makes sure self is checked before the name is
    // hashed. C++ leaves the evaluation order of arguments within one call unspecified.
    Animator& animator = AnimatorOf(self);
    SetFloatHashed(animator, IdOf(name), value);
}

// The id is expected to be a value from Animator_StringToHash. Casting it back to unsigned
// restores the hash bit for bit, and the other ID variants do the same.
void Animator_SetFloatID(MonoObject* self, int id, float value)
{
    SetFloatHashed(AnimatorOf(self), uint32_t(id), value);
}

void Animator_SetFloatStringDamp(MonoObject* self, MonoString* name, float value, float dampTime,
                                 float deltaTime)
{
    Animator& animator = AnimatorOf(self);
    SetFloatDampedHashed(animator, IdOf(name), value, dampTime, deltaTime);
}

void Animator_SetFloatIDDamp(MonoObject* self, int id, float value, float dampTime, float deltaTime)
{
    SetFloatDampedHashed(AnimatorOf(self), uint32_t(id), value, dampTime, deltaTime);
}

float Animator_GetFloatString(MonoObject* self, MonoString* name)
{
    Animator& animator = AnimatorOf(self);
    return GetFloatHashed(animator, IdOf(name));
}

float Animator_GetFloatID(MonoObject* self, int id)
{
    return GetFloatHashed(AnimatorOf(self), uint32_t(id));
}

void Animator_SetBoolString(MonoObject* self, MonoString* name, MonoBoolean value)
{
    Animator& animator = AnimatorOf(self);
    animator.SetBool(IdOf(name), value != 0);
}

// MonoBoolean is a byte-sized integer, so the comparison with 0 turns any nonzero value into a
// proper bool.
void Animator_SetBoolID(MonoObject* self, int id, MonoBoolean value)
{
    AnimatorOf(self).SetBool(uint32_t(id), value != 0);
}

MonoBoolean Animator_GetBoolString(MonoObject* self, MonoString* name)
{
    Animator& animator = AnimatorOf(self);
    return GetBoolHashed(animator, IdOf(name));
}

MonoBoolean Animator_GetBoolID(MonoObject* self, int id)
{
    return GetBoolHashed(AnimatorOf(self), uint32_t(id));
}

void Animator_SetIntegerString(MonoObject* self, MonoString* name, int value)
{
    Animator& animator = AnimatorOf(self);
    animator.SetInteger(IdOf(name), value);
}

void Animator_SetIntegerID(MonoObject* self, int id, int value)
{
    AnimatorOf(self).SetInteger(uint32_t(id), value);
}

int Animator_GetIntegerString(MonoObject* self, MonoString* name)
{
    Animator& animator = AnimatorOf(self);
    return GetIntegerHashed(animator, IdOf(name));
}

int Animator_GetIntegerID(MonoObject* self, int id)
{
    return GetIntegerHashed(AnimatorOf(self), uint32_t(id));
}

void Animator_SetTriggerString(MonoObject* self, MonoString* name)
{
    Animator& animator = AnimatorOf(self);
    animator.SetTrigger(IdOf(name));
}

// Carries no value, unlike the other parameter setters: the id alone names the trigger to raise,
// and Animator_ResetTriggerID takes it back.
void Animator_SetTriggerID(MonoObject* self, int id)
{
    AnimatorOf(self).SetTrigger(uint32_t(id));
}

void Animator_ResetTriggerString(MonoObject* self, MonoString* name)
{
    Animator& animator = AnimatorOf(self);
    animator.ResetTrigger(IdOf(name));
}

void Animator_ResetTriggerID(MonoObject* self, int id)
{
    AnimatorOf(self).ResetTrigger(uint32_t(id));
}

MonoBoolean Animator_IsParameterControlledByCurveString(MonoObject* self, MonoString* name)
{
    Animator& animator = AnimatorOf(self);
    return CurveControlsHashed(animator, IdOf(name));
}

MonoBoolean Animator_IsParameterControlledByCurveID(MonoObject* self, int id)
{
    return CurveControlsHashed(AnimatorOf(self), uint32_t(id));
}

float Animator_get_speed(MonoObject* self)
{
    return AnimatorOf(self).GetSpeed();
}

void Animator_set_speed(MonoObject* self, float speed)
{
    AnimatorOf(self).SetSpeed(speed);
}

MonoBoolean Animator_get_applyRootMotion(MonoObject* self)
{
    return AnimatorOf(self).GetApplyRootMotion();
}

void Animator_set_applyRootMotion(MonoObject* self, MonoBoolean on)
{
    AnimatorOf(self).SetApplyRootMotion(on != 0);
}

int Animator_get_updateMode(MonoObject* self)
{
    return AnimatorOf(self).GetUpdateMode();
}

void Animator_set_updateMode(MonoObject* self, int mode)
{
    Animator& animator = AnimatorOf(self);
    // Writing the mode that is already set skips SetUpdateMode, so a script that assigns it every
    // frame causes no repeated work in the animator.
    if (animator.GetUpdateMode() != mode)
        animator.SetUpdateMode(mode);
}

int Animator_get_cullingMode(MonoObject* self)
{
    return AnimatorOf(self).GetCullingMode();
}

void Animator_set_cullingMode(MonoObject* self, int mode)
{
    Animator& animator = AnimatorOf(self);
    // Same guard as for the update mode: SetCullingMode runs just when the value differs.
    if (animator.GetCullingMode() != mode)
        animator.SetCullingMode(mode);
}

MonoBoolean Animator_get_hasTransformHierarchy(MonoObject* self)
{
    return AnimatorOf(self).GetHasTransformHierarchy();
}

MonoBoolean Animator_get_allowConstantClipSamplingOptimization(MonoObject* self)
{
    return AnimatorOf(self).GetAllowConstantClipSamplingOptimization();
}

void Animator_set_allowConstantClipSamplingOptimization(MonoObject* self, MonoBoolean on)
{
    AnimatorOf(self).SetAllowConstantClipSamplingOptimization(on != 0);
}

// Returned by value, whereas the INTERNAL_ accessors further down pass vectors and quaternions
// through pointers. The managed declaration has to match whichever form is used.
Vector3f Animator_get_deltaPosition(MonoObject* self)
{
    return AnimatorOf(self).GetDeltaPosition();
}

Quaternionf Animator_get_deltaRotation(MonoObject* self)
{
    return AnimatorOf(self).GetDeltaRotation();
}

// Having an avatar is the whole test; nothing about the hierarchy or the avatar's contents is
// looked at.
MonoBoolean Animator_get_isOptimizable(MonoObject* self)
{
    return AnimatorOf(self).GetAvatar() != nullptr;
}

MonoBoolean Animator_get_isHuman(MonoObject* self)
{
    Avatar* avatar = AnimatorOf(self).GetAvatar();
    // The null test comes first and short-circuits, so an animator without an avatar answers false
    // instead of dereferencing null.
    return avatar != nullptr && avatar->IsHuman();
}

MonoObject* Animator_get_runtimeAnimatorController(MonoObject* self)
{
    return GetScriptingWrapper(AnimatorOf(self).GetRuntimeAnimatorController());
}

// Assigning what is already there keeps the runtime the animator has built.
void Animator_set_runtimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    Animator& animator = AnimatorOf(self);
    // A null managed controller becomes null here and, if one was assigned, goes on to the setter
    // as a request to play none.
    RuntimeAnimatorController* native =
        controller != nullptr ? ScriptingObjectToObjectOf<RuntimeAnimatorController>(controller) : nullptr;
    if (native != animator.GetRuntimeAnimatorController())
        animator.SetRuntimeAnimatorController(native);
}

MonoObject* Animator_get_avatar(MonoObject* self)
{
    return GetScriptingWrapper(AnimatorOf(self).GetAvatar());
}

void Animator_set_avatar(MonoObject* self, MonoObject* avatar)
{
    Animator& animator = AnimatorOf(self);
    Avatar* native = avatar != nullptr ? ScriptingObjectToObjectOf<Avatar>(avatar) : nullptr;
    // Compares native pointers, so assigning the same avatar again does nothing, and neither does
    // assigning null when there is none.
    if (native != animator.GetAvatar())
        animator.SetAvatar(native);
}

int Animator_get_layerCount(MonoObject* self)
{
    return AnimatorOf(self).GetLayerCount();
}

MonoString* Animator_GetLayerName(MonoObject* self, int layer)
{
    return ScriptingStringNewFromEngineString(AnimatorOf(self).GetLayerName(layer));
}

float Animator_GetLayerWeight(MonoObject* self, int layer)
{
    return AnimatorOf(self).GetLayerWeight(layer);
}

void Animator_SetLayerWeight(MonoObject* self, int layer, float weight)
{
    AnimatorOf(self).SetLayerWeight(layer, weight);
}

// The managed AnimatorStateInfo, field for field.
struct ScriptingAnimatorStateInfo
{
    // The three hash fields are signed on the managed side, so the native unsigned IDs are cast
    // bit for bit and compare equal to what Animator_StringToHash returns for the same text.
    int32_t nameHash;
    int32_t pathHash;
    float normalizedTime;
    float length;
    int32_t tagHash;
    // Kept as a 32-bit integer and not a bool, so that the struct has no padding and its size
    // stays at six times four bytes.
    int32_t loop;
};
// The struct is returned to managed code by value, so both sides must agree on its layout. The
// check catches an added or resized field, but not two fields of equal size that were swapped.
static_assert(sizeof(ScriptingAnimatorStateInfo) == 24, "AnimatorStateInfo is six 32-bit fields");

// Shared by the current and next queries, which differ just in the flag. The fields are copied one
// by one, so the native struct can change its own layout without affecting managed code.
ScriptingAnimatorStateInfo StateInfo(MonoObject* self, int layer, bool next)
{
    const Animator::StateInfo native = AnimatorOf(self).GetAnimatorStateInfo(layer, next);
    ScriptingAnimatorStateInfo info;
    info.nameHash = int32_t(native.m_NameID);
    info.pathHash = int32_t(native.m_PathID);
    info.normalizedTime = native.m_NormalizedTime;
    info.length = native.m_Length;
    info.tagHash = int32_t(native.m_TagID);
    info.loop = native.m_Loop;
    return info;
}

ScriptingAnimatorStateInfo Animator_GetCurrentAnimatorStateInfo(MonoObject* self, int layer)
{
    return StateInfo(self, layer, false);
}

ScriptingAnimatorStateInfo Animator_GetNextAnimatorStateInfo(MonoObject* self, int layer)
{
    return StateInfo(self, layer, true);
}

// Mirrors the managed AnimatorTransitionInfo, so the order and width of the fields are part of the
// contract: three times four bytes gives 12.
struct ScriptingAnimatorTransitionInfo
{
    int32_t nameHash;
    int32_t userNameHash;
    float normalizedTime;
};
static_assert(sizeof(ScriptingAnimatorTransitionInfo) == 12, "AnimatorTransitionInfo is three 32-bit fields");

ScriptingAnimatorTransitionInfo Animator_GetAnimatorTransitionInfo(MonoObject* self, int layer)
{
    const Animator::TransitionInfo native = AnimatorOf(self).GetAnimatorTransitionInfo(layer);
    ScriptingAnimatorTransitionInfo info;
    info.nameHash = int32_t(native.m_ID);
    // A second identifier next to m_ID; the two are kept apart so that a script can compare
    // against either.
    info.userNameHash = int32_t(native.m_UserID);
    info.normalizedTime = native.m_NormalizedTime;
    return info;
}

// The managed AnimationInfo: the clip's instance id and its weight.
struct ScriptingAnimationInfo
{
    int32_t clipInstanceID;
    float weight;
};
// ClipState copies this struct as raw bytes into array elements, so a size mismatch would corrupt
// the entries.
static_assert(sizeof(ScriptingAnimationInfo) == 8, "AnimationInfo is two 32-bit fields");

// Gathers the native clip list first, then builds a managed array of the same length and order.
// Null comes back when the manager, the AnimationInfo class or the array cannot be had; a layer
// with no clips gives an empty array.
MonoArray* ClipState(MonoObject* self, int layer, bool next)
{
    const std::vector<Animator::ClipInfo> clips = AnimatorOf(self).GetAnimationClipState(layer, next);
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* infoClass = manager != nullptr ? manager->GetEngineClass("AnimationInfo", true) : nullptr;
    MonoArray* array = infoClass != nullptr ? NewScriptingArray(infoClass, int(clips.size())) : nullptr;
    if (array == nullptr)
        return array;
    // The stride is read from the array's own class instead of being assumed, and is used below to
    // find the address of element i.
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    for (size_t i = 0; i < clips.size(); ++i)
    {
        // An entry without a clip is not dropped: it reports instance ID 0 and keeps its weight,
        // so array indexes still match the native list.
        const ScriptingAnimationInfo info = {
            clips[i].m_Clip != nullptr ? clips[i].m_Clip->GetInstanceID() : 0, clips[i].m_Weight};
        // A raw copy is enough because the element holds an int and a float and no managed
        // references that the garbage collector would have to track.
        std::memcpy(ScriptingArrayElementAddress(array, int(i), elementSize), &info, sizeof(info));
    }
    return array;
}

MonoArray* Animator_GetCurrentAnimationClipState(MonoObject* self, int layer)
{
    return ClipState(self, layer, false);
}

MonoArray* Animator_GetNextAnimationClipState(MonoObject* self, int layer)
{
    return ClipState(self, layer, true);
}

MonoBoolean Animator_IsInTransition(MonoObject* self, int layer)
{
    return AnimatorOf(self).IsInTransition(layer);
}

// One evaluation and write of this animator alone, outside the frame's passes.
void Animator_Update(MonoObject* self, float deltaTime)
{
    Animator& animator = AnimatorOf(self);
    AnimatorManager* manager = GetAnimatorManager();
    // UpdateBatch takes an array of pointers, so a single animator is wrapped in a one-element
    // array. It lives on the stack and is valid just for this call.
    Animator* batch[] = {&animator};
    // Without a manager the call does nothing. The script's deltaTime is passed for both time
    // arguments, so no frame time is mixed in.
    if (manager != nullptr)
        manager->UpdateBatch(batch, 1, deltaTime, true, true, deltaTime);
}

// The state is named by hash, cast back to unsigned as with parameter ids. Layer and time are
// passed on unchanged.
void Animator_Play(MonoObject* self, int stateNameHash, int layer, float normalizedTime)
{
    AnimatorOf(self).Play(uint32_t(stateNameHash), layer, normalizedTime);
}

// The duration comes before the layer here, unlike in Play, where the layer follows the hash
// directly. Swapping the two would still compile, since int and float convert implicitly.
void Animator_CrossFade(MonoObject* self, int stateNameHash, float transitionDuration, int layer,
                        float normalizedTime)
{
    AnimatorOf(self).CrossFade(uint32_t(stateNameHash), transitionDuration, layer, normalizedTime);
}

MonoBoolean Animator_get_hasRootMotion(MonoObject* self)
{
    Avatar* avatar = AnimatorOf(self).GetAvatar();
    return avatar != nullptr && avatar->HasRootMotionBone();
}

float Animator_get_humanScale(MonoObject* self)
{
    Avatar* avatar = AnimatorOf(self).GetAvatar();
    // Without an avatar the scale is 1, so code that multiplies by it leaves its values unchanged;
    // the foot heights below fall back to 0 for the same case.
    return avatar != nullptr ? avatar->GetHumanScale() : 1.0F;
}

float Animator_get_leftFeetBottomHeight(MonoObject* self)
{
    Avatar* avatar = AnimatorOf(self).GetAvatar();
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0F;
}

float Animator_get_rightFeetBottomHeight(MonoObject* self)
{
    Avatar* avatar = AnimatorOf(self).GetAvatar();
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0F;
}

// The result is written through a pointer supplied by the caller, which must not be null because
// it is dereferenced unchecked. The other INTERNAL_get_ functions work the same way.
void Animator_INTERNAL_get_rootPosition(MonoObject* self, Vector3f* value)
{
    *value = AnimatorOf(self).GetRootPosition();
}

// The vector is read through the pointer during the call, and the pointer itself is not kept here.
void Animator_INTERNAL_set_rootPosition(MonoObject* self, const Vector3f* value)
{
    AnimatorOf(self).SetRootPosition(*value);
}

void Animator_INTERNAL_get_rootRotation(MonoObject* self, Quaternionf* value)
{
    *value = AnimatorOf(self).GetRootRotation();
}

void Animator_INTERNAL_set_rootRotation(MonoObject* self, const Quaternionf* value)
{
    AnimatorOf(self).SetRootRotation(*value);
}

void Animator_INTERNAL_get_bodyPosition(MonoObject* self, Vector3f* value)
{
    *value = AnimatorOf(self).GetBodyPosition();
}

void Animator_INTERNAL_set_bodyPosition(MonoObject* self, const Vector3f* value)
{
    AnimatorOf(self).SetBodyPosition(*value);
}

void Animator_INTERNAL_get_bodyRotation(MonoObject* self, Quaternionf* value)
{
    *value = AnimatorOf(self).GetBodyRotation();
}

void Animator_INTERNAL_set_bodyRotation(MonoObject* self, const Quaternionf* value)
{
    AnimatorOf(self).SetBodyRotation(*value);
}

float Animator_get_gravityWeight(MonoObject* self)
{
    return AnimatorOf(self).GetGravityWeight();
}

MonoBoolean Animator_get_stabilizeFeet(MonoObject* self)
{
    return AnimatorOf(self).GetStabilizeFeet();
}

void Animator_set_stabilizeFeet(MonoObject* self, MonoBoolean on)
{
    AnimatorOf(self).SetStabilizeFeet(on != 0);
}

// A float despite the name: the value passes through as it is and is not reduced to on or off.
float Animator_get_feetPivotActive(MonoObject* self)
{
    return AnimatorOf(self).GetFeetPivotActive();
}

void Animator_set_feetPivotActive(MonoObject* self, float value)
{
    AnimatorOf(self).SetFeetPivotActive(value);
}

MonoBoolean Animator_get_layersAffectMassCenter(MonoObject* self)
{
    return AnimatorOf(self).GetLayersAffectMassCenter();
}

void Animator_set_layersAffectMassCenter(MonoObject* self, MonoBoolean on)
{
    AnimatorOf(self).SetLayersAffectMassCenter(on != 0);
}

float Animator_get_pivotWeight(MonoObject* self)
{
    return AnimatorOf(self).GetPivotWeight();
}

Vector3f Animator_get_pivotPosition(MonoObject* self)
{
    return AnimatorOf(self).GetPivotPosition();
}

MonoBoolean Animator_get_isMatchingTarget(MonoObject* self)
{
    return AnimatorOf(self).IsMatchingTarget();
}

Vector3f Animator_get_targetPosition(MonoObject* self)
{
    return AnimatorOf(self).GetTargetPosition();
}

Quaternionf Animator_get_targetRotation(MonoObject* self)
{
    return AnimatorOf(self).GetTargetRotation();
}

MonoBoolean Animator_get_isInManagerList(MonoObject* self)
{
    const Animator& animator = AnimatorOf(self);
    // An index of -1 means the animator is not in that list, and being in either one is enough.
    // With a normal index of -1 and a physics index of 3 the answer is true.
    return animator.m_NormalListIndex != -1 || animator.m_PhysicsListIndex != -1;
}

MonoObject* Animator_get_avatarRoot(MonoObject* self)
{
    Animator& animator = AnimatorOf(self);
    // GetAvatarRoot returns a reference and so cannot report that there is no root. The game
    // object is tested first, and an animator without one answers null.
    return animator.GetGameObject() != nullptr ? GetScriptingWrapper(&animator.GetAvatarRoot()) : nullptr;
}

Vector3f Animator_GetIKPosition(MonoObject* self, int goal)
{
    return AnimatorOf(self).GetIKPosition(goal);
}

// The goal index is passed on as given; position and rotation have separate weights, set by
// SetIKPositionWeight and SetIKRotationWeight.
void Animator_INTERNAL_CALL_SetIKPosition(MonoObject* self, int goal, const Vector3f* position)
{
    AnimatorOf(self).SetIKPosition(goal, *position);
}

Quaternionf Animator_GetIKRotation(MonoObject* self, int goal)
{
    return AnimatorOf(self).GetIKRotation(goal);
}

void Animator_INTERNAL_CALL_SetIKRotation(MonoObject* self, int goal, const Quaternionf* rotation)
{
    AnimatorOf(self).SetIKRotation(goal, *rotation);
}

float Animator_GetIKPositionWeight(MonoObject* self, int goal)
{
    return AnimatorOf(self).GetIKPositionWeight(goal);
}

void Animator_SetIKPositionWeight(MonoObject* self, int goal, float weight)
{
    AnimatorOf(self).SetIKPositionWeight(goal, weight);
}

float Animator_GetIKRotationWeight(MonoObject* self, int goal)
{
    return AnimatorOf(self).GetIKRotationWeight(goal);
}

void Animator_SetIKRotationWeight(MonoObject* self, int goal, float weight)
{
    AnimatorOf(self).SetIKRotationWeight(goal, weight);
}

void Animator_INTERNAL_CALL_SetLookAtPosition(MonoObject* self, const Vector3f* position)
{
    AnimatorOf(self).SetLookAtPosition(*position);
}

// Five floats in a row: the compiler cannot notice a swapped pair, so the order must stay the same
// in the managed declaration, here and in the native call.
void Animator_SetLookAtWeight(MonoObject* self, float weight, float bodyWeight, float headWeight,
                              float eyesWeight, float clampWeight)
{
    AnimatorOf(self).SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

// The managed MatchTargetWeightMask.
struct ScriptingMatchTargetWeightMask
{
    Vector3f positionWeights;
    float rotationWeight;
};
// MatchTarget reads this struct directly through a pointer from managed code. Three position
// floats and one rotation float make 16 bytes.
static_assert(sizeof(ScriptingMatchTargetWeightMask) == 16, "MatchTargetWeightMask is four floats");

void Animator_INTERNAL_CALL_MatchTarget(MonoObject* self, const Vector3f* position,
                                        const Quaternionf* rotation, int target,
                                        const ScriptingMatchTargetWeightMask* mask, float start, float end)
{
    // Packs the mask into one vector, with the position weights in x, y and z and the rotation
    // weight last. Position weights (1, 0, 1) with a rotation weight of 0.5 give {1, 0, 1, 0.5}.
    const tarvel::math::float4 weights{mask->positionWeights.x, mask->positionWeights.y,
                                       mask->positionWeights.z, mask->rotationWeight};
    AnimatorOf(self).MatchTarget(*position, *rotation, target, weights, start, end);
}

void Animator_InterruptMatchTarget(MonoObject* self, MonoBoolean complete)
{
    AnimatorOf(self).InterruptMatchTarget(complete != 0);
}

void Animator_SetTarget(MonoObject* self, int target, float targetNormalizedTime)
{
    AnimatorOf(self).SetTarget(target, targetNormalizedTime);
}

MonoBoolean Animator_IsBoneTransform(MonoObject* self, MonoObject* transform)
{
    return AnimatorOf(self).IsBoneTransform(ScriptingObjectToObjectOf<Transform>(transform));
}

// The bone is chosen by its integer index, and the resulting transform is returned as its managed
// wrapper.
MonoObject* Animator_GetBoneTransform(MonoObject* self, int humanBone)
{
    return GetScriptingWrapper(AnimatorOf(self).GetBoneTransform(humanBone));
}

void Animator_Rebind(MonoObject* self)
{
    AnimatorOf(self).Rebind();
}

MonoString* Animator_GetStats(MonoObject* self)
{
    return ScriptingStringNewFromEngineString(AnimatorOf(self).GetStats());
}

void Animator_StartRecording(MonoObject* self, int frameCount)
{
    AnimatorOf(self).StartRecording(frameCount);
}

void Animator_StopRecording(MonoObject* self)
{
    AnimatorOf(self).StopRecording();
}

void Animator_StartPlayback(MonoObject* self)
{
    AnimatorOf(self).StartPlayback();
}

void Animator_StopPlayback(MonoObject* self)
{
    AnimatorOf(self).StopPlayback();
}

float Animator_get_playbackTime(MonoObject* self)
{
    return AnimatorOf(self).GetPlaybackTime();
}

void Animator_set_playbackTime(MonoObject* self, float time)
{
    AnimatorOf(self).SetPlaybackTime(time);
}

float Animator_get_recorderStartTime(MonoObject* self)
{
    return AnimatorOf(self).GetRecorderStartTime();
}

float Animator_get_recorderStopTime(MonoObject* self)
{
    return AnimatorOf(self).GetRecorderStopTime();
}

void AnimatorUtility_OptimizeTransformHierarchy(MonoObject* go, MonoArray* exposedTransforms)
{
    Velto::GameObject* native = ScriptingObjectToObjectOf<Velto::GameObject>(go);
    // Checked before the array is read, so a game object that does not resolve ends the call with
    // no strings converted.
    if (native == nullptr)
        return;
    std::vector<core::string> paths;
    // A null array counts as empty, so the hierarchy is still optimized, with no exposed paths.
    const int count = exposedTransforms != nullptr ? int(mono_array_length(exposedTransforms)) : 0;
    for (int i = 0; i < count; ++i)
    {
        MonoString* path = mono_array_get(exposedTransforms, MonoString*, i);
        // A null entry becomes an empty string instead of being skipped, which keeps positions and
        // count: "a", null, "b" is passed on as three paths, the middle one empty.
        paths.push_back(path != nullptr ? ScriptingStringToEngineString(path) : core::string());
    }
    // The vector owns the strings and is destroyed on return, so the callee gets a pointer and a
    // count that hold just for this call.
    OptimizeTransformHierarchy(*native, paths.data(), paths.size());
}

// Does nothing when the game object does not resolve, as in the optimizing counterpart.
void AnimatorUtility_DeoptimizeTransformHierarchy(MonoObject* go)
{
    if (Velto::GameObject* native = ScriptingObjectToObjectOf<Velto::GameObject>(go))
        DeoptimizeTransformHierarchy(*native);
}
} // namespace

// Has to stay in this source file, after the bodies, since their internal linkage hides them from
// other files.
VELTO_DEFINE_ICALL_GROUP(Animator)
