#pragma once
// The native values behind AnimationCurve, Gradient, RectOffset, GUIStyle and NavMeshPath objects
// that their finalizers queued for the main thread.

#include <cstddef>

typedef struct _MonoObject MonoObject;
struct GUIStyle;

enum ScriptRecordKind
{
    kScriptRecordCurve,
    kScriptRecordGradient,
    kScriptRecordRectOffset,
    kScriptRecordStyle,
    kScriptRecordStyleState,
    kScriptRecordEvent,
    kScriptRecordNavMeshPath,
};

// Init's side for records of other binding files: stores the record in the object's first field
// and counts it as owned.
void AdoptScriptRecord(MonoObject* self, void* native, ScriptRecordKind kind);
// Cleanup's side: takes the field atomically; frees an owned record (queued off the main thread),
// drops one that is not.
void ReleaseScriptRecord(MonoObject* self, ScriptRecordKind kind, void (*release)(void* native));
// The same for a record known only by its address (a finalizer passing its pointer field).
void ReleaseScriptRecordAt(void* native, ScriptRecordKind kind, void (*release)(void* native));
// True for a record an Init made and no Cleanup released yet. Any thread.
bool IsOwnedScriptRecord(const void* native, ScriptRecordKind kind);
// The owned style whose record holds `size` bytes at `address` (a state or an offset inside it).
GUIStyle* FindScriptStyleHolding(const void* address, size_t size);

// Frees the queued values. Main thread; the bindings also run it once a frame while values live.
void ReleaseQueuedScriptValues();
// How many values wait to be freed. Any thread.
int GetQueuedScriptValueReleaseCount();
