// Bodies of VeltoEngine.AnimationCurve, Gradient, RectOffset and GUIStyle: each managed object
// owns one native value behind its first field, made by Init and freed by Cleanup. Cleanup runs in
// the managed finalizers, on the runtime's finalizer thread: there the value is only queued, and
// the main thread frees it at its next drain (once a frame while such values exist).
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "bindings/BindingRegistration.h"
#include "bindings/ScriptValueBindings.h"

namespace
{
// The first field of every one of these classes is the native pointer.
struct ValueHandle
{
    // Managed objects start with this runtime header, so native lines up with the first declared
    // field. A field added before it in the managed class would make the casts below read the
    // wrong memory.
    MonoObject header;
    void* native;
};

// The cast is unchecked: T must be the type stored by that class's Init. A null self and an empty
// field both give nullptr, so callers need one check.
template <class T> T* NativeOf(MonoObject* self)
{
    return self != nullptr ? static_cast<T*>(reinterpret_cast<ValueHandle*>(self)->native) : nullptr;
}

// The field holds a native address and not a managed reference, so no write barrier is needed.
void SetNative(MonoObject* self, void* native)
{
    if (self != nullptr)
        reinterpret_cast<ValueHandle*>(self)->native = native;
}

typedef void ReleaseFunction(void* native);

// One queue holds all kinds, and a void* has lost its type, so each entry carries its own deleter.
struct PendingRelease
{
    ReleaseFunction* release;
    void* native;
};

// count mirrors values.size(). It is stored under the mutex but read without it, so a drain with
// nothing to do takes no lock.
struct ReleaseQueue
{
    std::mutex mutex;
    std::vector<PendingRelease> values;
    std::atomic<int> count{0};
};

ReleaseQueue& GetReleaseQueue()
{
    // Allocated once and never deleted, so a finalizer that runs during process exit still finds a
    // usable mutex. A plain static object might already be destroyed.
    static ReleaseQueue* s_Queue = new ReleaseQueue();
    return *s_Queue;
}

// Made by Init and not yet freed. Init also runs on a loading thread (a scene's script fields),
// which only counts its value: the main thread starts the drain at its next Init.
std::atomic<int> s_LiveValues{0};
// Keeps at most one drain pending, however many values are made in a frame.
bool s_DrainQueued = false; // main thread

void ScheduleDrain();

// Renews itself while values are live. The flag is cleared first because ScheduleDrain returns at
// once while it is set. At 0 live values the chain ends, and the next Init on the main thread
// starts it again.
void DrainCall(Object*, void*)
{
    s_DrainQueued = false;
    ReleaseQueuedScriptValues();
    if (s_LiveValues > 0)
        ScheduleDrain();
}

// Clears the flag when the delayed call is cleaned up; left set, it would block later scheduling.
void DrainCleanup(void*)
{
    s_DrainQueued = false;
}

void ScheduleDrain()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Without both managers there is nothing to hang the call on. Queued values then wait for a
    // later Init on the main thread or a direct ReleaseQueuedScriptValues.
    if (s_DrainQueued || manager == nullptr || GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
        return;
    s_DrainQueued = true;
    ScheduleDelayedCall(&DrainCall, PPtr<Object>(manager), 0.0F, nullptr, 0.0F, &DrainCleanup,
                        kRunDynamicFrameRate | kWaitForNextFrame);
}

// The records Init made, by address: only these are ever freed, and only these are accepted where
// a body takes a record's address from script (reflection reaches every internal call).
struct OwnedRecords
{
    std::mutex mutex;
    // The kind is kept with the address so that a record presented as the wrong kind is refused.
    std::map<const void*, ScriptRecordKind> records;
};

OwnedRecords& GetOwnedRecords()
{
    static OwnedRecords* s_Records = new OwnedRecords();
    return *s_Records;
}

void AddOwnedRecord(const void* native, ScriptRecordKind kind)
{
    OwnedRecords& owned = GetOwnedRecords();
    std::lock_guard<std::mutex> lock(owned.mutex);
    // Assignment, not insert: if the address is already listed, the new kind replaces the old one.
    owned.records[native] = kind;
}

// True when the record was owned with that kind; it is no longer afterwards.
bool TakeOwnedRecord(const void* native, ScriptRecordKind kind)
{
    OwnedRecords& owned = GetOwnedRecords();
    std::lock_guard<std::mutex> lock(owned.mutex);
    // The lookup and the erase share one lock, so of two threads releasing the same record only
    // one gets true.
    auto found = owned.records.find(native);
    if (found == owned.records.end() || found->second != kind)
        return false;
    owned.records.erase(found);
    return true;
}

// Init's side: the value counts as live and the drain runs while any is. Any thread.
void MadeNative(MonoObject* self, void* native, ScriptRecordKind kind)
{
    // Registered before the field is set, so a pointer that can be read from the object is already
    // known as owned.
    AddOwnedRecord(native, kind);
    SetNative(self, native);
    ++s_LiveValues;
    // s_DrainQueued is a plain bool for the main thread alone, so other threads must stop here.
    if (!CurrentThreadIsMainThread())
        return;
    // Frees what finalizers have queued so far, so a script that makes many values in one frame
    // does not have to wait for the next drain.
    ReleaseQueuedScriptValues();
    ScheduleDrain();
}

// Cleanup's side: the field is taken atomically so that the value is freed once; off the main
// thread it is only queued. A record this object did not make (one inside a style, one handed
// over by address) is only dropped.
void ReleaseOwned(void* native, ScriptRecordKind kind, ReleaseFunction* release);

void ReleaseNative(MonoObject* self, ScriptRecordKind kind, ReleaseFunction* release)
{
    if (self == nullptr)
        return;
    // The exchange leaves null behind. An explicit Cleanup gets the pointer; a finalizer that
    // follows gets null, and ReleaseOwned then does nothing.
    void* native =
        __atomic_exchange_n(&reinterpret_cast<ValueHandle*>(self)->native, nullptr, __ATOMIC_ACQ_REL);
    ReleaseOwned(native, kind, release);
}

void ReleaseOwned(void* native, ScriptRecordKind kind, ReleaseFunction* release)
{
    // The entry is removed before the memory is freed. Once freed, the address may be reused and
    // registered by a new Init, and a later erase would remove that new entry.
    if (native == nullptr || !TakeOwnedRecord(native, kind))
        return;
    if (CurrentThreadIsMainThread())
    {
        release(native);
        --s_LiveValues;
        return;
    }
    // The value still counts in s_LiveValues while it is queued, which keeps the drain
    // rescheduling itself until the value is freed.
    ReleaseQueue& queue = GetReleaseQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.values.push_back(PendingRelease{release, native});
    queue.count.store(int(queue.values.size()));
}

// Gives the typed deleter the ReleaseFunction signature. The cast relies on the record kind having
// been matched first.
void ReleaseCurve(void* native)
{
    DeleteNativeScriptCurve(static_cast<AnimationCurve*>(native));
}
void ReleaseGradient(void* native)
{
    DeleteNativeScriptGradient(static_cast<GradientNEW*>(native));
}
void ReleaseRectOffset(void* native)
{
    DeleteNativeScriptRectOffset(static_cast<RectOffset*>(native));
}
void ReleaseStyle(void* native)
{
    DeleteNativeScriptGUIStyle(static_cast<GUIStyle*>(native));
}

// A null array leaves the curve as NewNativeScriptCurve made it. The keys are assigned before
// MadeNative, so the object never points at a half-filled curve.
void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = NewNativeScriptCurve();
    if (keys != nullptr)
    {
        const uintptr_t count = mono_array_length(keys);
        const Keyframe* first =
            reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0));
        curve->Assign(first, first + count);
    }
    MadeNative(self, curve, kScriptRecordCurve);
}

