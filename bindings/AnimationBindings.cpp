// Bodies of VeltoEngine.AnimationCurve's curve operations, AnimationClip, AnimationEvent,
// AnimationState and Animation. Managed layouts come from the runtime: the native pointer fields
// are found by name, never by a fixed offset. Bodies raise before they make any object with a
// destructor, or as their last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <limits>
#include <new>

#include "Runtime/animation/Animation.h"
#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/ClipSampling.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/MainThreadRelease.h"

namespace
{
// Raised when an event's native pointer is null, which covers a script that kept a lent event
// after its callback returned.
const char kEventOutOfScope[] = "Animation Event is out of scope";
const char kEventReadOnly[] =
    "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data";

// The lookup uses the object's runtime class. A null object or an unknown name gives a null field,
// which the helpers below read as null or 0 and skip on writing, so renaming a managed field needs
// the same change here.
MonoClassField* FieldOf(MonoObject* object, const char* name)
{
    return object != nullptr ? mono_class_get_field_from_name(mono_object_get_class(object), name) : nullptr;
}

// Null stands for three cases that callers treat alike: a null object, a field that isn't there
// and a pointer that was cleared.
void* PointerField(MonoObject* object, const char* name = "m_Ptr")
{
    MonoClassField* field = FieldOf(object, name);
    void* pointer = nullptr;
    if (field != nullptr)
        mono_field_get_value(object, field, &pointer);
    return pointer;
}

void SetPointerField(MonoObject* object, void* pointer, const char* name = "m_Ptr")
{
    if (MonoClassField* field = FieldOf(object, name))
        mono_field_set_value(object, field, &pointer);
}

// A missing field reads as 0. For m_Source that is the mark of a lent event, so the fallback is an
// event that can't be written or freed.
int IntField(MonoObject* object, const char* name)
{
    MonoClassField* field = FieldOf(object, name);
    int32_t value = 0;
    if (field != nullptr)
        mono_field_get_value(object, field, &value);
    return value;
}

void SetIntField(MonoObject* object, const char* name, int32_t value)
{
    if (MonoClassField* field = FieldOf(object, name))
        mono_field_set_value(object, field, &value);
}

// ---- AnimationCurve

AnimationCurve& CurveOf(MonoObject* self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(PointerField(self));
    // The raise unwinds into managed code and doesn't return, so the dereference below never sees
    // null.
    if (curve == nullptr)
        RaiseNullReferenceException("GetRef");
    return *curve;
}

// Scripts see 2 for repeat, 4 for ping-pong and 8 for everything else the curve may hold.
int ScriptWrapOf(int internalWrap)
{
    if (internalWrap == AnimationCurve::kInternalRepeat)
        return 2;
    if (internalWrap == AnimationCurve::kInternalPingPong)
        return 4;
    return 8;
}

// Not an exact inverse of ScriptWrapOf: every value other than 2 and 4 becomes clamp, so a script
// that sets 1 reads back 8.
int InternalWrapOf(int scriptWrap)
{
    if (scriptWrap == 2)
        return AnimationCurve::kInternalRepeat;
    if (scriptWrap == 4)
        return AnimationCurve::kInternalPingPong;
    return AnimationCurve::kInternalClamp;
}

// Gives key i one slope for both sides, taken from its neighbours. With fewer than two keys or an
// index outside the curve it changes nothing, so range errors must be raised by the caller.
void SmoothKey(AnimationCurve& curve, int i, float weight)
{
    AnimationCurve::Keyframes& keys = curve.GetKeys();
    const int n = int(keys.size());
    if (n < 2 || i < 0 || i >= n)
        return;
    float slope = 0.0F;
    // An end key has one neighbour and takes the straight slope to it: keys (0, 0) and (2, 6) give
    // 6 / 2 = 3.
    if (i == 0)
        slope = (keys[1].value - keys[0].value) / (keys[1].time - keys[0].time);
    else if (i == n - 1)
        slope = (keys[size_t(i)].value - keys[size_t(i - 1)].value) /
                (keys[size_t(i)].time - keys[size_t(i - 1)].time);
    else
    {
        const Keyframe& a = keys[size_t(i - 1)];
        const Keyframe& b = keys[size_t(i)];
        const Keyframe& c = keys[size_t(i + 1)];
        // Keys no more than 0.00001 apart count as having a flat segment between them, which keeps
        // the division from blowing up.
        const float back =
            std::fabs(b.time - a.time) > 0.00001F ? (b.value - a.value) / (b.time - a.time) : 0.0F;
        const float forward =
            std::fabs(c.time - b.time) > 0.00001F ? (c.value - b.value) / (c.time - b.time) : 0.0F;
        // Weight 0 averages the two segments, 1 uses only the one before the key and -1 only the
        // one after. With back 2, forward 4 and weight 0.5 the slope is 0.25 × 4 + 0.75 × 2 = 2.5.
        slope = (1.0F - weight) * 0.5F * forward + (1.0F + weight) * 0.5F * back;
    }
    keys[size_t(i)].inSlope = slope;
    keys[size_t(i)].outSlope = slope;
    // The keys were edited in place through the reference, so the curve can't notice; without this
    // call Evaluate could answer from values cached with the old slopes.
    curve.InvalidateCache();
}

float AnimationCurve_Evaluate(MonoObject* self, float time)
{
    AnimationCurve& curve = CurveOf(self);
    // Curves with no key or one key are answered here, so this binding calls the engine's Evaluate
    // only with two or more keys: an empty curve gives 0, a single key its own value at any time.
    if (curve.GetKeyCount() == 0)
        return 0.0F;
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    return curve.Evaluate(time);
}

int AnimationCurve_AddKey(MonoObject* self, float time, float value)
{
    AnimationCurve& curve = CurveOf(self);
    const int index = curve.AddKey(Keyframe(time, value));
    // A negative index means the curve refused the key; nothing was added, so no neighbour is
    // smoothed.
    if (index < 0)
        return -1;
    // The new key changes the segments of the keys beside it, so those are smoothed too, replacing
    // slopes a script may have set by hand. A key that lands at index 1 of three causes keys 0, 1
    // and 2 to be recomputed.
    if (index > 0)
        SmoothKey(curve, index - 1, 0.0F);
    SmoothKey(curve, index, 0.0F);
    if (index + 1 < curve.GetKeyCount())
        SmoothKey(curve, index + 1, 0.0F);
    return index;
}

// Takes the key with the slopes the script gave it: unlike the time-and-value form, no key is
// smoothed.
int AnimationCurve_INTERNAL_CALL_AddKey_Internal(MonoObject* self, Keyframe* key)
{
    return CurveOf(self).AddKey(*key);
}

// The moved key keeps its old time when the new one would sit on (or next to) another key.
int AnimationCurve_INTERNAL_CALL_MoveKey(MonoObject* self, int index, Keyframe* key)
{
    AnimationCurve& curve = CurveOf(self);
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("MoveKey");
    const float oldTime = curve.GetKey(index).time;
    // The range is half-open, so this takes out one key. It has to go before the search, or a key
    // moved by a tiny step would collide with itself.
    curve.RemoveKeys(index, index + 1);
    Keyframe moved = *key;
    const AnimationCurve::Keyframes& keys = curve.GetKeys();
    if (!keys.empty())
    {
        // Keys are sorted by time, so the search stops at the first key at or after the new time;
        // that key and the one before it are the nearest.
        size_t at = 0;
        while (at < keys.size() && keys[at].time < moved.time)
            ++at;
        const bool nearNext = at < keys.size() && std::fabs(keys[at].time - moved.time) <= 0.00001F;
        const bool nearPrevious = at > 0 && std::fabs(keys[at - 1].time - moved.time) <= 0.00001F;
        const bool nearLast = std::fabs(keys.back().time - moved.time) <= 0.00001F;
        // Only the time falls back; the new value and slopes stay. With keys at 0, 1 and 2, moving
        // key 0 to time 1 leaves it at 0, while moving it to 1.5 puts it between the others and
        // returns index 1.
        if (nearNext || nearPrevious || nearLast)
            moved.time = oldTime;
    }
    return curve.AddKey(moved);
}

void AnimationCurve_RemoveKey(MonoObject* self, int index)
{
    AnimationCurve& curve = CurveOf(self);
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("RemoveKey");
    curve.RemoveKeys(index, index + 1);
}

// The key is returned by value, so a script that changes it has to hand it back through MoveKey.
Keyframe AnimationCurve_GetKey_Internal(MonoObject* self, int index)
{
    AnimationCurve& curve = CurveOf(self);
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("GetKey");
    return curve.GetKey(index);
}

void AnimationCurve_SmoothTangents(MonoObject* self, int index, float weight)
{
    AnimationCurve& curve = CurveOf(self);
    // SmoothKey ignores a bad index, so the range error comes from here. The weight isn't clamped:
    // 3 would give the segment after the key a share of -1.
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("SmoothTangents");
    SmoothKey(curve, index, weight);
}

int AnimationCurve_get_preWrapMode(MonoObject* self)
{
    return ScriptWrapOf(CurveOf(self).GetInternalPreInfinity());
}

void AnimationCurve_set_preWrapMode(MonoObject* self, int mode)
{
    CurveOf(self).SetInternalPreInfinity(InternalWrapOf(mode));
}

int AnimationCurve_get_postWrapMode(MonoObject* self)
{
    return ScriptWrapOf(CurveOf(self).GetInternalPostInfinity());
}

void AnimationCurve_set_postWrapMode(MonoObject* self, int mode)
{
    CurveOf(self).SetInternalPostInfinity(InternalWrapOf(mode));
}

// ---- AnimationClip

AnimationClip& ClipOf(MonoObject* self)
{
    return *ToNativeOrThrow<AnimationClip>(self);
}

void AnimationClip_Internal_CreateAnimationClip(MonoObject* self)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
    if (clip == nullptr)
        return;
    // The clip is reset first, then gets its wrapper, and OnLoaded comes last, so it runs on a
    // clip that is already bound to its script object.
    clip->Reset();
    BindScriptingWrapper(self, clip);
    clip->OnLoaded(4);
}

