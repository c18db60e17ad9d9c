#pragma once
// The managed-heap liveness walk: which engine objects are still reached from script memory.
// It traverses the runtime's heap through the public embedding API alone (class fields, static
// storage, arrays), from the static fields of every loaded class outside the core library and
// from chosen roots (script instances, coroutine enumerators, targets of GC handles), keeping its
// own visited set instead of marking object headers. Every reached object whose class derives
// from the filter class is reported, in batches of 64; instances of classes registered as
// holders of native references are reported with bit 0 of the entry set.
//
// The world is not stopped: the embedding API has no call for it. The walk runs on the main
// thread at points where no other thread runs script code (the loading thread waits for the
// main thread's integration), and the collector here never moves objects. The walk switches to
// the runtime's GC-unsafe state itself, so engine code may start it; its callback runs in that
// state and must not run script code, allocate managed memory or block.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

// Receives reported entries: object addresses, bit 0 set for native-reference instances.
typedef void (*LivenessCallback)(const uintptr_t* entries, size_t count, void* userData);

struct LivenessState;

// A null filter reports every reached object. The visited set starts at four times the expected
// count (at least 4000 entries).
LivenessState* LivenessCalculationBegin(MonoClass* filterClass, size_t expectedCount,
                                        LivenessCallback callback, void* userData);
// The root itself is scanned but not reported.
void LivenessCalculationFromRoot(MonoObject* root, LivenessState* state);
// The target of a GC handle as a root; nothing for a freed or empty handle.
void LivenessCalculationFromGCHandle(uint32_t gcHandle, LivenessState* state);
void LivenessCalculationFromStatics(LivenessState* state);
// Frees the state.
void LivenessCalculationEnd(LivenessState* state);
// Objects visited so far (each at most once per walk).
size_t LivenessVisitedCount(const LivenessState* state);

// A class whose instances stand for a native record (the record's address in the object's first
// field). The marker is handed each reported record, to mark the engine objects the record holds.
typedef void (*NativeRecordMarker)(void* record, void (*mark)(int instanceID, void* userData),
                                   void* userData);
void LivenessRegisterNativeReferenceClass(MonoClass* klass, NativeRecordMarker marker);
NativeRecordMarker LivenessFindNativeReferenceMarker(MonoClass* klass);
// The unused-asset collection's entry: the class of a script object.
void RegisterObjectForAssetCollection(MonoObject* scriptObject, NativeRecordMarker marker);

// Installs the walk into the unused-asset collection (Runtime/serialize/UnusedAssets.h).
void InstallManagedHeapWalkHooks();