void AnimationCurve_Cleanup(MonoObject* self)
{
    ReleaseNative(self, kScriptRecordCurve, &ReleaseCurve);
}

// A missing native curve gives an empty array, not an exception, unlike the gradient getters.
MonoArray* AnimationCurve_get_keys(MonoObject* self)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    const int count = curve != nullptr ? curve->GetKeyCount() : 0;
    MonoArray* keys =
        mono_array_new(mono_domain_get(), GetCommonScriptingHandles().keyframe, uintptr_t(count));
    // A raw copy, which relies on the managed and native Keyframe having the same size and layout.
    // The count check also keeps curve from being used when it is null.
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
    // A null or empty array becomes a null range of length 0, which Assign takes as no keys.
    const Keyframe* first =
        count != 0 ? reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0))
                   : nullptr;
    curve->Assign(first, first + count);
    // Must follow Assign, or cached data from the old keys could still be used. Init has no need
    // of it, as its curve is new.
    curve->InvalidateCache();
}

int AnimationCurve_get_length(MonoObject* self)
{
    AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    return curve != nullptr ? curve->GetKeyCount() : 0;
}

void Gradient_Init(MonoObject* self)
{
    MadeNative(self, NewNativeScriptGradient(), kScriptRecordGradient);
}

void Gradient_Cleanup(MonoObject* self)
{
    ReleaseNative(self, kScriptRecordGradient, &ReleaseGradient);
}