float AnimationClip_get_length(MonoObject* self)
{
    return ClipOf(self).GetLength();
}

float AnimationClip_get_startTime(MonoObject* self)
{
    return ClipOf(self).GetRange().first;
}

float AnimationClip_get_stopTime(MonoObject* self)
{
    return ClipOf(self).GetRange().second;
}

float AnimationClip_get_frameRate(MonoObject* self)
{
    return ClipOf(self).GetSampleRate();
}

void AnimationClip_set_frameRate(MonoObject* self, float rate)
{
    ClipOf(self).SetSampleRate(rate);
}

int AnimationClip_get_wrapMode(MonoObject* self)
{
    return ClipOf(self).GetWrapMode();
}

void AnimationClip_set_wrapMode(MonoObject* self, int mode)
{
    ClipOf(self).SetWrapMode(mode);
}

void AnimationClip_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
{
    *bounds = ClipOf(self).GetBounds();
}

void AnimationClip_INTERNAL_set_localBounds(MonoObject* self, AABB* bounds)
{
    ClipOf(self).SetBounds(*bounds);
}

void AnimationClip_SetCurve(MonoObject* self, MonoString* path, MonoObject* type, MonoString* property,
                            MonoObject* curve)
{
    AnimationClip& clip = ClipOf(self);
    // This check and ClipOf come before the strings are built: a raise leaves the frame without
    // running C++ destructors, so a converted string alive at that point would leak.
    if (type == nullptr)
        RaiseNullReferenceException("(null)");
    MonoClass* klass = ClassOfSystemType(type);
    int classID = klass != nullptr ? ScriptingClassToNativeClassID(klass) : -1;
    // Only components animate: anything else is refused by the clip with its message.
    if (classID != -1 && !Object::IsDerivedFromClassID(classID, kClassIDComponent))
        classID = -1;
    // A behaviour's fields animate through its script, which must be one the scripts know.
    int scriptID = 0;
    if (classID == kClassIDMonoBehaviour)
    {
        MonoScript* script = FindScriptForClass(klass);
        // The script ID stays 0 for other components. Without a known script the call logs and
        // leaves the clip unchanged.
        if (script == nullptr)
        {
            VELTO_LOG_ERROR("The script class couldn't be found");
            return;
        }
        scriptID = script->GetInstanceID();
    }
    // A null curve is allowed and goes on as a null pointer, and so does a curve whose native
    // pointer was cleared.
    AnimationCurve* native = curve != nullptr ? static_cast<AnimationCurve*>(PointerField(curve)) : nullptr;
    clip.SetCurve(ScriptingStringToEngineString(path), classID, scriptID,
                  ScriptingStringToEngineString(property), native);
}

void AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    ClipOf(self).EnsureQuaternionContinuity();
}

void AnimationClip_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    ClipOf(self).ClearCurves();
}

void AnimationClip_AddEvent(MonoObject* self, MonoObject* event)
{
    AnimationClip& clip = ClipOf(self);
    AnimationEvent* record = event != nullptr ? static_cast<AnimationEvent*>(PointerField(event)) : nullptr;
    if (record == nullptr)
        RaiseNullReferenceException(kEventOutOfScope);
    clip.AddEvent(*record);
}

// ---- AnimationEvent

void DeleteEvent(void* record)
{
    // The cast restores the type so that the destructor runs and frees the record's strings;
    // deleting through void* would not.
    delete static_cast<AnimationEvent*>(record);
}

// Reading works for both kinds of event, made by a script or lent, as long as the pointer is set.
AnimationEvent& EventOf(MonoObject* self)
{
    AnimationEvent* record = static_cast<AnimationEvent*>(PointerField(self));
    if (record == nullptr)
        RaiseNullReferenceException(kEventOutOfScope);
    return *record;
}

// Writes go only to records the script owns, never to a lent one while its callback runs.
AnimationEvent& WritableEventOf(MonoObject* self)
{
    AnimationEvent& record = EventOf(self);
    if (IntField(self, "m_Source") == 0 && record.stateSender != nullptr)
        RaiseVeltoException(kEventReadOnly);
    if (IntField(self, "m_Source") == 0)
        RaiseVeltoException(kEventReadOnly);
    return record;
}

