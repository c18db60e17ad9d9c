// Coroutines: when each yield kind resumes, waiting on other coroutines and on operations, the stop
// operations, and the managed finalizer's hand-back of a record.
#include <initializer_list>
#include <thread>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/AsyncOperation.h"
#include "tests/Mono/ScriptMessageTestSupport.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
using message_test::ScriptSceneTest;

// Each test drives one Stepper script on the object Owner and compares the trace its script code
// leaves. An entry such as b@2 is a word and the frame number it was written with; entries from
// Start, before any frame has run, carry 0.
class CoroutineTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        owner = NewGameObject("Owner");
        stepper = AddScript(*owner, "Stepper");
        ASSERT_NE(stepper, nullptr);
        // Looked up here but checked only in ReleaseOnFinalizerThread, so a missing method fails
        // just the tests that hand records back.
        release =
            mono_class_get_method_from_name(GetCommonScriptingHandles().coroutine, "ReleaseCoroutine", 0);
    }

    // Runs the coroutine's first step before it returns. The result is the managed coroutine
    // object, or null when that step already ended the coroutine.
    MonoObject* Start(const char* method) { return Call(*stepper, "StartEnumerator", Text(method)); }

    int CoroutineCount()
    {
        int count = 0;
        CoroutineListNode& head = stepper->GetCoroutineList();
        // The list is a ring through the head inside the behaviour, so the walk ends on coming
        // back to the head; the null check covers a head that links to nothing. A record that has
        // left the list is not counted, even if a managed object still refers to it.
        for (CoroutineListNode* node = head.next; node != nullptr && node != &head; node = node->next)
            ++count;
        return count;
    }

    // The managed finalizer's call on each object, made on another attached thread as the runtime's
    // finalizer does.
    void ReleaseOnFinalizerThread(std::initializer_list<MonoObject*> objects)
    {
        ASSERT_NE(release, nullptr);
        std::thread finalizer(
            [&]
            {
                // The thread must be attached to the runtime before it may run managed code, and
                // the scope keeps it attached for the whole loop.
                ScriptingThreadAttachScope attach(GetScriptingRootDomain());
                for (MonoObject* object : objects)
                {
                    MonoObject* exception = nullptr;
                    mono_runtime_invoke(release, object, nullptr, &exception);
                }
            });
        // Joining makes the hand-back complete before the caller reads the queue, and keeps the
        // objects list, captured by reference, alive while the thread uses it.
        finalizer.join();
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }

    Velto::GameObject* owner = nullptr;
    MonoBehaviour* stepper = nullptr;
    MonoMethod* release = nullptr;
};

// A load the test finishes by hand.
class ManualOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0F : 0.0F; }
    void Finish()
    {
        // Set before the callback, so that the coroutine resumed by InvokeCoroutine already sees
        // the operation as done.
        done = true;
        InvokeCoroutine();
    }
    bool done = false;
};

// The managed operation owns one reference, which its finalizer releases.
MonoObject* WrapOperation(AsyncOperation& operation)
{
    // A new operation starts with the test's own reference, so wrapping raises the count to 2. A
    // coroutine waiting on it makes 3, the number the tests check.
    operation.Retain();
    MonoClass* klass = GetCommonScriptingHandles().asyncOperation;
    MonoObject* managed = ScriptingObjectNew(klass);
    AsyncOperation* pointer = &operation;
    // The field holds a native pointer as a value, so the runtime is given the address of the
    // variable and copies the pointer out of it.
    mono_field_set_value(managed, mono_class_get_field_from_name(klass, "m_Ptr"), &pointer);
    return managed;
}

// What the managed operation's finalizer does, now: the test runtime's finalizers may never run.
void DropManagedOperation(MonoObject* managed)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(managed), "m_Ptr");
    AsyncOperation* pointer = nullptr;
    mono_field_get_value(managed, field, &pointer);
    AsyncOperation* none = nullptr;
    // Clearing the field before the release means the managed object's reference is given up once:
    // a second call on the same object reads null and does nothing.
    mono_field_set_value(managed, field, &none);
    if (pointer != nullptr)
        pointer->Release();
}
} // namespace

TEST_F(CoroutineTest, YieldNullInUpdateResumesAfterUpdateOfTheNextFrame)
{
    MonoObject* name = Text("YieldNull");
    // Starting from inside Update puts the first step into frame 1: a@1 follows Update@1, and each
    // later step comes one frame on, after that frame's Update.
    SetField(*stepper, "startInUpdate", name);
    RunFrames(3);
    EXPECT_EQ(Trace(), "Update@1 a@1 Update@2 b@2 Update@3 c@3");
    EXPECT_EQ(CoroutineCount(), 0);
}