// Every gradient call but Init and Cleanup needs the native gradient.
GradientNEW& GradientOrThrow(MonoObject* self)
{
    GradientNEW* gradient = NativeOf<GradientNEW>(self);
    // The raise must not return, since the next line dereferences the pointer.
    if (gradient == nullptr)
        RaiseNullReferenceException("GetRef");
    return *gradient;
}

// Maps 0 to 255 onto 0 to 1: 51 gives 0.2 and 255 gives 1.
ColorRGBAf ColorOfByte(const ColorRGBAByte& c)
{
    return ColorRGBAf(float(c.r) / 255.0F, float(c.g) / 255.0F, float(c.b) / 255.0F, float(c.a) / 255.0F);
}

// The native gradient yields 8-bit channels, so the result moves in steps of 1/255 although it is
// returned as floats. A time of 1.5 evaluates at 1.
ColorRGBAf Gradient_Evaluate(MonoObject* self, float time)
{
    const GradientNEW& gradient = GradientOrThrow(self);
    // NaN and times below 0 evaluate at 0.
    const float clamped = time > 0.0F ? (time < 1.0F ? time : 1.0F) : 0.0F;
    return ColorOfByte(gradient.Evaluate(clamped));
}

MonoArray* Gradient_get_colorKeys(MonoObject* self)
{
    GradientNEW& gradient = GradientOrThrow(self);
    // Runs before the count is read, since the repair may change it and count sizes both the array
    // and the loop.
    gradient.RepairColorKeyCount();
    const int count = gradient.numColorKeys;
    MonoArray* keys =
        mono_array_new(mono_domain_get(), GetCommonScriptingHandles().gradientColorKey, uintptr_t(count));
    for (int i = 0; i < count; ++i)
    {
        GradientNEW::ColorKey key;
        key.color = ColorOfByte(gradient.key[i]);
        // The alpha stored in key[i] belongs to alpha key i, not to this color key, so the script
        // gets an opaque color.
        key.color.a = 1.0F;
        // Times are stored as integers from 0 to 65535: 13107 gives 0.2.
        key.time = float(gradient.ctime[i]) / 65535.0F;
        *reinterpret_cast<GradientNEW::ColorKey*>(
            mono_array_addr_with_size(keys, sizeof(key), uintptr_t(i))) = key;
    }
    return keys;
}

MonoArray* Gradient_get_alphaKeys(MonoObject* self)
{
    GradientNEW& gradient = GradientOrThrow(self);
    gradient.RepairAlphaKeyCount();
    const int count = gradient.numAlphaKeys;
    MonoArray* keys =
        mono_array_new(mono_domain_get(), GetCommonScriptingHandles().gradientAlphaKey, uintptr_t(count));
    for (int i = 0; i < count; ++i)
    {
        GradientNEW::AlphaKey key;
        // key[i] serves two lists: its color channels belong to color key i and its alpha to alpha
        // key i, with separate times in ctime and atime. The two counts can differ.
        key.alpha = float(gradient.key[i].a) / 255.0F;
        key.time = float(gradient.atime[i]) / 65535.0F;
        *reinterpret_cast<GradientNEW::AlphaKey*>(
            mono_array_addr_with_size(keys, sizeof(key), uintptr_t(i))) = key;
    }
    return keys;
}