// The two fields belong together: m_Source 1 marks the record as the script's own, which the
// setters and AnimationEvent_Destroy both check.
void AnimationEvent_Create(MonoObject* self)
{
    SetPointerField(self, new AnimationEvent());
    SetIntField(self, "m_Source", 1);
}

void AnimationEvent_Destroy(MonoObject* self)
{
    // Only a record the script made is freed here: a lent one belongs to its clip.
    void* record = PointerField(self);
    if (record == nullptr || IntField(self, "m_Source") != 1)
        return;
    // Cleared before the record is handed over, so a second call finds null and can't free it
    // twice.
    SetPointerField(self, nullptr);
    ReleaseOnMainThread(&DeleteEvent, record);
}

MonoString* AnimationEvent_get_data(MonoObject* self)
{
    return ScriptingStringNewFromEngineString(EventOf(self).data);
}

void AnimationEvent_set_data(MonoObject* self, MonoString* value)
{
    // The write check comes first because it may raise; the converted string is made only after it
    // has passed. The functionName setter keeps the same order.
    AnimationEvent& record = WritableEventOf(self);
    record.data = ScriptingStringToEngineString(value);
}

// data and stringParameter are two names for one field, so writing either changes both.
MonoString* AnimationEvent_get_stringParameter(MonoObject* self)
{
    return AnimationEvent_get_data(self);
}

void AnimationEvent_set_stringParameter(MonoObject* self, MonoString* value)
{
    AnimationEvent_set_data(self, value);
}

float AnimationEvent_get_floatParameter(MonoObject* self)
{
    return EventOf(self).floatParameter;
}

