/*
 * Runs script enumerators as coroutines: a step calls MoveNext, reads Current, and arranges the
 * next step from the yielded value. A pending wait, whether on a delayed call, an async operation,
 * a download or another coroutine, holds one reference on the record, and the run ends when the
 * last reference goes. Delayed calls and operations come back through ContinueCoroutine, which
 * enters Run again. Each behaviour links its records in a circular list that the stop functions
 * search. A managed Coroutine object can outlive the run, so its record is deleted only after the
 * finalizer has queued it and the main thread has drained the queue.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/AsyncOperation.h"

static_assert(offsetof(Coroutine, m_ListNode) == 0, "a list node's address is its record's");

namespace
{
enum
{
    kCoroutineNextFrameMode = kRunDynamicFrameRate | kWaitForNextFrame, // 10
    kLogModeError = 1,
    kLogModeLog = 4,
};

// While this is null, a yielded download just waits for the next frame.
CoroutineDownloadWaitFunction* s_DownloadWait = nullptr;
// StopAllCoroutines cancels delayed calls to this function together with those to
// ContinueCoroutine.
CoroutineDelayedCallback* s_DownloadWaitCallback = nullptr;

void LogCoroutineMessage(const std::string& message, int mode, const Object* context)
{
    LogMessage(message.c_str(), 0, "", __LINE__, mode, context != nullptr ? context->GetInstanceID() : 0);
}

// Offset of a class's first instance field, from the runtime; -1 when it has none.
int FirstFieldOffset(MonoClass* klass)
{
    void* iterator = nullptr;
    // Static fields are passed over because they do not lie inside the object. The offset counts
    // from the object's start, header included, so callers add it straight to the object pointer.
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        if ((mono_field_get_flags(field) & 0x10) == 0) // not static
            return static_cast<int>(mono_field_get_offset(field));
    return -1;
}

// Main thread: the few classes whose first field the steps read, with their offsets.
int CachedFirstFieldOffset(MonoClass* klass)
{
    struct Entry
    {
        MonoClass* klass;
        int offset;
    };
    // Unused slots hold a null class, so klass must not be null: it would match one and return
    // offset 0. There is no lock, which is why this stays on the main thread.
    static Entry s_Entries[8] = {};
    static int s_Next = 0;
    for (const Entry& entry : s_Entries)
        if (entry.klass == klass)
            return entry.offset;
    const int offset = FirstFieldOffset(klass);
    s_Entries[s_Next] = {klass, offset};
    // Round robin: after slot 7 comes slot 0, so a ninth class replaces the first. A missing field
    // is cached too, as -1.
    s_Next = (s_Next + 1) % 8;
    return offset;
}

// Takes the class that declares the field, not the object's own class, since a derived class may
// have a different first field. The fallback is returned for a null object, a null class or a
// class without instance fields.
template <class T> T ReadFirstField(MonoObject* object, MonoClass* declaringClass, T fallback)
{
    const int offset = declaringClass != nullptr ? CachedFirstFieldOffset(declaringClass) : -1;
    if (object == nullptr || offset < 0)
        return fallback;
    T value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + offset, sizeof(T));
    return value;
}

// Copies the pointer as plain bytes without telling the garbage collector, so it suits native
// pointers only. Does nothing when the object or field is missing.
void WriteFirstField(MonoObject* object, MonoClass* declaringClass, void* value)
{
    const int offset = declaringClass != nullptr ? CachedFirstFieldOffset(declaringClass) : -1;
    if (object != nullptr && offset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(value));
}

void ScheduleResume(Coroutine* coroutine, float delay, int mode)
{
    // The queued call owns this reference; Release is passed as its cleanup and gives it back.
    ++coroutine->m_RefCount;
    ScheduleDelayedCall(&Coroutine::ContinueCoroutine, PPtr<Object>(coroutine->m_Behaviour), delay, coroutine,
                        0.0F, &Coroutine::Release, mode);
}

// Drops the record's hold on its operation, unhooking the operation's wait when it is still ours.
void DropAsyncOperation(Coroutine* coroutine)
{
    AsyncOperation* operation = coroutine->m_AsyncOperation;
    if (operation == nullptr)
        return;
    // Cleared before the calls below, so that code reached from them finds no operation left to
    // drop.
    coroutine->m_AsyncOperation = nullptr;
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation->Release();
}

// A head with null links has not been used yet; linked to itself it is an empty list.
void EnsureListHead(CoroutineListNode& head)
{
    if (head.next == nullptr)
    {
        head.next = &head;
        head.previous = &head;
    }
}

void AppendToList(CoroutineListNode& head, Coroutine* coroutine)
{
    EnsureListHead(head);
    CoroutineListNode& node = coroutine->m_ListNode;
    // A node can be in one list only, so old links go first.
    node.Unlink();
    node.previous = head.previous;
    node.next = &head;
    // The old tail is reached through head.previous, so that link must be changed last.
    head.previous->next = &node;
    head.previous = &node;
}

Coroutine* FirstInList(CoroutineListNode& head)
{
    return (head.next == nullptr || head.next == &head) ? nullptr : Coroutine::FromListNode(head.next);
}

// Follows the record's own link, so it cannot be used after that record was unlinked or deleted.
Coroutine* NextInList(CoroutineListNode& head, Coroutine* coroutine)
{
    CoroutineListNode* next = coroutine->m_ListNode.next;
    return (next == nullptr || next == &head) ? nullptr : Coroutine::FromListNode(next);
}

// A behaviour without a game object counts as inactive, so it cannot start coroutines.
bool IsGameObjectActive(MonoBehaviour& behaviour)
{
    Velto::GameObject* gameObject = behaviour.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

DelayedCallManager* GetDelayedCallManagerIfExists()
{
    return static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot));
}

// Finalizer hand-back queue. Records reach it from the finalizer thread; only the main thread
// takes them out. The drain is a delayed call on the scripting manager, scheduled while managed
// Coroutine objects exist.
struct ReleaseQueue
{
    std::mutex mutex;
    std::vector<Coroutine*> records;
    // Mirrors records.size(), so the main thread can see an empty queue without taking the mutex.
    std::atomic<int> count{0};
};

ReleaseQueue& GetReleaseQueue()
{
    // Allocated once and not destroyed, so a finalizer that runs late at quit still finds a
    // working mutex.
    static ReleaseQueue* s_Queue = new ReleaseQueue();
    return *s_Queue;
}

// Records that a managed Coroutine object holds, until its finalizer hands them back. Main thread.
std::unordered_set<Coroutine*>& HeldRecords()
{
    static std::unordered_set<Coroutine*>* s_Held = new std::unordered_set<Coroutine*>();
    return *s_Held;
}
intptr_t s_DrainGeneration = 0; // the generation of the drain call queued now, 0 when none

void ScheduleReleaseDrain();

void ReleaseDrainCall(Object*, void* userData)
{
    // The mark is cleared before rescheduling; otherwise ScheduleReleaseDrain would take this call
    // for one still pending and queue nothing.
    if (reinterpret_cast<intptr_t>(userData) == s_DrainGeneration)
        s_DrainGeneration = 0;
    ReleaseQueuedCoroutines();
    // The drain repeats while managed objects hold records and stops once none do. WrapCoroutine
    // starts it again.
    if (!HeldRecords().empty())
        ScheduleReleaseDrain();
}

// For example, call 3 runs, clears the mark and queues call 4. Its cleanup then compares 3 with 4
// and changes nothing.
void ReleaseDrainCleanup(void* userData)
{
    // Only a call dropped without running (manager gone) clears the mark; a call that ran and
    // queued its successor leaves the successor's mark alone.
    if (reinterpret_cast<intptr_t>(userData) == s_DrainGeneration)
        s_DrainGeneration = 0;
}

void ScheduleReleaseDrain()
{
    // At most one drain is pending at a time.
    if (s_DrainGeneration != 0)
        return;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Without both managers nothing is queued and the mark stays 0, so a later call can try again.
    if (manager == nullptr || GetDelayedCallManagerIfExists() == nullptr)
        return;
    static intptr_t s_NextGeneration = 0;
    // Counting starts at 1 because 0 means that no call is pending. The number travels as the user
    // data pointer and is not an address.
    s_DrainGeneration = ++s_NextGeneration;
    ScheduleDelayedCall(&ReleaseDrainCall, PPtr<Object>(manager), 0.0F,
                        reinterpret_cast<void*>(s_DrainGeneration), 0.0F, &ReleaseDrainCleanup,
                        kCoroutineNextFrameMode);
}
} // namespace

void Coroutine::Run(Coroutine* coroutine)
{
    // Script code in MoveNext may stop this very coroutine; the extra reference keeps the record
    // valid until the call has returned.
    ++coroutine->m_RefCount;

    MonoException* exception = nullptr;
    bool keepRunning = false;
    {
        ScriptingInvocationNoArgs moveNext(coroutine->m_MoveNext);
        moveNext.object = coroutine->m_CoroutineEnumerator;
        moveNext.logContext = coroutine->m_Behaviour != nullptr ? coroutine->m_Behaviour->GetInstanceID() : 0;
        keepRunning = moveNext.InvokeBool(&exception);
    }

    // Read before Release, which may delete the record. A count of 1 means the reference taken
    // above was the last one, so the record must not be touched afterwards.
    const int countBefore = coroutine->m_RefCount;
    Release(coroutine);
    if (countBefore == 1)
        return;
    // No new wait is arranged after an exception, so the coroutine ends when the remaining
    // references go. A coroutine waiting for it is then released by Release without being resumed.
    if (exception != nullptr)
        return;

    if (keepRunning)
    {
        // MoveNext may have stopped the coroutine, which clears the owner; then no further wait is
        // set up.
        if (coroutine->m_Behaviour != nullptr)
            coroutine->ProcessCurrent();
        return;
    }

    Coroutine* waiter = coroutine->m_ContinueWhenFinished;
    if (waiter != nullptr)
    {
        // Both links are cut before the waiter runs. It may yield another coroutine and set
        // m_WaitingFor anew, and a leftover back link would make Release drop its reference a
        // second time.
        waiter->m_WaitingFor = nullptr;
        coroutine->m_ContinueWhenFinished = nullptr;
        if (waiter->m_Behaviour != nullptr)
            Run(waiter);
        // The reference the waiter held while it waited.
        Release(waiter);
    }
}

// Needs an owner on entry. A branch either takes one reference for one wait, continues at once, or
// returns without a wait, which ends the coroutine when its caller's reference goes.
void Coroutine::ProcessCurrent()
{
    MonoException* exception = nullptr;
    MonoObject* current = nullptr;
    {
        ScriptingInvocationNoArgs getCurrent(m_Current);
        getCurrent.object = m_CoroutineEnumerator;
        getCurrent.logContext = m_Behaviour->GetInstanceID();
        current = getCurrent.Invoke(&exception);
    }
    // The getter may have thrown, or stopped or destroyed the owner: nothing to wait for then.
    if (exception != nullptr || m_Behaviour == nullptr)
        return;

    if (current == nullptr)
    {
        // Yielding null means one step per frame.
        ScheduleResume(this, 0.0F, kCoroutineNextFrameMode);
        return;
    }

    const CommonScriptingHandles& handles = GetCommonScriptingHandles();
    MonoClass* klass = mono_object_get_class(current);
    // A handle that was not found matches nothing. The last argument makes Mono consider
    // interfaces as well.
    auto derives = [klass](MonoClass* base)
    { return base != nullptr && mono_class_is_subclass_of(klass, base, 1); };

    if (derives(handles.waitForSeconds))
    {
        // For a wait whose field holds 2.0 the next step is scheduled with a delay of 2. An
        // unreadable field gives 0.
        ScheduleResume(this, ReadFirstField<float>(current, handles.waitForSeconds, 0.0F),
                       kCoroutineNextFrameMode);
        return;
    }
    if (derives(handles.waitForFixedUpdate))
    {
        ScheduleResume(this, 0.0F, kRunFixedFrameRate);
        return;
    }
    if (derives(handles.waitForEndOfFrame))
    {
        ScheduleResume(this, 0.0F, kEndOfFrame);
        return;
    }
    if (derives(handles.coroutine))
    {
        Coroutine* waitFor = GetCoroutineRecord(current);
        if (waitFor == nullptr)
        {
            ScheduleResume(this, 0.0F, kCoroutineNextFrameMode);
            return;
        }
        // A finished record still exists because its managed object refers to it. There is nothing
        // to wait for, so the next step runs right here, nested in this call, not a frame later.
        if (waitFor->m_DoneRunning)
        {
            ContinueCoroutine(m_Behaviour, this);
            return;
        }
        // A record has room for a single waiter.
        if (waitFor->m_ContinueWhenFinished != nullptr)
        {
            // Nothing holds this coroutine any more: it ends.
            LogCoroutineMessage(
                "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                "coroutine can wait for another coroutine!",
                kLogModeLog, m_Behaviour);
            return;
        }
        // If A yields B, A gains a reference, B's m_ContinueWhenFinished points to A and A's
        // m_WaitingFor to B. When B finishes, Run resumes A and then drops that reference.
        ++m_RefCount;
        waitFor->m_ContinueWhenFinished = this;
        m_WaitingFor = waitFor;
        return;
    }
    if (derives(handles.www))
    {
        if (s_DownloadWait != nullptr)
        {
            void* download = ReadFirstField<void*>(current, handles.www, nullptr);
            // Without a download no wait is arranged, so the coroutine ends here.
            if (download == nullptr)
                return;
            // From here on this reference belongs to the download wait.
            ++m_RefCount;
            s_DownloadWait(download, *m_Behaviour, this);
            return;
        }
        ScheduleResume(this, 0.0F, kCoroutineNextFrameMode);
        return;
    }
    if (derives(handles.asyncOperation))
    {
        AsyncOperation* operation = ReadFirstField<AsyncOperation*>(current, handles.asyncOperation, nullptr);
        if (operation != nullptr)
        {
            // A finished operation is not hooked; the coroutine goes on in the next frame.
            if (operation->IsDone())
            {
                ScheduleResume(this, 0.0F, kCoroutineNextFrameMode);
                return;
            }
            // An operation has one callback slot, so a second coroutine that yields it gets the
            // error below and resumes in the next frame.
            if (!operation->HasCoroutineCallback())
            {
                ++m_RefCount;
                // An operation this record waited on before (now done) is let go first.
                if (m_AsyncOperation != operation)
                {
                    DropAsyncOperation(this);
                    // The record keeps its own hold on the operation, separate from the wait's
                    // reference on the record. Yielding the same operation again adds no second
                    // hold.
                    operation->Retain();
                    m_AsyncOperation = operation;
                }
                operation->SetCoroutineCallback(&ContinueCoroutine, m_Behaviour, this, &Release);
                return;
            }
            LogCoroutineMessage(
                "This asynchronous operation is already being yielded from another coroutine. An "
                "asynchronous operation can only be yielded once.",
                kLogModeError, m_Behaviour);
            ScheduleResume(this, 0.0F, kCoroutineNextFrameMode);
            return;
        }
    }
    // Anything not recognised above, such as a yielded number, waits one frame, and so does an
    // async operation object without a native operation.
    ScheduleResume(this, 0.0F, kCoroutineNextFrameMode);
}

void Coroutine::ContinueCoroutine(Object* behaviour, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // Stopping a coroutine clears its owner, so a callback that arrives late does not run script
    // code. The wait's reference is not dropped here but by the Release passed as cleanup.
    if (behaviour != nullptr && coroutine->m_Behaviour == behaviour)
        Run(coroutine);
    else
        LogCoroutineMessage("Coroutine continue failure", kLogModeError, nullptr);
}

// Takes a void pointer so that it can serve as the cleanup function of delayed calls and
// operations.
void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;

    coroutine->m_DoneRunning = 1;
    // A normal finish has already detached the waiter in Run, so one found here waited on a
    // coroutine that was stopped or threw. It is released, not resumed. The links are cleared
    // first so that the nested Release does not come back to this record.
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* waitingFor = coroutine->m_WaitingFor)
    {
        // Otherwise the other coroutine would later try to resume a record that has ended.
        waitingFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->RemoveFromList();
    DropAsyncOperation(coroutine);
    if (coroutine->m_CoroutineEnumeratorGCHandle != 0)
    {
        ScriptingGCHandleFree(coroutine->m_CoroutineEnumeratorGCHandle);
        coroutine->m_CoroutineEnumeratorGCHandle = 0;
    }
    // Without the handle the enumerator may be collected, so the raw pointer must not stay behind.
    coroutine->m_CoroutineEnumerator = nullptr;
    if (coroutine->m_IsReferencedByMono)
        return; // CleanupCoroutine deletes it once the managed object is gone
    delete coroutine;
}

// Coroutines started directly from an enumerator have no method, so they cannot be found by name.
bool Coroutine::MatchesMethodName(void* callUserData, void* methodName)
{
    const Coroutine* coroutine = static_cast<const Coroutine*>(callUserData);
    const char* name = coroutine->m_CoroutineMethod != nullptr
                           ? ScriptingMethodGetName(coroutine->m_CoroutineMethod)
                           : nullptr;
    return name != nullptr && std::strcmp(name, static_cast<const char*>(methodName)) == 0;
}

bool Coroutine::MatchesEnumerator(void* callUserData, void* enumerator)
{
    return static_cast<const Coroutine*>(callUserData)->m_CoroutineEnumerator == enumerator;
}

// Called once the managed object is gone. A finished record is deleted now; a running one goes on
// and is deleted by its last Release.
void Coroutine::CleanupCoroutine(Coroutine* coroutine)
{
    if (!coroutine->m_IsReferencedByMono)
        return;
    if (coroutine->m_RefCount != 0)
    {
        coroutine->m_IsReferencedByMono = 0; // the last Release deletes it
        return;
    }
    if (coroutine->IsInList())
    {
        LogCoroutineMessage("coroutine->IsInList()", kLogModeError, nullptr);
        coroutine->RemoveFromList();
    }
    delete coroutine;
}

// Runs the first step before returning. Null means that it could not start or that it already
// ended during that step.
Coroutine* CreateCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, ScriptingMethodPtr method)
{
    // Frees records handed back by finalizers before another one is allocated.
    ReleaseQueuedCoroutines();

    const CommonScriptingHandles& handles = GetCommonScriptingHandles();
    // Looks up the enumerator's own implementations of the interface methods once, for use in
    // later steps.
    ScriptingMethodPtr moveNext = GetVirtualMethodHandle(enumerator, handles.enumeratorMoveNext);
    ScriptingMethodPtr current = GetVirtualMethodHandle(enumerator, handles.enumeratorCurrent);
    if (moveNext == nullptr || current == nullptr)
    {
        if (method != nullptr)
            LogCoroutineMessage(
                FormatString("Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method)),
                kLogModeLog, &behaviour);
        else
            LogCoroutineMessage("Coroutine couldn't be started!", kLogModeLog, &behaviour);
        return nullptr;
    }

    Coroutine* coroutine = new Coroutine();
    coroutine->m_CoroutineEnumerator = enumerator;
    // The handle keeps the enumerator alive while only this native record refers to it.
    coroutine->m_CoroutineEnumeratorGCHandle = ScriptingGCHandleNew(enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Behaviour = &behaviour;
    coroutine->m_ListNode.behaviour = &behaviour;
    // Must come before Run, so that a first step that stops all coroutines of the behaviour finds
    // this one too.
    AppendToList(behaviour.GetCoroutineList(), coroutine);

    Coroutine::Run(coroutine);

    // Read before the creation reference is dropped. If the first step yields null, the creation
    // and the delayed call make 2 and the record lives on; if it finishes at once, the count is 1,
    // Release deletes the record and null is returned.
    const int count = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return count < 2 ? nullptr : coroutine;
}

MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator)
{
    if (!IsGameObjectActive(behaviour))
    {
        LogCoroutineMessage(
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!",
                         behaviour.GetName()),
            kLogModeError, &behaviour);
        return nullptr;
    }
    // No method is passed, so StopCoroutineByName cannot find this coroutine.
    return WrapCoroutine(CreateCoroutine(behaviour, enumerator, nullptr));
}

MonoObject* StartCoroutineByName(MonoBehaviour& behaviour, const char* methodName, MonoObject* argument)
{
    if (!IsGameObjectActive(behaviour))
    {
        LogCoroutineMessage(
            FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                         methodName, behaviour.GetName()),
            kLogModeError, &behaviour);
        return nullptr;
    }
    ScriptingMethodPtr method = behaviour.FindMethod(methodName);
    if (method == nullptr)
    {
        LogCoroutineMessage(FormatString("Coroutine '%s' couldn't be started!", methodName), kLogModeError,
                            &behaviour);
        return nullptr;
    }
    // A method that yields no coroutine still runs; the result is then null.
    return WrapCoroutine(InvokeMethodOrCoroutineChecked(behaviour, method, argument));
}

Coroutine* StartCoroutineIfEnumerator(MonoBehaviour& behaviour, ScriptingMethodPtr method, MonoObject* result)
{
    if (result == nullptr || method == nullptr)
        return nullptr;
    MonoClass* iEnumerator = GetCommonScriptingHandles().iEnumerator;
    // Compares the declared return type exactly: a method declared to return object or
    // IEnumerator<T> starts no coroutine, even if the result is an enumerator.
    if (iEnumerator == nullptr || ScriptingMethodGetReturnClass(method) != iEnumerator)
        return nullptr;
    return CreateCoroutine(behaviour, result, method);
}

MonoObject* WrapCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    MonoClass* klass = GetCommonScriptingHandles().coroutine;
    MonoObject* managed = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    // Failing to create the managed object does not stop the coroutine; script code merely gets no
    // handle to it.
    if (managed == nullptr)
        return nullptr;
    // From now on the last Release leaves the record in place, because the managed object's first
    // field points to it.
    coroutine->m_IsReferencedByMono = 1;
    WriteFirstField(managed, klass, coroutine);
    // ReleaseQueuedCoroutines cleans up only records found in this set.
    HeldRecords().insert(coroutine);
    ScheduleReleaseDrain();
    return managed;
}

Coroutine* GetCoroutineRecord(MonoObject* managedCoroutine)
{
    return ReadFirstField<Coroutine*>(managedCoroutine, GetCommonScriptingHandles().coroutine, nullptr);
}

// Detaches the record from its owner and gives up a wait on a coroutine or an operation. Release
// may delete the record, so nothing may use it after that.
void StopCoroutineRecord(MonoBehaviour&, Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    coroutine->RemoveFromList();
    // ContinueCoroutine and Run check this pointer, so clearing it prevents further steps even if
    // a callback is still on its way.
    coroutine->m_Behaviour = nullptr;
    if (Coroutine* waitingFor = coroutine->m_WaitingFor)
    {
        waitingFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
        Coroutine::Release(coroutine);
    }
    else if (coroutine->m_AsyncOperation != nullptr && coroutine->m_AsyncOperation->HasCoroutineCallback())
    {
        // The operation's wait held the reference; unhook it so that its completion cannot
        // release the record a second time.
        coroutine->m_AsyncOperation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        Coroutine::Release(coroutine);
    }
    // Otherwise a pending delayed call holds the reference; it finds no owner and releases.
}

void StopCoroutineByName(MonoBehaviour& behaviour, const char* methodName)
{
    if (methodName == nullptr)
        return;
    // Cancelling comes first and covers coroutines waiting on a delayed call. The list scan below
    // then deals with a match that waits on something else.
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelDelayedCalls(PPtr<Object>(&behaviour), &Coroutine::ContinueCoroutine,
                                    &Coroutine::MatchesMethodName, const_cast<char*>(methodName));
    CoroutineListNode& head = behaviour.GetCoroutineList();
    for (Coroutine* coroutine = FirstInList(head); coroutine != nullptr;
         coroutine = NextInList(head, coroutine))
    {
        if (Coroutine::MatchesMethodName(coroutine, const_cast<char*>(methodName)))
        {
            StopCoroutineRecord(behaviour, coroutine);
            // The record may be deleted by now, so the loop cannot go on to its successor.
            return;
        }
    }
}

// Works like the search by name but compares object identity, so it also finds coroutines started
// without a method.
void StopCoroutineByEnumerator(MonoBehaviour& behaviour, MonoObject* enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelDelayedCalls(PPtr<Object>(&behaviour), &Coroutine::ContinueCoroutine,
                                    &Coroutine::MatchesEnumerator, enumerator);
    CoroutineListNode& head = behaviour.GetCoroutineList();
    for (Coroutine* coroutine = FirstInList(head); coroutine != nullptr;
         coroutine = NextInList(head, coroutine))
    {
        if (coroutine->m_CoroutineEnumerator == enumerator)
        {
            StopCoroutineRecord(behaviour, coroutine);
            return;
        }
    }
}

void StopAllCoroutines(MonoBehaviour& behaviour)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
    {
        DelayedCallFunction* downloadWait =
            s_DownloadWaitCallback != nullptr ? s_DownloadWaitCallback : &Coroutine::ContinueCoroutine;
        manager->CancelDelayedCallsOfEither(PPtr<Object>(&behaviour), &Coroutine::ContinueCoroutine,
                                            downloadWait);
    }
    CoroutineListNode& head = behaviour.GetCoroutineList();
    // Takes the head afresh each time, because StopCoroutineRecord unlinks the record it is given.
    // That also makes the loop end.
    while (Coroutine* coroutine = FirstInList(head))
        StopCoroutineRecord(behaviour, coroutine);
}

Coroutine* TakeCoroutineRecordFromFinalizer(MonoObject* managedCoroutine)
{
    // Any thread, and at quit after the engine's managers are gone: the class comes from the object
    // itself (the class is sealed), not from the scripting manager. No cache; the field is cleared so
    // that the record is handed back once.
    MonoClass* klass = managedCoroutine != nullptr ? mono_object_get_class(managedCoroutine) : nullptr;
    const int offset = klass != nullptr ? FirstFieldOffset(klass) : -1;
    if (offset < 0)
        return nullptr;
    Coroutine* coroutine = nullptr;
    char* field = reinterpret_cast<char*>(managedCoroutine) + offset;
    std::memcpy(&coroutine, field, sizeof(coroutine));
    std::memset(field, 0, sizeof(coroutine));
    return coroutine;
}

void QueueCoroutineForRelease(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    ReleaseQueue& queue = GetReleaseQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.records.push_back(coroutine);
    // Updated under the lock, so the count agrees with the vector whenever the mutex is free.
    queue.count.store(static_cast<int>(queue.records.size()));
}

void ReleaseQueuedCoroutines()
{
    ReleaseQueue& queue = GetReleaseQueue();
    // A record queued just after this check is picked up by the next drain.
    if (queue.count.load() == 0)
        return;
    std::vector<Coroutine*> records;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Swapping keeps the lock short: records are cleaned up without blocking a finalizer that
        // wants to queue more.
        records.swap(queue.records);
        queue.count.store(0);
    }
    for (Coroutine* coroutine : records)
    {
        // Only records handed out to a managed object, and each once.
        if (HeldRecords().erase(coroutine) != 0)
            Coroutine::CleanupCoroutine(coroutine);
    }
}

// A snapshot taken without the lock; a finalizer may raise the number right afterwards.
int GetQueuedCoroutineReleaseCount()
{
    return GetReleaseQueue().count.load();
}

// Sets both hooks together; passing null for wait makes downloads wait frame by frame again.
void SetCoroutineDownloadWait(CoroutineDownloadWaitFunction* wait, CoroutineDelayedCallback* waitCallback)
{
    s_DownloadWait = wait;
    s_DownloadWaitCallback = waitCallback;
}