// Null and more than 8 keys are refused with the message and change nothing.
bool CheckKeys(MonoArray* keys, const char* nullMessage, const char* kind)
{
    if (keys == nullptr)
    {
        VELTO_LOG_ERROR(nullMessage);
        return false;
    }
    const uintptr_t count = mono_array_length(keys);
    if (count > uintptr_t(GradientNEW::kMaxKeys))
    {
        char message[128];
        // The length is wider than int on 64-bit targets, so it is capped before the %d
        // conversion. snprintf cuts the text to fit the buffer.
        snprintf(message, sizeof(message), "Max number of %s keys is %d (given %d)", kind,
                 int(GradientNEW::kMaxKeys), count > 0x7FFFFFFF ? 0x7FFFFFFF : int(count));
        VELTO_LOG_ERROR(message);
        return false;
    }
    return true;
}

bool CheckColorKeys(MonoArray* keys)
{
    return CheckKeys(keys, "SetKeys: Invalid input ColorKey array", "color");
}

bool CheckAlphaKeys(MonoArray* keys)
{
    return CheckKeys(keys, "SetKeys: Invalid input AlphaKey array", "alpha");
}

// keys must not be null; the callers make sure of that through CheckKeys. An empty array gives
// nullptr, to go with the length of 0 passed beside it.
template <class Key> const Key* KeysOf(MonoArray* keys)
{
    return mono_array_length(keys) > 0
               ? reinterpret_cast<const Key*>(mono_array_addr_with_size(keys, sizeof(Key), 0))
               : nullptr;
}

void Gradient_set_colorKeys(MonoObject* self, MonoArray* keys)
{
    GradientNEW& gradient = GradientOrThrow(self);
    if (CheckColorKeys(keys))
        gradient.SetColorKeys(KeysOf<GradientNEW::ColorKey>(keys), mono_array_length(keys));
}

void Gradient_set_alphaKeys(MonoObject* self, MonoArray* keys)
{
    GradientNEW& gradient = GradientOrThrow(self);
    if (CheckAlphaKeys(keys))
        gradient.SetAlphaKeys(KeysOf<GradientNEW::AlphaKey>(keys), mono_array_length(keys));
}

void Gradient_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    GradientNEW& gradient = GradientOrThrow(self);
    // Both arrays are checked before anything is set, so valid color keys are not applied when the
    // alpha keys are refused. If the color keys fail, the alpha keys are not checked and only one
    // message is logged.
    if (!CheckColorKeys(colorKeys) || !CheckAlphaKeys(alphaKeys))
        return;
    gradient.SetKeys(KeysOf<GradientNEW::ColorKey>(colorKeys), mono_array_length(colorKeys),
                     KeysOf<GradientNEW::AlphaKey>(alphaKeys), mono_array_length(alphaKeys));
}

RectOffset& RectOffsetOrThrow(MonoObject* self)
{
    RectOffset* offset = NativeOf<RectOffset>(self);
    if (offset == nullptr)
        RaiseNullReferenceException("GetRef");
    return *offset;
}

void RectOffset_Init(MonoObject* self)
{
    MadeNative(self, NewNativeScriptRectOffset(), kScriptRecordRectOffset);
}

void RectOffset_Cleanup(MonoObject* self)
{
    ReleaseNative(self, kScriptRecordRectOffset, &ReleaseRectOffset);
}

// VELTO_RECT_OFFSET_PROPERTY(left) defines RectOffset_get_left and RectOffset_set_left, which use
// the native field directly. The argument must therefore be both the field name and the property
// name.
#define VELTO_RECT_OFFSET_PROPERTY(member)                                                                   \
    int RectOffset_get_##member(MonoObject* self)                                                            \
    {                                                                                                        \
        return RectOffsetOrThrow(self).member;                                                               \
    }                                                                                                        \
    void RectOffset_set_##member(MonoObject* self, int value)                                                \
    {                                                                                                        \
        RectOffsetOrThrow(self).member = value;                                                              \
    }