void AnimationEvent_set_floatParameter(MonoObject* self, float value)
{
    WritableEventOf(self).floatParameter = value;
}

int AnimationEvent_get_intParameter(MonoObject* self)
{
    return EventOf(self).intParameter;
}

void AnimationEvent_set_intParameter(MonoObject* self, int value)
{
    WritableEventOf(self).intParameter = value;
}

MonoObject* AnimationEvent_get_objectReferenceParameter(MonoObject* self)
{
    return GetScriptingWrapperForReference(EventOf(self).objectReferenceParameter.GetInstanceID());
}

void AnimationEvent_set_objectReferenceParameter(MonoObject* self, MonoObject* value)
{
    Object* object = value != nullptr ? ScriptingObjectToObject(value) : nullptr;
    // 0 is stored for null and for a script object with no native object behind it.
    WritableEventOf(self).objectReferenceParameter.SetInstanceID(object != nullptr ? object->GetInstanceID()
                                                                                   : 0);
}

MonoString* AnimationEvent_get_functionName(MonoObject* self)
{
    return ScriptingStringNewFromEngineString(EventOf(self).functionName);
}

void AnimationEvent_set_functionName(MonoObject* self, MonoString* value)
{
    AnimationEvent& record = WritableEventOf(self);
    record.functionName = ScriptingStringToEngineString(value);
}

float AnimationEvent_get_time(MonoObject* self)
{
    return EventOf(self).time;
}

void AnimationEvent_set_time(MonoObject* self, float value)
{
    WritableEventOf(self).time = value;
}

int AnimationEvent_get_messageOptions(MonoObject* self)
{
    return EventOf(self).messageOptions;
}

void AnimationEvent_set_messageOptions(MonoObject* self, int value)
{
    WritableEventOf(self).messageOptions = value;
}

// Declared early because the event getter needs it; the body is with the AnimationState bindings
// below.
MonoObject* StateWrapper(AnimationState* state);

MonoObject* AnimationEvent_get_animationState(MonoObject* self)
{
    return StateWrapper(EventOf(self).stateSender);
}

// The script object a handler receives: it points at the clip's own record until the call returns.
MonoObject* LendEvent(AnimationEvent& event)
{
    MonoClass* klass = GetScriptingEngineClass("AnimationEvent");
    MonoDomain* domain = mono_domain_get();
    if (klass == nullptr || domain == nullptr)
        return nullptr;
    MonoObject* lent = mono_object_new(domain, klass);
    if (lent == nullptr)
        return nullptr;
    // No copy is made: the handler reads the clip's record itself, which must stay alive until
    // ReturnEvent.
    SetPointerField(lent, &event);
    // 0 makes the setters raise and AnimationEvent_Destroy leave the record alone.
    SetIntField(lent, "m_Source", 0);
    return lent;
}

// A handler may have stored the event. With the pointer cleared, a later read raises the
// out-of-scope error instead of reaching a record that may be gone.
void ReturnEvent(MonoObject* lent)
{
    SetPointerField(lent, nullptr);
}

// ---- AnimationState

void ReleaseStateWrapper(AnimationState& state)
{
    const uint32_t handle = state.GetScriptHandle();
    if (handle == 0)
        return;
    // A script may still hold the wrapper after the state dies; with its pointer cleared, StateOf
    // raises instead of using freed memory. The target has to be read before the handle is freed.
    if (MonoObject* wrapper = mono_gchandle_get_target(handle))
        SetPointerField(wrapper, nullptr);
    mono_gchandle_free(handle);
    state.SetScriptHandle(0);
}