TEST_F(CoroutineTest, CoroutineEndingInItsFirstStepReturnsNullAndLeavesNoRecord)
{
    // The first step runs inside the start call, which is why the trace shows frame 0 although no
    // frame has run.
    EXPECT_EQ(Start("Finishes"), nullptr);
    EXPECT_EQ(Trace(), "once@0");
    EXPECT_EQ(CoroutineCount(), 0);
}

TEST_F(CoroutineTest, EachWaitKindResumesInItsPass)
{
    struct Case
    {
        const char* method;
        float seconds;
        const char* trace;
    };
    // All cases start before frame 1. The fixed step resumes ahead of that frame's Update and the
    // end of frame after it, while 0.6 seconds have not passed by frame 2 but have by frame 3.
    const Case cases[] = {
        {"WaitSeconds", 0.0F, "Update@1 waited@1 Update@2 Update@3"}, // due at once, still next frame
        {"WaitSeconds", 0.6F, "Update@1 Update@2 Update@3 waited@3"},
        {"WaitFixed", 0.0F, "fixed@1 Update@1 Update@2 Update@3"},
        {"WaitEndOfFrame", 0.0F, "Update@1 eof@1 Update@2 Update@3"},
    };
    for (const Case& c : cases)
    {
        // Restarts the frame numbers along with the trace; without it the later cases could not
        // begin at Update@1 again.
        ResetTrace();
        float seconds = c.seconds;
        // A float field takes the address of the value, whereas a string field, as in
        // startInUpdate, takes the object itself.
        SetField(*stepper, "seconds", &seconds);
        EXPECT_NE(Start(c.method), nullptr) << c.method;
        RunFrames(3);
        EXPECT_EQ(Trace(), c.trace) << c.method << " " << c.seconds;
        EXPECT_EQ(CoroutineCount(), 0);
    }
}

