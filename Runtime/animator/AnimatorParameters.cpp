/*
 * Reads and writes controller parameters by the hash of their name. Setters and getters go through
 * FindParameter, which decides whether the access is allowed and yields the parameter's
 * description; the value itself lives in the controller's run memory, in an array per type.
 * Failures are returned as result codes, which AnimatorParameterResultText can turn into a
 * message, and getters then leave a zero or false value behind.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"

using namespace tarvel;

// A null name gets the same id as an empty one, so callers need not test for null.
uint32_t AnimatorParameterId(const char* name)
{
    return name != nullptr ? AnimationCRC32(name, std::strlen(name)) : AnimationCRC32("", 0);
}

core::string AnimatorParameterResultText(int result, const char* name, uint32_t id)
{
    char hash[32];
    // The id is printed as a signed number, so 4294967295 shows as "Hash -1". It is used only when
    // the caller has no name.
    std::snprintf(hash, sizeof(hash), "Hash %d", int32_t(id));
    const char* shown = name != nullptr ? name : hash;
    const char* format = result == kParameterTypeMismatch        ? "Parameter type '%s' does not match."
                         : result == kParameterDoesNotExist      ? "Parameter '%s' does not exist."
                         : result == kParameterControlledByCurve ? "Parameter '%s' is controlled by a curve."
                                                                 : nullptr;
    // Only three results have a text. Success, a replay and an uninitialized controller give an
    // empty string.
    if (format == nullptr)
        return core::string();
    char text[512];
    std::snprintf(text, sizeof(text), format, shown);
    return core::string(text);
}

// The order of the checks decides which result a caller sees: replay, missing controller, unknown
// id, curve, then type. A curve-driven parameter set with the wrong type is therefore reported as
// curve-controlled. Getters skip the replay and curve checks. The parameter is non-null only with
// kParameterOK.
int Animator::FindParameter(uint32_t id, bool setter, uint32_t kindA, uint32_t kindB,
                            const ValueConstant*& parameter)
{
    parameter = nullptr;
    // A replay owns the parameters.
    if (setter &&
        (m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecording && m_Speed < 0.0F)))
        return kParameterReplaying;
    // Callers rely on this check: after kParameterOK they dereference the controller memory
    // without testing it again.
    if (m_Set.m_Memory == nullptr || m_Set.m_Memory->m_ControllerMemory.IsNull() ||
        m_Set.m_Controller == nullptr || m_Set.m_Controller->m_Values.IsNull())
        return kParameterNotInitialized;
    const ValueArrayConstant& values = *m_Set.m_Controller->m_Values;
    const int position = IndexOfValueId(&values, id);
    if (position < 0)
        return kParameterDoesNotExist;
    if (setter && IsParameterControlledByCurve(id) == kParameterControlledByCurve)
        return kParameterControlledByCurve;
    const ValueConstant& entry = values.m_ValueArray[position];
    // Callers that accept one type pass it twice; the bool accessors pass bool and trigger.
    if (entry.m_Type != kindA && entry.m_Type != kindB)
        return kParameterTypeMismatch;
    parameter = &entry;
    return kParameterOK;
}

int Animator::IsParameterControlledByCurve(uint32_t id)
{
    if (m_Set.m_Memory == nullptr || m_Set.m_Memory->m_ControllerMemory.IsNull() ||
        m_Set.m_Controller == nullptr || m_Set.m_Controller->m_Values.IsNull())
        return kParameterNotInitialized;
    const int position = IndexOfValueId(m_Set.m_Controller->m_Values.Get(), id);
    if (position < 0)
        return kParameterDoesNotExist;
    const AnimationSet* set =
        m_Set.m_ClipBindings != nullptr ? m_Set.m_ClipBindings->m_AnimationSet : nullptr;
    // The map is indexed by the parameter's position in the controller's value list, not by its
    // slot in a typed array. An entry of -1 means that no curve drives it; without clip bindings
    // or a map nothing does.
    const bool curve = set != nullptr && set->m_ParameterCurveMap != nullptr &&
                       uint32_t(position) < set->m_ParameterCount && set->m_ParameterCurveMap[position] != -1;
    return curve ? kParameterControlledByCurve : kParameterOK;
}

int Animator::SetFloat(uint32_t id, float value)
{
    const ValueConstant* parameter = nullptr;
    const int result = FindParameter(id, true, kFloatType, kFloatType, parameter);
    if (result != kParameterOK)
        return result;
    ValueArray& values = *m_Set.m_Memory->m_ControllerMemory->m_Values;
    // The index is a slot among the floats alone. One outside the array is skipped, and the result
    // is still kParameterOK.
    if (parameter->m_Index < values.m_FloatCount)
        values.m_FloatValues[parameter->m_Index] = value;
    return kParameterOK;
}

// Moves the parameter one damped step towards the target. The damping state is local, so the
// parameter's own value is all that carries over from call to call. An unreadable parameter starts
// from 0, and the caller learns of the failure from SetFloat.
int Animator::SetFloatDamped(uint32_t id, float target, float dampTime, float deltaTime)
{
    DampedFloat damped;
    damped.m_DampTime = dampTime;
    if (GetFloat(id, damped.m_Value) != kParameterOK)
        damped.m_Value = 0.0F;
    DampFloat(damped, target, deltaTime);
    return SetFloat(id, damped.m_Value);
}

int Animator::GetFloat(uint32_t id, float& value)
{
    // Cleared first so that each early return leaves a defined value.
    value = 0.0F;
    const ValueConstant* parameter = nullptr;
    const int result = FindParameter(id, false, kFloatType, kFloatType, parameter);
    if (result != kParameterOK)
        return result;
    const ValueArray& values = *m_Set.m_Memory->m_ControllerMemory->m_Values;
    if (parameter->m_Index < values.m_FloatCount)
        value = values.m_FloatValues[parameter->m_Index];
    return kParameterOK;
}

int Animator::SetInteger(uint32_t id, int32_t value)
{
    const ValueConstant* parameter = nullptr;
    const int result = FindParameter(id, true, kIntType, kIntType, parameter);
    if (result != kParameterOK)
        return result;
    ValueArray& values = *m_Set.m_Memory->m_ControllerMemory->m_Values;
    if (parameter->m_Index < values.m_IntCount)
        values.m_IntValues[parameter->m_Index] = value;
    return kParameterOK;
}

int Animator::GetInteger(uint32_t id, int32_t& value)
{
    value = 0;
    const ValueConstant* parameter = nullptr;
    const int result = FindParameter(id, false, kIntType, kIntType, parameter);
    if (result != kParameterOK)
        return result;
    const ValueArray& values = *m_Set.m_Memory->m_ControllerMemory->m_Values;
    if (parameter->m_Index < values.m_IntCount)
        value = values.m_IntValues[parameter->m_Index];
    return kParameterOK;
}

int Animator::SetBool(uint32_t id, bool value)
{
    const ValueConstant* parameter = nullptr;
    // Triggers share the bool storage, so setting or clearing one works through the same call.
    const int result = FindParameter(id, true, kBoolType, kTriggerType, parameter);
    if (result != kParameterOK)
        return result;
    ValueArray& values = *m_Set.m_Memory->m_ControllerMemory->m_Values;
    if (parameter->m_Index < values.m_BoolCount)
        values.m_BoolValues[parameter->m_Index] = value;
    return kParameterOK;
}

int Animator::GetBool(uint32_t id, bool& value)
{
    value = false;
    const ValueConstant* parameter = nullptr;
    const int result = FindParameter(id, false, kBoolType, kTriggerType, parameter);
    if (result != kParameterOK)
        return result;
    const ValueArray& values = *m_Set.m_Memory->m_ControllerMemory->m_Values;
    if (parameter->m_Index < values.m_BoolCount)
        value = values.m_BoolValues[parameter->m_Index];
    return kParameterOK;
}