MonoObject* StateWrapper(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    // One wrapper per state, so two script reads of the same state give the same object.
    if (state->GetScriptHandle() != 0)
        if (MonoObject* existing = mono_gchandle_get_target(state->GetScriptHandle()))
            return existing;
    MonoClass* klass = GetScriptingEngineClass("AnimationState");
    MonoDomain* domain = mono_domain_get();
    if (klass == nullptr || domain == nullptr)
        return nullptr;
    MonoObject* wrapper = mono_object_new(domain, klass);
    if (wrapper == nullptr)
        return nullptr;
    SetPointerField(wrapper, state);
    // Installed before the state gets its handle, since only a state with a handle needs the
    // release; later calls set the same function again.
    AnimationState::SetScriptWrapperRelease(&ReleaseStateWrapper);
    // A strong, unpinned handle: the wrapper lives until ReleaseStateWrapper even if no script
    // refers to it, and the collector may still move it, which is why the handle is kept and not
    // the address.
    state->SetScriptHandle(mono_gchandle_new(wrapper, 0));
    return wrapper;
}

// The pointer is null once the state has released its wrapper, so a stale wrapper raises here.
AnimationState& StateOf(MonoObject* self)
{
    AnimationState* state = self != nullptr ? static_cast<AnimationState*>(PointerField(self)) : nullptr;
    if (state == nullptr)
        RaiseNullReferenceException("GetRef");
    return *state;
}

MonoBoolean AnimationState_get_enabled(MonoObject* self)
{
    return StateOf(self).GetEnabled() ? 1 : 0;
}

// MonoBoolean is a byte: any non-zero value counts as true, and the getters answer with exactly 1
// or 0.
void AnimationState_set_enabled(MonoObject* self, MonoBoolean value)
{
    StateOf(self).SetEnabled(value != 0);
}

float AnimationState_get_weight(MonoObject* self)
{
    return StateOf(self).GetWeight();
}

void AnimationState_set_weight(MonoObject* self, float value)
{
    StateOf(self).SetWeight(value);
}

int AnimationState_get_wrapMode(MonoObject* self)
{
    return StateOf(self).GetWrapMode();
}

void AnimationState_set_wrapMode(MonoObject* self, int value)
{
    StateOf(self).SetWrapMode(value);
}

float AnimationState_get_time(MonoObject* self)
{
    return StateOf(self).GetTime();
}

void AnimationState_set_time(MonoObject* self, float value)
{
    StateOf(self).SetTime(value);
}

float AnimationState_get_normalizedTime(MonoObject* self)
{
    return StateOf(self).GetNormalizedTime();
}

void AnimationState_set_normalizedTime(MonoObject* self, float value)
{
    StateOf(self).SetNormalizedTime(value);
}

float AnimationState_get_speed(MonoObject* self)
{
    return StateOf(self).GetSpeed();
}

void AnimationState_set_speed(MonoObject* self, float value)
{
    StateOf(self).SetSpeed(value);
}

float AnimationState_get_normalizedSpeed(MonoObject* self)
{
    return StateOf(self).GetNormalizedSpeed();
}

void AnimationState_set_normalizedSpeed(MonoObject* self, float value)
{
    StateOf(self).SetNormalizedSpeed(value);
}

float AnimationState_get_length(MonoObject* self)
{
    return StateOf(self).GetLength();
}

int AnimationState_get_layer(MonoObject* self)
{
    return StateOf(self).GetLayer();
}

void AnimationState_set_layer(MonoObject* self, int value)
{
    StateOf(self).SetLayer(value);
}

MonoObject* AnimationState_get_clip(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(StateOf(self).GetClip());
}

MonoString* AnimationState_get_name(MonoObject* self)
{
    return ScriptingStringNewFromEngineString(StateOf(self).GetName());
}

void AnimationState_set_name(MonoObject* self, MonoString* value)
{
    AnimationState& state = StateOf(self);
    state.SetName(ScriptingStringToEngineString(value));
}

int AnimationState_get_blendMode(MonoObject* self)
{
    return StateOf(self).GetBlendMode();
}

void AnimationState_set_blendMode(MonoObject* self, int value)
{
    StateOf(self).SetBlendMode(value);
}

void AnimationState_AddMixingTransform(MonoObject* self, MonoObject* transform, MonoBoolean recursive)
{
    AnimationState& state = StateOf(self);
    state.AddMixingTransform(ScriptingObjectToObjectOf<Transform>(transform), recursive != 0);
}