TEST_F(CoroutineTest, WaiterResumesWhenTheOtherEndsAndASecondWaiterEnds)
{
    LogListenerCapture log;
    Start("Outer");
    // It tries to wait on the inner coroutine that Outer already waits for. The attempt is logged
    // and the coroutine ends, so it adds nothing to the trace.
    Start("SecondWaiter");
    EXPECT_TRUE(
        log.Contains("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                     "can wait for another coroutine!"));
    RunFrames(2);
    // outer@1 stands in the same frame as inner1@1: the waiter goes on as soon as the other
    // coroutine ends, without losing a frame.
    EXPECT_EQ(Trace(), "inner0@0 Update@1 inner1@1 outer@1 Update@2");
    EXPECT_EQ(CoroutineCount(), 0);
}

TEST_F(CoroutineTest, YieldingAFinishedCoroutineContinuesInTheSameStep)
{
    Start("WaitOnFinished");
    RunFrames(3);
    // before@2 and after@2 share a frame, since yielding a coroutine that has already ended does
    // not suspend the caller.
    EXPECT_EQ(Trace(), "inner0@0 Update@1 inner1@1 Update@2 before@2 after@2 Update@3");
    EXPECT_EQ(CoroutineCount(), 0);
}

TEST_F(CoroutineTest, StopByNameCancelsThePendingStepOfALaterCoroutine)
{
    LogListenerCapture log;
    // Looping is started first, so two continuations are pending on the same behaviour when Named
    // is stopped. Cancelling the wrong one would end the loop entries and let Named take another
    // step.
    Start("Looping");
    MonoObject* coroutine = StartCoroutineByName(*stepper, "Named", Box(mono_get_int32_class(), 5));
    EXPECT_NE(coroutine, nullptr);
    StopCoroutineByName(*stepper, "Named");
    RunFrames(2);
    EXPECT_EQ(Trace(), "loop@0 named0@0 Update@1 loop@1 Update@2 loop@2");
    EXPECT_EQ(CoroutineCount(), 1);
    // Stopping by name removes the pending step itself, so nothing fires later to log this.
    // Stopping by handle, in the next test, leaves the step pending.
    EXPECT_FALSE(log.Contains("Coroutine continue failure"));

    Call(*stepper, "StartKept");
    Call(*stepper, "StopKept");
    EXPECT_EQ(CoroutineCount(), 1);
    StopAllCoroutines(*stepper);
    EXPECT_EQ(CoroutineCount(), 0);
    EXPECT_EQ(GetDelayedCallManager().HasDelayedCall(PPtr<Object>(stepper), &Coroutine::ContinueCoroutine),
              false);
}

TEST_F(CoroutineTest, StopByHandleLetsThePendingStepFindNoOwner)
{
    LogListenerCapture log;
    MonoObject* name = Text("Looping");
    SetField(*stepper, "startInUpdate", name);
    RunFrame();
    Call(*stepper, "StopHandle");
    // The record leaves the list at once, but its continuation is still scheduled. It fires in a
    // later frame, finds no owner, logs the failure and adds no loop entry.
    EXPECT_EQ(CoroutineCount(), 0);
    RunFrames(2);
    EXPECT_EQ(Trace(), "Update@1 loop@1 Update@2 Update@3");
    EXPECT_TRUE(log.Contains("Coroutine continue failure"));
}

TEST_F(CoroutineTest, DeactivationStopsEveryCoroutineForGood)
{
    Start("Looping");
    Start("Outer");
    owner->SetActive(false);
    // Outer has also started an inner coroutine, and deactivation must clear that one as well as
    // the two started here.
    EXPECT_EQ(CoroutineCount(), 0);
    owner->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(Trace(), "loop@0 inner0@0 Update@1 Update@2");

    owner->SetActive(false);
    LogListenerCapture log;
    // Calling Looping directly only creates the enumerator; its body does not run until a
    // coroutine steps it.
    EXPECT_EQ(StartCoroutineManaged(*stepper, Call(*stepper, "Looping")), nullptr);
    EXPECT_TRUE(
        log.Contains("Coroutine couldn't be started because the the game object 'Owner' is inactive!"));
    EXPECT_EQ(StartCoroutineByName(*stepper, "Looping", nullptr), nullptr);
    EXPECT_TRUE(log.Contains(
        "Coroutine 'Looping' couldn't be started because the the game object 'Owner' is inactive!"));
    // The object must be active again, or the start would stop at the inactive check and never
    // report the missing method.
    owner->SetActive(true);
    EXPECT_EQ(StartCoroutineByName(*stepper, "Missing", nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Coroutine 'Missing' couldn't be started!"));
}

TEST_F(CoroutineTest, ExceptionInAStepEndsTheCoroutineAndIsLogged)
{
    LogListenerCapture log;
    Start("ThrowsLater");
    // The first step yields normally and the coroutine is listed; the exception comes from the
    // second step, in the next frame.
    EXPECT_EQ(CoroutineCount(), 1);
    RunFrame();
    EXPECT_TRUE(log.Contains("step failed"));
    EXPECT_EQ(CoroutineCount(), 0);
}

TEST_F(CoroutineTest, AsyncOperationResumesOnCompletionAndOnlyOneCoroutineWaitsOnIt)
{
    LogListenerCapture log;
    ManualOperation* operation = new ManualOperation();
    MonoObject* managed = WrapOperation(*operation);
    Call(*stepper, "StartEnumerator", Text("Looping")); // keeps the frame lines apart from the waits
    // Each Invoke makes a new enumerator over the same managed operation, so one invocation serves
    // all three coroutines of this test.
    ScriptingInvocation first(mono_object_get_class(stepper->GetInstance()), "YieldOperation");
    first.object = stepper->GetInstance();
    first.arguments.AddObject(managed);
    StartCoroutineManaged(*stepper, first.Invoke());
    EXPECT_TRUE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetRetainCount(), 3);

    // A second coroutine yielding the same operation is told so and resumes next frame.
    StartCoroutineManaged(*stepper, first.Invoke());
    EXPECT_TRUE(
        log.Contains("This asynchronous operation is already being yielded from another coroutine. An "
                     "asynchronous operation can only be yielded once."));
    RunFrame();
    // The one operation@1 entry is from the second coroutine. The first is still hooked to the
    // operation.
    EXPECT_EQ(Trace(), "loop@0 Update@1 loop@1 operation@1");

    CallStatic("Trace", "Clear"); // the clock keeps its frame
    operation->Finish();
    // Finish resumes the first coroutine inside the call, with no frame in between, and the wait's
    // reference is dropped: 3 becomes 2.
    EXPECT_EQ(Trace(), "operation@0");
    EXPECT_EQ(operation->GetRetainCount(), 2);

    // Already done: next frame.
    CallStatic("Trace", "Clear"); // the clock keeps its frame
    StartCoroutineManaged(*stepper, first.Invoke());
    // Yielding a finished operation still suspends until the next frame, unlike yielding a
    // finished coroutine.
    EXPECT_EQ(Trace(), "");
    RunFrame();
    EXPECT_EQ(Trace(), "Update@2 loop@2 operation@2");
    // Gives up the test's own reference; dropping the managed one next takes the count from 1 to
    // 0.
    operation->Release();
    DropManagedOperation(managed);
}

TEST_F(CoroutineTest, StoppingAnOperationWaitUnhooksTheOperation)
{
    ManualOperation* operation = new ManualOperation();
    ScriptingInvocation yield(mono_object_get_class(stepper->GetInstance()), "YieldOperation");
    yield.object = stepper->GetInstance();
    MonoObject* managed = WrapOperation(*operation);
    yield.arguments.AddObject(managed);
    StartCoroutineManaged(*stepper, yield.Invoke());
    StopAllCoroutines(*stepper);
    // Stopping the wait must remove both the callback and its reference, 3 back to 2. Otherwise
    // Finish would resume a coroutine that was stopped.
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetRetainCount(), 2);
    operation->Finish(); // nothing left to resume or release
    EXPECT_EQ(Trace(), "");
    operation->Release();
    DropManagedOperation(managed);
}

TEST_F(CoroutineTest, FinalizerHandBackIsQueuedAndTheMainThreadReleasesNextFrame)
{
    MonoObject* running = Start("Looping");
    MonoObject* finished = Start("Inner");
    ASSERT_NE(running, nullptr);
    ASSERT_NE(finished, nullptr);
    // Fetched before the hand-back, which clears the link from the managed object to its record.
    Coroutine* runningRecord = GetCoroutineRecord(running);
    RunFrame(); // Inner ends; its record stays for its managed object

    ReleaseOnFinalizerThread({running, finished, finished}); // once only
    // Three calls queue two records: the first call on finished clears its link, so the second
    // finds nothing to hand back.
    EXPECT_EQ(GetQueuedCoroutineReleaseCount(), 2);
    EXPECT_EQ(GetCoroutineRecord(running), nullptr);
    EXPECT_TRUE(runningRecord->m_IsReferencedByMono != 0); // untouched off the main thread

    RunFrame();
    EXPECT_EQ(GetQueuedCoroutineReleaseCount(), 0);
    EXPECT_EQ(runningRecord->m_IsReferencedByMono, 0);
    // Losing its managed object does not stop a coroutine. The looping record stays in the list,
    // which is also why it can still be read after the release.
    EXPECT_EQ(CoroutineCount(), 1);
    StopAllCoroutines(*stepper);
    EXPECT_EQ(CoroutineCount(), 0);
}

// At quit the engine's objects and managers go before the runtime's last finalizers run: the
// hand-back still finds the record without the scripting manager.
TEST_F(CoroutineTest, FinalizerHandBackWorksOnceTheScriptingManagerIsGone)
{
    MonoObject* running = Start("Looping");
    ASSERT_NE(running, nullptr);
    Coroutine* record = GetCoroutineRecord(running);
    ASSERT_NE(record, nullptr);
    Object* manager = GetGameManagerIfExists(kMonoManagerSlot);
    ASSERT_NE(manager, nullptr);
    // The slot is empty only during the hand-back. The manager itself is kept and put back before
    // the next frame runs, and no assertion in between can leave this test early.
    SetGameManagerByIndex(kMonoManagerSlot, nullptr);
    ReleaseOnFinalizerThread({running});
    SetGameManagerByIndex(kMonoManagerSlot, manager);
    EXPECT_EQ(GetQueuedCoroutineReleaseCount(), 1);
    EXPECT_EQ(GetCoroutineRecord(running), nullptr);

    RunFrame();
    EXPECT_EQ(GetQueuedCoroutineReleaseCount(), 0);
    EXPECT_EQ(record->m_IsReferencedByMono, 0);
    StopAllCoroutines(*stepper);
    EXPECT_EQ(CoroutineCount(), 0);
}

// Uses the base fixture, so there is no Stepper and no Update entry in the trace. Start runs in
// frame 1, and its enumerator's second step follows in frame 2.
TEST_F(ScriptSceneTest, StartReturningAnEnumeratorRunsAsACoroutine)
{
    Velto::GameObject* gameObject = NewGameObject("Starter");
    AddScript(*gameObject, "CoroutineStart");
    RunFrame();
    RunFrame();
    EXPECT_EQ(Trace(), "start0@1 start1@2");
}