VELTO_RECT_OFFSET_PROPERTY(left)
VELTO_RECT_OFFSET_PROPERTY(right)
VELTO_RECT_OFFSET_PROPERTY(top)
VELTO_RECT_OFFSET_PROPERTY(bottom)
#undef VELTO_RECT_OFFSET_PROPERTY

void GUIStyle_Init(MonoObject* self)
{
    MadeNative(self, NewNativeScriptGUIStyle(), kScriptRecordStyle);
}

void GUIStyle_Cleanup(MonoObject* self)
{
    ReleaseNative(self, kScriptRecordStyle, &ReleaseStyle);
}

MonoString* GUIStyle_get_name(MonoObject* self)
{
    GUIStyle* style = NativeOf<GUIStyle>(self);
    if (style == nullptr)
        RaiseNullReferenceException("GetRef");
    return ScriptingStringNewOrEmpty(style->name.c_str());
}

void GUIStyle_set_name(MonoObject* self, MonoString* name)
{
    GUIStyle* style = NativeOf<GUIStyle>(self);
    if (style == nullptr)
        RaiseNullReferenceException("GetRef");
    ScriptStringToNative(name, style->name);
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(ScriptValue)

void ReleaseQueuedScriptValues()
{
    ReleaseQueue& queue = GetReleaseQueue();
    // Read without the lock. A value queued just after this test simply waits for the next drain.
    if (queue.count.load() == 0)
        return;
    std::vector<PendingRelease> values;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // The swap empties the queue in a moment, so the deleters run without the lock and a
        // finalizer is not held up while values are freed.
        values.swap(queue.values);
        queue.count.store(0);
    }
    for (const PendingRelease& value : values)
        value.release(value.native);
    // Subtracted only after the deleters have run, and by the size of this batch; values queued
    // meanwhile stay counted.
    s_LiveValues -= int(values.size());
}

// A snapshot: the finalizer thread may add to the queue before the caller uses the number.
int GetQueuedScriptValueReleaseCount()
{
    return GetReleaseQueue().count.load();
}

// Takes the same path as Init, so the record becomes owned and counted. It must then be given back
// through one of the two release functions below, with the same kind.
void AdoptScriptRecord(MonoObject* self, void* native, ScriptRecordKind kind)
{
    MadeNative(self, native, kind);
}

void ReleaseScriptRecord(MonoObject* self, ScriptRecordKind kind, void (*release)(void* native))
{
    ReleaseNative(self, kind, release);
}

// There is no object field to clear here, so the table alone prevents a double free: a repeated
// call finds no entry and does nothing.
void ReleaseScriptRecordAt(void* native, ScriptRecordKind kind, void (*release)(void* native))
{
    ReleaseOwned(native, kind, release);
}

bool IsOwnedScriptRecord(const void* native, ScriptRecordKind kind)
{
    if (native == nullptr)
        return false;
    OwnedRecords& owned = GetOwnedRecords();
    std::lock_guard<std::mutex> lock(owned.mutex);
    auto found = owned.records.find(native);
    return found != owned.records.end() && found->second == kind;
}

GUIStyle* FindScriptStyleHolding(const void* address, size_t size)
{
    if (address == nullptr)
        return nullptr;
    OwnedRecords& owned = GetOwnedRecords();
    std::lock_guard<std::mutex> lock(owned.mutex);
    // upper_bound gives the first record above the address, so stepping back once reaches the
    // nearest one at or below it. With styles at 1000 and 5000, address 1016 finds 5000 and steps
    // back to 1000.
    auto found = owned.records.upper_bound(address);
    while (found != owned.records.begin())
    {
        --found;
        if (found->second != kScriptRecordStyle)
            continue;
        const char* start = static_cast<const char*>(found->first);
        const char* at = static_cast<const char*>(address);
        // The whole range must lie inside the style. Its last byte may be the style's last byte,
        // but a range that starts inside and runs past the end is refused.
        if (at >= start && at + size <= start + sizeof(GUIStyle))
            return static_cast<GUIStyle*>(const_cast<void*>(found->first));
        // Separate styles do not overlap, so if the nearest one does not hold the range, no lower
        // one can.
        return nullptr;
    }
    return nullptr;
}