void AnimationState_RemoveMixingTransform(MonoObject* self, MonoObject* transform)
{
    AnimationState& state = StateOf(self);
    state.RemoveMixingTransform(ScriptingObjectToObjectOf<Transform>(transform));
}

// ---- Animation

Animation& AnimationOf(MonoObject* self)
{
    return *ToNativeOrThrow<Animation>(self);
}

MonoObject* Animation_get_clip(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(AnimationOf(self).GetClip());
}

void Animation_set_clip(MonoObject* self, MonoObject* clip)
{
    AnimationOf(self).SetDefaultClip(ScriptingObjectToObjectOf<AnimationClip>(clip));
}

MonoBoolean Animation_get_playAutomatically(MonoObject* self)
{
    return AnimationOf(self).GetPlayAutomatically() ? 1 : 0;
}

void Animation_set_playAutomatically(MonoObject* self, MonoBoolean value)
{
    AnimationOf(self).SetPlayAutomatically(value != 0);
}

int Animation_get_wrapMode(MonoObject* self)
{
    return AnimationOf(self).GetWrapMode();
}

void Animation_set_wrapMode(MonoObject* self, int value)
{
    AnimationOf(self).SetWrapMode(value);
}

MonoBoolean Animation_get_animatePhysics(MonoObject* self)
{
    return AnimationOf(self).GetAnimatePhysics() ? 1 : 0;
}

void Animation_set_animatePhysics(MonoObject* self, MonoBoolean value)
{
    AnimationOf(self).SetAnimatePhysics(value != 0);
}

// This flag is a view of the culling type, true only for type 1.
MonoBoolean Animation_get_animateOnlyIfVisible(MonoObject* self)
{
    return AnimationOf(self).GetCullingType() == 1 ? 1 : 0;
}

// Writing false stores 0, so a culling type of 2, which reads as false here, is lost when a script
// writes that false back.
void Animation_set_animateOnlyIfVisible(MonoObject* self, MonoBoolean value)
{
    AnimationOf(self).SetCullingType(value != 0 ? 1 : 0);
}

int Animation_get_cullingType(MonoObject* self)
{
    return AnimationOf(self).GetCullingType();
}

void Animation_set_cullingType(MonoObject* self, int value)
{
    AnimationOf(self).SetCullingType(value);
}

MonoBoolean Animation_get_isPlaying(MonoObject* self)
{
    return AnimationOf(self).IsPlaying() ? 1 : 0;
}

// The component has no bounds of its own: always an empty box at the origin.
void Animation_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
{
    // Called only for its check: a wrapper without a native component raises instead of getting an
    // answer.
    AnimationOf(self);
    *bounds = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
}

// The value is ignored, so a script that sets bounds still reads back the empty box.
void Animation_INTERNAL_set_localBounds(MonoObject* self, AABB*)
{
    AnimationOf(self);
}

void Animation_INTERNAL_CALL_Stop(MonoObject* self)
{
    AnimationOf(self).Stop();
}

void Animation_Internal_StopByName(MonoObject* self, MonoString* name)
{
    // AnimationOf may raise, so it gets its own statement: in a single expression, rules before
    // C++17 allow the name to be converted first, and the raise would then leak it. The other
    // calls that take a name do the same.
    Animation& animation = AnimationOf(self);
    animation.StopByName(ScriptingStringToEngineString(name));
}

void Animation_Internal_RewindByName(MonoObject* self, MonoString* name)
{
    Animation& animation = AnimationOf(self);
    animation.RewindByName(ScriptingStringToEngineString(name));
}

void Animation_INTERNAL_CALL_Rewind(MonoObject* self)
{
    AnimationOf(self).Rewind();
}

void Animation_INTERNAL_CALL_Sample(MonoObject* self)
{
    AnimationOf(self).SampleIfNeeded();
}

MonoBoolean Animation_IsPlaying(MonoObject* self, MonoString* name)
{
    Animation& animation = AnimationOf(self);
    return animation.IsPlaying(ScriptingStringToEngineString(name)) ? 1 : 0;
}

