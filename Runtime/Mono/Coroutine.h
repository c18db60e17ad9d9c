#pragma once
// Coroutines: a script method's enumerator stepped by the engine. Each step calls MoveNext, reads
// Current and decides from the yielded value when to step again (next frame, seconds, next fixed
// step, end of frame, another coroutine's end, an asynchronous operation). Resumptions are delayed
// calls bound to the owning behaviour's instance id, so a destroyed behaviour's coroutines simply
// never resume. Main thread only, except the managed finalizer's hand-back (ReleaseCoroutine),
// which only queues the record for the main thread.
#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/objects/BehaviourManager.h"

class MonoBehaviour;
class AsyncOperation;
class Object;
struct Coroutine;

// A behaviour's coroutine list is a ring of these nodes around the behaviour's head node
// (MonoBehaviour::GetCoroutineList), in start order.
typedef BehaviourListNode CoroutineListNode;

// The native record of one coroutine (allocated with the global new).
struct Coroutine
{
    // List links; first, so that a node's address is its record's.
    CoroutineListNode m_ListNode;

    MonoObject* m_CoroutineEnumerator = nullptr;
    uint32_t m_CoroutineEnumeratorGCHandle = 0;     // pinned strong handle, freed when it finishes
    ScriptingMethodPtr m_CoroutineMethod = nullptr; // null when started from an enumerator
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr; // null once stopped
    int m_RefCount = 1;
    intptr_t m_IsReferencedByMono = 0;           // a managed Coroutine object holds this record
    uint8_t m_DoneRunning = 0;                   // set when the count first drops to 0
    Coroutine* m_ContinueWhenFinished = nullptr; // the waiter (at most one)
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr; // one reference held

    bool IsInList() const { return m_ListNode.IsInList(); }
    void RemoveFromList() { m_ListNode.Unlink(); }
    static Coroutine* FromListNode(CoroutineListNode* node) { return reinterpret_cast<Coroutine*>(node); }

    // One step: MoveNext, then the current value decides the next resumption.
    static void Run(Coroutine* coroutine);
    // Drops one reference; the last one ends the coroutine and frees the record unless a managed
    // Coroutine object still holds it.
    static void Release(void* coroutine);
    // The delayed-call callback: resumes when the behaviour still owns the record.
    static void ContinueCoroutine(Object* behaviour, void* coroutine);
    // Delayed-call match functions: (queued call's record, name or enumerator).
    static bool MatchesMethodName(void* callUserData, void* methodName);
    static bool MatchesEnumerator(void* callUserData, void* enumerator);
    // The managed object's hand-back, on the main thread.
    static void CleanupCoroutine(Coroutine* coroutine);

private:
    void ProcessCurrent();
};

// Behaviour operations (the managed StartCoroutine/StopCoroutine family lands here).

// Null when the coroutine could not start or already finished during its first step.
Coroutine* CreateCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, ScriptingMethodPtr method);
// A managed Coroutine object or null; the inactive-game-object refusals are logged here.
MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator);
MonoObject* StartCoroutineByName(MonoBehaviour& behaviour, const char* methodName, MonoObject* argument);
// Starts a coroutine from a script method's result when the method returns IEnumerator.
Coroutine* StartCoroutineIfEnumerator(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                      MonoObject* result);
// A new managed Coroutine for the record; null for null.
MonoObject* WrapCoroutine(Coroutine* coroutine);

void StopCoroutineByName(MonoBehaviour& behaviour, const char* methodName);
void StopCoroutineByEnumerator(MonoBehaviour& behaviour, MonoObject* enumerator);
// Null does nothing. A pending resumption is left queued: it finds no owner and only releases.
void StopCoroutineRecord(MonoBehaviour& behaviour, Coroutine* coroutine);
// Cancels every pending resumption of the behaviour, then stops each of its coroutines.
void StopAllCoroutines(MonoBehaviour& behaviour);

// The record a managed Coroutine object holds (its first field); null for null.
Coroutine* GetCoroutineRecord(MonoObject* managedCoroutine);

// The finalizer of a managed Coroutine runs on the runtime's finalizer thread while the main
// thread may still step the record. It only queues the record (under a mutex); the main thread
// hands it back in ReleaseQueuedCoroutines, which runs once per frame while managed Coroutine
// objects exist, and before every coroutine start.
// The finalizer's read of the managed object's record; the field is cleared. Any thread.
Coroutine* TakeCoroutineRecordFromFinalizer(MonoObject* managedCoroutine);
void QueueCoroutineForRelease(Coroutine* coroutine);
void ReleaseQueuedCoroutines();
int GetQueuedCoroutineReleaseCount();

// Yielding a download (a managed WWW): networking installs the wait, which asks the native
// download to call Coroutine::ContinueCoroutine (behaviour, record) when it is done, with
// Coroutine::Release as cleanup, and names its own delayed callback so that StopAllCoroutines
// cancels pending download waits too. Without it a yielded download resumes next frame.
typedef void CoroutineDownloadWaitFunction(void* download, MonoBehaviour& behaviour, Coroutine* coroutine);
typedef void CoroutineDelayedCallback(Object* behaviour, void* userData);
void SetCoroutineDownloadWait(CoroutineDownloadWaitFunction* wait, CoroutineDelayedCallback* waitCallback);