MonoBoolean Animation_Play(MonoObject* self, MonoString* name, int mode)
{
    Animation& animation = AnimationOf(self);
    return animation.Play(ScriptingStringToEngineString(name), mode) ? 1 : 0;
}

void Animation_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
{
    Animation& animation = AnimationOf(self);
    animation.CrossFade(ScriptingStringToEngineString(name), fadeLength, mode);
}

void Animation_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
{
    Animation& animation = AnimationOf(self);
    animation.Blend(ScriptingStringToEngineString(name), targetWeight, fadeLength);
}

MonoObject* Animation_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queue,
                                      int mode)
{
    Animation& animation = AnimationOf(self);
    return StateWrapper(animation.QueueByName(ScriptingStringToEngineString(name), fadeLength, queue, mode));
}

// The same queue call as CrossFadeQueued with a fade length of 0.
MonoObject* Animation_PlayQueued(MonoObject* self, MonoString* name, int queue, int mode)
{
    Animation& animation = AnimationOf(self);
    return StateWrapper(animation.QueueByName(ScriptingStringToEngineString(name), 0.0F, queue, mode));
}

void Animation_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame, int lastFrame,
                       MonoBoolean addLoopFrame)
{
    Animation& animation = AnimationOf(self);
    AnimationClip* native = ScriptingObjectToObjectOf<AnimationClip>(clip);
    // A null clip raises here, whereas the clip setter passes it on to SetDefaultClip. The check
    // sits before the new name is converted.
    if (native == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    animation.AddClip(native, ScriptingStringToEngineString(newName), firstFrame, lastFrame,
                      addLoopFrame != 0);
}

void Animation_RemoveClip(MonoObject* self, MonoObject* clip)
{
    AnimationOf(self).RemoveClip(ScriptingObjectToObjectOf<AnimationClip>(clip));
}

void Animation_RemoveClip2(MonoObject* self, MonoString* name)
{
    Animation& animation = AnimationOf(self);
    animation.RemoveClip(ScriptingStringToEngineString(name));
}

int Animation_GetClipCount(MonoObject* self)
{
    return AnimationOf(self).GetClipCount();
}

MonoBoolean Animation_PlayDefaultAnimation(MonoObject* self, int mode)
{
    return AnimationOf(self).PlayDefaultAnimation(mode) ? 1 : 0;
}

void Animation_INTERNAL_CALL_SyncLayer(MonoObject* self, int layer)
{
    AnimationOf(self).SyncLayer(layer);
}

MonoObject* Animation_GetState(MonoObject* self, MonoString* name)
{
    Animation& animation = AnimationOf(self);
    return StateWrapper(animation.GetState(ScriptingStringToEngineString(name)));
}

MonoObject* Animation_GetStateAtIndex(MonoObject* self, int index)
{
    Animation& animation = AnimationOf(self);
    // Valid indices are 0 to count - 1; with three states, 3 raises.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseVeltoException("Animation State out of bounds!");
    return StateWrapper(animation.GetStateAtIndex(index));
}

int Animation_GetStateCount(MonoObject* self)
{
    return AnimationOf(self).GetStateCount();
}

// ---- GameObject

void GameObject_SampleAnimation(MonoObject* self, MonoObject* clip, float time)
{
    Velto::GameObject& gameObject = *ToNativeOrThrow<Velto::GameObject>(self);
    // The clip is sampled straight onto the game object, without an Animation component or state
    // being looked up here; both wrappers are resolved before sampling starts.
    SampleClipOnGameObject(gameObject, *ToNativeOrThrow<AnimationClip>(clip), time);
}

// Handlers that take an AnimationEvent get the lent wrapper from the first dispatch on.
const bool s_LendingInstalled = []
{
    // The two functions work as a pair: an event given out by LendEvent has to be taken back with
    // ReturnEvent. The lambda runs as the static is initialised and exists only to make this call.
    SetAnimationEventLending(&LendEvent, &ReturnEvent);
    return true;
}();
} // namespace

VELTO_DEFINE_ICALL_GROUP(Animation)
