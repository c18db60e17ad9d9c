// The loading thread and the main-thread step, over operations whose halves the tests script.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "Runtime/core/threads/Thread.h"
#include "tests/serialize/async/AsyncTestSupport.h"

using namespace async_test;

namespace
{
// Owns what the tests make: one reference to each operation from Make, and the gates from NewGate.
// Both outlive the manager, whose thread may be using them until it ends.
class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureAsyncTestEnvironment();
        m_Manager.reset(new PreloadManager());
    }
    void TearDown() override
    {
        // Nothing may stay closed on the loading thread when the manager goes.
        for (Gate* gate : m_Gates)
            gate->Open();
        // The manager goes first, while operations and gates still exist. The gates are deleted
        // last because operations hold bare pointers to them.
        m_Manager.reset();
        for (ScriptedOperation* operation : m_Operations)
            operation->Release();
        for (Gate* gate : m_Gates)
            delete gate;
    }

    // The test keeps the creator's reference until the end.
    ScriptedOperation* Queue(int tag, int priority = 0)
    {
        ScriptedOperation* operation = Make(tag);
        // The priority is set before queueing, since the thread may select the operation as soon
        // as it is in the queue.
        operation->SetPriority(priority);
        m_Manager->AddToQueue(operation);
        return operation;
    }
    ScriptedOperation* Make(int tag)
    {
        ScriptedOperation* operation = new ScriptedOperation(tag, &m_Log);
        m_Operations.push_back(operation);
        return operation;
    }
    Gate* NewGate()
    {
        m_Gates.push_back(new Gate());
        return m_Gates.back();
    }
    // Queues an operation that holds the loading thread inside its heavy half until the gate opens.
    ScriptedOperation* QueueBlocker(int tag, Gate*& gate)
    {
        gate = NewGate();
        ScriptedOperation* blocker = Make(tag);
        // The gate must be in place before AddToQueue, or the thread could run through Perform
        // without stopping.
        blocker->gate = gate;
        m_Manager->AddToQueue(blocker);
        // On return the blocker has left the queue and occupies the thread, so whatever a test
        // queues next stays queued until the gate opens.
        EXPECT_TRUE(StepUntil(*m_Manager, [blocker] { return blocker->started.load(); }));
        return blocker;
    }
    bool AllDone()
    {
        // Covers operations made through Make, Queue and QueueBlocker. One created directly with
        // new is not tracked here.
        for (ScriptedOperation* operation : m_Operations)
        {
            if (!operation->IsDone())
                return false;
        }
        return true;
    }

    std::unique_ptr<PreloadManager> m_Manager;
    std::vector<ScriptedOperation*> m_Operations;
    std::vector<Gate*> m_Gates;
    OperationLog m_Log;
};

TEST_F(PreloadManagerTest, HighestPriorityFirstThenQueueOrderAndTheRunningOneIsNotInterrupted)
{
    Gate* gate = nullptr;
    // With the thread held, the remaining operations are all queued before it makes its next
    // selection, so the order does not depend on timing.
    QueueBlocker(1, gate);
    Queue(2);
    ScriptedOperation* raisedLater = Queue(3);
    Queue(4, 5);
    Queue(5, 5);
    Queue(6);
    // Priorities count when the thread selects, not when the operation was queued.
    raisedLater->SetPriority(9);
    gate->Open();

    ASSERT_TRUE(StepUntil(*m_Manager, [this] { return AllDone(); }));
    // Operation 1 was already running. Then 3 wins with its raised priority 9, 4 and 5 follow with
    // 5 in queue order, and 2 and 6 come last with 0.
    EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 2, 6}), m_Log.Get());
}

TEST_F(PreloadManagerTest, LoadingOrQueuedWhileTheThreadIsInsideAnOperation)
{
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
    ScriptedOperation* queued = Queue(1);
    // Queued but the thread has not started yet.
    EXPECT_TRUE(m_Manager->IsLoadingOrQueued());
    ASSERT_TRUE(StepUntil(*m_Manager, [queued] { return queued->IsDone(); }));

    Gate* gate = nullptr;
    QueueBlocker(2, gate);
    // The running operation is no longer in the queue, so a count of 0 does not mean idle;
    // IsLoadingOrQueued has to consider the thread as well.
    EXPECT_EQ(0, m_Manager->GetQueuedCount());
    EXPECT_TRUE(m_Manager->IsLoadingOrQueued());
    gate->Open();
    ASSERT_TRUE(StepUntil(*m_Manager, [this] { return !m_Manager->IsLoadingOrQueued(); }));
}

TEST_F(PreloadManagerTest, DisallowedActivationHoldsTheThreadUntilAllowed)
{
    ScriptedOperation* scene = Make(1);
    scene->hasLightHalf = true;
    scene->allowActivation = false;
    m_Manager->AddToQueue(scene);
    ScriptedOperation* later = Queue(2);

    // The heavy half is over at this point and the thread has handed the operation to the main
    // thread for its light half.
    ASSERT_TRUE(
        StepUntil(*m_Manager, [this, scene] { return m_Manager->GetAwaitingIntegration() == scene; }));
    // Unforced steps must leave the held operation alone, however many there are. The next
    // operation cannot start meanwhile, because the thread does not go on until this one is
    // integrated.
    for (int i = 0; i < 20; ++i)
        m_Manager->UpdatePreloading(false);
    EXPECT_FLOAT_EQ(0.9F, scene->GetProgress());
    EXPECT_FALSE(scene->IsDone());
    EXPECT_EQ(0, scene->integrateCalls);
    EXPECT_FALSE(later->started);
    EXPECT_EQ(1, m_Manager->GetQueuedCount());

    scene->SetAllowSceneActivation(true);
    // One step after the permission is enough, with no waiting: the heavy half finished long
    // before.
    m_Manager->UpdatePreloading(false);
    EXPECT_TRUE(scene->IsDone());
    EXPECT_FLOAT_EQ(1.0F, scene->GetProgress());
    EXPECT_EQ(1, scene->integrateCalls);
    ASSERT_TRUE(StepUntil(*m_Manager, [later] { return later->IsDone(); }));
}

TEST_F(PreloadManagerTest, ForcedStepIntegratesDespiteDisallowedActivation)
{
    ScriptedOperation* scene = Make(1);
    scene->hasLightHalf = true;
    scene->allowActivation = false;
    m_Manager->AddToQueue(scene);
    ASSERT_TRUE(
        StepUntil(*m_Manager, [this, scene] { return m_Manager->GetAwaitingIntegration() == scene; }));
    // The argument true forces the integration; allowActivation itself is still false.
    m_Manager->UpdatePreloading(true);
    EXPECT_TRUE(scene->IsDone());
    EXPECT_EQ(1, scene->integrateCalls);
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameFinishesTheQueueInOneStep)
{
    // Sized up front because the address of each element is handed to an operation, and growing
    // the vector would move them.
    std::vector<CoroutineRecord> records(3);
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    ScriptedOperation* first = Queue(1);
    ScriptedOperation* scene = Make(2);
    scene->hasLightHalf = true;
    m_Manager->AddToQueue(scene);
    // The flag sits on the last operation, yet the ones ahead of it must be finished in the same
    // step too. It does not move the operation forward: the log still reads 1, 2, 3.
    ScriptedOperation* urgent = Make(3);
    urgent->mustCompleteNextFrame = true;
    m_Manager->AddToQueue(urgent);
    ScriptedOperation* operations[] = {first, scene, urgent};
    for (int i = 0; i < 3; ++i)
        operations[i]->SetCoroutineCallback(&RecordCompletion, behaviour, &records[i], &RecordCleanup);

    // A single call has to run the heavy halves, integrate the scene and deliver the three
    // completions.
    m_Manager->StepFromMainThread();
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(operations[i]->IsDone()) << i;
        EXPECT_EQ(1, records[i].completions) << i;
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), m_Log.Get());
    DeleteObject(behaviour);
}

// A frame-exact run: however long the loading thread takes, one step finishes everything queued
// before it and delivers the completions; an operation that waits for a step does not change that.
TEST_F(PreloadManagerTest, CompleteEachStepFinishesTheQueueWhateverTheThreadsSpeed)
{
    m_Manager->SetCompleteEachStep(true);
    std::vector<CoroutineRecord> records(3);
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    // The first operation's heavy half goes on only once the main thread has stepped a few times.
    Gate* gate = NewGate();
    ScriptedOperation* slow = Make(1);
    slow->gate = gate;
    m_Manager->AddToQueue(slow);
    ScriptedOperation* scene = Make(2);
    scene->hasLightHalf = true;
    m_Manager->AddToQueue(scene);
    ScriptedOperation* last = Queue(3);
    ScriptedOperation* operations[] = {slow, scene, last};
    for (int i = 0; i < 3; ++i)
        operations[i]->SetCoroutineCallback(&RecordCompletion, behaviour, &records[i], &RecordCleanup);
    RecordingServices services;
    int steps = 0;
    // The hook runs inside the step, on the main thread. The gate opens at the fifth texture
    // upload, so StepFromMainThread can return only if it keeps stepping while it waits for the
    // thread.
    services.onStep = [&steps, gate]
    {
        if (++steps == 5)
            gate->Open();
    };

    m_Manager->StepFromMainThread();
    EXPECT_GE(steps, 5);
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(operations[i]->IsDone()) << i;
        EXPECT_EQ(1, records[i].completions) << i;
    }
    EXPECT_EQ(1, scene->integrateCalls);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), m_Log.Get());

    // Off again, one step no longer waits for the thread.
    m_Manager->SetCompleteEachStep(false);
    Gate* closed = NewGate();
    ScriptedOperation* waiting = Make(4);
    waiting->gate = closed;
    m_Manager->AddToQueue(waiting);
    // The gate is closed during this call, so a step that still waited for the queue would never
    // return.
    m_Manager->StepFromMainThread();
    EXPECT_FALSE(waiting->IsDone());
    closed->Open();
    ASSERT_TRUE(StepUntil(*m_Manager, [waiting] { return waiting->IsDone(); }));
    DeleteObject(behaviour);
}

// A held scene activation still holds: the step that finds it allowed finishes it and what queued
// behind it, and no step before that does.
TEST_F(PreloadManagerTest, CompleteEachStepKeepsAHeldActivationUntilTheStepThatAllowsIt)
{
    m_Manager->SetCompleteEachStep(true);
    ScriptedOperation* scene = Make(1);
    scene->hasLightHalf = true;
    scene->allowActivation = false;
    m_Manager->AddToQueue(scene);
    ScriptedOperation* later = Queue(2);

    // Each of these calls has to return with the scene still parked, although the mode asks for
    // the queue to be finished. Three calls show that repeating the step does not wear the hold
    // down.
    for (int i = 0; i < 3; ++i)
    {
        m_Manager->StepFromMainThread();
        EXPECT_EQ(scene, m_Manager->GetAwaitingIntegration()) << i;
        EXPECT_FLOAT_EQ(0.9F, scene->GetProgress());
        EXPECT_FALSE(later->started) << i;
    }
    EXPECT_EQ(0, scene->integrateCalls);

    scene->SetAllowSceneActivation(true);
    // The same step goes on past the integration: it lets the thread run the operation queued
    // behind the scene and finishes that as well.
    m_Manager->StepFromMainThread();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_EQ(1, scene->integrateCalls);
    EXPECT_TRUE(later->IsDone());
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
}

// The wait would step forever while the operation it waits for keeps activation disallowed.
TEST_F(PreloadManagerTest, WaitForAllEndsWhileActivationIsDisallowed)
{
    ScriptedOperation* scene = Make(1);
    scene->hasLightHalf = true;
    scene->allowActivation = false;
    m_Manager->AddToQueue(scene);
    ScriptedOperation* later = Queue(2);
    ScriptedOperation* plain = Queue(3);

    // Nobody allows the activation here, so the wait has to integrate the scene by force before
    // the two operations behind it can run.
    m_Manager->WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_EQ(1, scene->integrateCalls);
    EXPECT_TRUE(later->IsDone());
    EXPECT_TRUE(plain->IsDone());
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, WaitForAllReturnsAtOnceWithNothingQueued)
{
    m_Manager->WaitForAllAsyncOperationsToComplete();
    // Neither constructing the manager nor waiting on an empty queue starts the loading thread; it
    // starts when there is an operation to run.
    EXPECT_FALSE(m_Manager->IsThreadRunning());
}

TEST_F(PreloadManagerTest, StopCleansUpQueuedOperationsWithoutCompletingThem)
{
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    Gate* gate = nullptr;
    ScriptedOperation* running = QueueBlocker(1, gate);
    CoroutineRecord runningRecord;
    running->SetCoroutineCallback(&RecordCompletion, behaviour, &runningRecord, &RecordCleanup);

    std::vector<CoroutineRecord> records(2);
    const int destroyedBefore = ScriptedOperation::DestroyedCount();
    for (int i = 0; i < 2; ++i)
    {
        // Made directly and not through Make, so that the fixture holds no reference and the
        // destruction can be counted.
        ScriptedOperation* queued = new ScriptedOperation(10 + i, &m_Log);
        queued->SetCoroutineCallback(&RecordCompletion, behaviour, &records[i], &RecordCleanup);
        m_Manager->AddToQueue(queued);
        // Only the queue's reference remains.
        queued->Release();
    }

    // The running operation is let go only once Stop has asked the thread to quit.
    RecordingServices services;
    // Stop has to go on stepping while it waits for the thread: the running operation is stuck at
    // its gate until a step reaches this hook.
    services.onStep = [gate] { gate->Open(); };
    m_Manager->Stop();

    EXPECT_FALSE(m_Manager->IsThreadRunning());
    // Quitting does not cut off the operation in progress. It finishes and completes normally,
    // while those still queued get the cleanup alone.
    EXPECT_EQ(1, runningRecord.completions);
    for (const CoroutineRecord& record : records)
    {
        EXPECT_EQ(0, record.completions);
        EXPECT_EQ(1, record.cleanups);
    }
    // Dropping the queue's reference was the last release for both, so the count rises by exactly
    // two.
    EXPECT_EQ(destroyedBefore + 2, ScriptedOperation::DestroyedCount());
    EXPECT_EQ((std::vector<int>{1}), m_Log.Get());
    EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
    DeleteObject(behaviour);
}

TEST_F(PreloadManagerTest, NextQueuedOperationStartsTheThreadAgainAfterStop)
{
    ScriptedOperation* first = Queue(1);
    ASSERT_TRUE(StepUntil(*m_Manager, [first] { return first->IsDone(); }));
    // Stopping ends the thread but leaves the manager usable; the next AddToQueue brings the
    // thread back.
    m_Manager->Stop();
    EXPECT_FALSE(m_Manager->IsThreadRunning());

    ScriptedOperation* second = Queue(2);
    ASSERT_TRUE(StepUntil(*m_Manager, [second] { return second->IsDone(); }));
    EXPECT_TRUE(m_Manager->IsThreadRunning());
}

TEST_F(PreloadManagerTest, StopWhileALightHalfWaitsIntegratesIt)
{
    ScriptedOperation* scene = Make(1);
    scene->hasLightHalf = true;
    scene->allowActivation = false;
    m_Manager->AddToQueue(scene);
    ASSERT_TRUE(
        StepUntil(*m_Manager, [this, scene] { return m_Manager->GetAwaitingIntegration() == scene; }));
    // Activation is still disallowed, but the thread is waiting for this light half, so Stop
    // integrates it before the thread can end.
    m_Manager->Stop();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_FALSE(m_Manager->IsThreadRunning());
}

TEST_F(PreloadManagerTest, LockPreloadingHoldsTheThreadBetweenOperations)
{
    Gate* gate = nullptr;
    ScriptedOperation* running = QueueBlocker(1, gate);
    RecordingServices services;
    // The lock waits for the running operation, stepping meanwhile.
    services.onStep = [gate] { gate->Open(); };
    // The lock comes back once the thread is between operations. The running one sits at its gate,
    // so the call has to step the main thread, whose hook opens it.
    m_Manager->LockPreloading();
    EXPECT_TRUE(running->IsDone());
    services.onStep = nullptr;

    ScriptedOperation* held = Queue(2);
    // The sleeps give the thread at least 30 milliseconds in which it could wrongly pick up the
    // operation.
    for (int i = 0; i < 30; ++i)
    {
        m_Manager->UpdatePreloading(false);
        Thread::Sleep(0.001);
    }
    EXPECT_FALSE(held->started);
    // An operation held back by the lock still counts as pending.
    EXPECT_TRUE(m_Manager->IsLoadingOrQueued());

    m_Manager->UnlockPreloading();
    ASSERT_TRUE(StepUntil(*m_Manager, [held] { return held->IsDone(); }));
}

TEST_F(PreloadManagerTest, CompletionsAreDeliveredOnTheMainThreadStep)
{
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    CoroutineRecord record;
    ScriptedOperation* operation = Queue(1);
    operation->SetCoroutineCallback(&RecordCompletion, behaviour, &record, &RecordCleanup);
    // The wait is for the record and not for IsDone, because the loading thread marks the
    // operation done before a main-thread step delivers the completion.
    ASSERT_TRUE(StepUntil(*m_Manager, [&record] { return record.completions == 1; }));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1, record.cleanups);
    // The queue's reference went with the delivery; the test's own remains.
    EXPECT_EQ(1, operation->GetRetainCount());
    DeleteObject(behaviour);
}

TEST_F(PreloadManagerTest, IntegrationBudgetFollowsTheThreadPriority)
{
    // The last two rows use values outside the named constants' rows: both 3 and -1 are expected
    // to give 0.004 seconds, the same as kBelowNormalPriority.
    const struct
    {
        int priority;
        double seconds;
    } cases[] = {{kLowPriority, 0.002},
                 {kBelowNormalPriority, 0.004},
                 {kNormalPriority, 0.010},
                 {kHighPriority, 0.050},
                 {3, 0.004},
                 {-1, 0.004}};
    for (const auto& entry : cases)
        EXPECT_DOUBLE_EQ(entry.seconds, PreloadManager::IntegrationBudgetForPriority(entry.priority))
            << entry.priority;

    EXPECT_EQ(kNormalPriority, m_Manager->GetThreadPriority());
    // No operation has been queued, so the manager must keep the priority itself while there is no
    // running thread to apply it to.
    m_Manager->SetThreadPriority(kLowPriority);
    EXPECT_EQ(kLowPriority, m_Manager->GetThreadPriority());
}

TEST(PreloadSignalTest, PostBeforeWaitIsKeptAndResetDropsIt)
{
    PreloadSignal signal;
    signal.Post();
    signal.Post();
    // Surplus posts collapse into one.
    signal.Wait();
    signal.Post();
    // The reset removes a post that nobody has waited for yet, so the waiter started below must
    // block.
    signal.Reset();
    std::atomic<bool> woke{false};
    Thread waiter;
    // Run takes a function and one pointer, so the lambda captures nothing and both addresses
    // travel in this struct. It lives on the stack and must outlast the thread.
    struct Context
    {
        PreloadSignal* signal;
        std::atomic<bool>* woke;
    } context{&signal, &woke};
    waiter.Run(
        [](void* data) -> int
        {
            Context* self = static_cast<Context*>(data);
            self->signal->Wait();
            *self->woke = true;
            return 0;
        },
        &context);
    // Gives the waiter 20 milliseconds to get through wrongly if the reset had left the post in
    // place.
    Thread::Sleep(0.02);
    EXPECT_FALSE(woke);
    signal.Post();
    // Waiting for the exit makes the check below certain, and it keeps signal, woke and context
    // alive for as long as the thread uses them.
    waiter.WaitForExit(false);
    EXPECT_TRUE(woke);
}

TEST(PreloadSignalTest, TimedWaitsEndOnAPostOrWhenTheirTimeIsUp)
{
    PreloadSignal signal;
    // Nothing has been posted, so the wait runs its full time and reports false.
    EXPECT_FALSE(signal.WaitFor(0.005));
    signal.Post();
    EXPECT_TRUE(signal.WaitFor(0.005));
    // The wait cleared it.
    EXPECT_FALSE(signal.WaitFor(0.0));

    // A post from another thread ends a long wait early.
    Thread poster;
    poster.Run(
        [](void* data) -> int
        {
            Thread::Sleep(0.01);
            static_cast<PreloadSignal*>(data)->Post();
            return 0;
        },
        &signal);
    // The 60 seconds are only a ceiling: the post comes after about 10 milliseconds, and the
    // result true says that a post ended the wait.
    EXPECT_TRUE(signal.WaitFor(60.0));
    // The poster may still be inside Post when the wait returns, so the signal on this stack has
    // to stay until the thread has ended.
    poster.WaitForExit(false);
}
} // namespace

namespace
{
// What the main thread saw of each operation: its completions and clean-ups, in delivery order.
struct MixLedger
{
    // The user data of one operation. The callbacks get a single pointer, so it has to lead both
    // to the ledger and to the tag to write there.
    struct Slot
    {
        MixLedger* ledger;
        int tag;
    };
    // No lock is needed, since the callbacks that fill both lists run on the main thread during
    // its steps, waits and stops.
    std::vector<int> completed;
    std::vector<int> cleaned;
};

void LedgerCompletion(Object* /*behaviour*/, void* userData)
{
    MixLedger::Slot* slot = static_cast<MixLedger::Slot*>(userData);
    slot->ledger->completed.push_back(slot->tag);
}

void LedgerCleanup(void* userData)
{
    MixLedger::Slot* slot = static_cast<MixLedger::Slot*>(userData);
    slot->ledger->cleaned.push_back(slot->tag);
}
} // namespace

// Random mixes of what a game does with the loading thread: operations of any priority, with and
// without a light half, held activations allowed later, heavy halves that go on only after a few
// main-thread steps, plain steps, frame-exact steps, waits for all, queueing under the preload
// lock, and a quit part-way. The ledger: every operation performs at most once and integrates
// once if it has a light half, completes once in the order the thread retired it (only one queued
// at the quit never runs, and is cleaned up without completing), and a batch queued behind a
// running operation starts highest priority first, then in queue order.
TEST_F(PreloadManagerTest, RandomMixesCompleteEveryOperationOnceInTheOrderOfItsRules)
{
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    const int priorities[] = {kLowPriority, kBelowNormalPriority, kNormalPriority, kHighPriority};
    // The loop ends after the first seed with a failure, so the trace names the seed to rerun.
    for (unsigned seed = 1; seed <= 40 && !HasFailure(); ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // The seed fixes the sequence of drawn numbers, not the timing of the loading thread, so
        // one seed can still interleave differently from run to run.
        std::mt19937 random(seed);
        auto chance = [&random](int percent) { return int(random() % 100) < percent; };
        m_Manager.reset(new PreloadManager());

        OperationLog log;
        MixLedger ledger;
        // A deque, because push_back leaves references to its elements valid. The operations keep
        // pointers to their slots, which a growing vector would move.
        std::deque<MixLedger::Slot> slots;
        // Tag i + 1 is operations[i].
        std::vector<ScriptedOperation*> operations;
        // Gates that open once the main thread has stepped to a count.
        std::vector<std::pair<Gate*, int>> timedGates;
        int steps = 0;
        RecordingServices services;
        services.onStep = [&]
        {
            ++steps;
            // Gates past their count are opened again at each later step, which changes nothing as
            // a gate never closes.
            for (std::pair<Gate*, int>& timed : timedGates)
            {
                if (steps >= timed.second)
                    timed.first->Open();
            }
        };
        // A plain operation has no light half and no gate unless given one.
        auto add = [&](bool plain, Gate* gate)
        {
            // The tag is the size before the push plus one, so the first operation has tag 1 at
            // index 0.
            ScriptedOperation* operation = new ScriptedOperation(int(operations.size()) + 1, &log);
            // The fixture keeps a reference until TearDown, so the checks can read operations that
            // the manager has already let go.
            m_Operations.push_back(operation);
            operation->SetPriority(plain ? kNormalPriority : priorities[random() % 4]);
            if (!plain)
            {
                operation->hasLightHalf = chance(50);
                // Holding activation makes sense only with a light half, so the others are always
                // allowed. Half of the non-plain operations have one and 40 percent of those are
                // held, which is about one in five.
                operation->allowActivation = !operation->hasLightHalf || chance(60);
                operation->mustCompleteNextFrame = chance(8);
                if (chance(30))
                {
                    gate = NewGate();
                    // The gate opens one to six steps from now: at step 10 the count lies between
                    // 11 and 16. At least one more main-thread step is therefore needed before the
                    // heavy half can go on.
                    timedGates.push_back({gate, steps + 1 + int(random() % 6)});
                }
            }
            operation->gate = gate;
            operations.push_back(operation);
            slots.push_back({&ledger, int(operations.size())});
            // The hook, like the gate, is set before queueing, so the operation is complete by the
            // time the thread can select it.
            operation->SetCoroutineCallback(&LedgerCompletion, behaviour, &slots.back(), &LedgerCleanup);
            m_Manager->AddToQueue(operation);
            return operation;
        };
        std::vector<std::vector<int>> batches;

        // Between 10 and 29 actions per seed.
        const int actions = 10 + int(random() % 20);
        for (int action = 0; action < actions; ++action)
        {
            switch (random() % 8)
            {
            case 0:
            case 1:
                add(false, nullptr);
                break;
            case 2:
                m_Manager->StepFromMainThread();
                break;
            case 3:
                // The mode is on for this one step only, so the plain steps of the mix stay free
                // to return early.
                m_Manager->SetCompleteEachStep(true);
                m_Manager->StepFromMainThread();
                m_Manager->SetCompleteEachStep(false);
                break;
            case 4:
                // This also finishes held activations, by force, so nothing may be pending
                // afterwards.
                m_Manager->WaitForAllAsyncOperationsToComplete();
                EXPECT_FALSE(m_Manager->IsLoadingOrQueued());
                break;
            case 5:
                for (ScriptedOperation* operation : operations)
                {
                    // The draw is made only for operations that are still held; permission is
                    // given here and never taken back.
                    if (!operation->allowActivation && chance(50))
                        operation->allowActivation = true;
                }
                break;
            case 6:
            {
                // While the lock is held the thread cannot begin any of these, so it meets them as
                // a group after the unlock.
                m_Manager->LockPreloading();
                const int count = 1 + int(random() % 3);
                for (int i = 0; i < count; ++i)
                    add(false, nullptr);
                m_Manager->UnlockPreloading();
                break;
            }
            case 7:
            {
                // Emptying the queue first makes the blocker the only candidate, so the thread is
                // certain to be inside it when the batch is queued.
                m_Manager->WaitForAllAsyncOperationsToComplete();
                Gate* gate = NewGate();
                // A plain operation keeps the gate passed in, which is not among the timed ones.
                // Steps cannot open it, so the thread stays held until the batch is complete.
                ScriptedOperation* blocker = add(true, gate);
                while (!blocker->started)
                {
                    m_Manager->UpdatePreloading(false);
                    Thread::Sleep(0.001);
                }
                std::vector<int> batch;
                const int count = 2 + int(random() % 4);
                for (int i = 0; i < count; ++i)
                {
                    add(false, nullptr);
                    // After add, the size of the list is the tag of the operation just queued.
                    batch.push_back(int(operations.size()));
                }
                batches.push_back(batch);
                gate->Open();
                break;
            }
            }
        }

        const bool quit = chance(30);
        if (quit)
        {
            m_Manager->Stop();
            EXPECT_FALSE(m_Manager->IsThreadRunning());
        }
        else
        {
            // Permissions are given up front, so this wait ends through the ordinary path and not
            // by forcing held activations.
            for (ScriptedOperation* operation : operations)
                operation->allowActivation = true;
            m_Manager->WaitForAllAsyncOperationsToComplete();
        }
        EXPECT_FALSE(m_Manager->IsLoadingOrQueued());

        const std::vector<int> performed = log.Get();
        // The log records starts and the ledger completions. They must agree because the single
        // thread retires one operation before it starts the next, and the deliveries keep that
        // order.
        EXPECT_EQ(performed, ledger.completed) << "completions in the order the thread retired them";
        for (size_t i = 0; i < operations.size(); ++i)
        {
            const int tag = int(i) + 1;
            const ScriptedOperation* operation = operations[i];
            const long performs = std::count(performed.begin(), performed.end(), tag);
            const long completions = std::count(ledger.completed.begin(), ledger.completed.end(), tag);
            EXPECT_LE(performs, 1) << tag;
            if (performs == 1)
            {
                EXPECT_TRUE(operation->IsDone()) << tag;
                EXPECT_EQ(1, completions) << tag;
                EXPECT_EQ(operation->hasLightHalf ? 1 : 0, operation->integrateCalls) << tag;
            }
            else
            {
                // An operation may be left unperformed only if the manager was stopped part-way;
                // after a full wait this is a failure.
                EXPECT_TRUE(quit) << tag << " never ran";
                EXPECT_FALSE(operation->IsDone()) << tag;
                EXPECT_EQ(0, completions) << tag;
            }
            // Completion and clean-up both let the coroutine go: once, whichever came.
            EXPECT_EQ(1, std::count(ledger.cleaned.begin(), ledger.cleaned.end(), tag)) << tag;
        }
        for (const std::vector<int>& batch : batches)
        {
            // Picks the batch's tags out of the whole log, keeping the order in which they
            // started.
            std::vector<int> started;
            for (int tag : performed)
            {
                if (std::find(batch.begin(), batch.end(), tag) != batch.end())
                    started.push_back(tag);
            }
            std::vector<int> expected = batch;
            // The sort must be stable, since equal priorities keep their queue order. Tags 7, 8
            // and 9 with normal, high and normal priority give 8, 7, 9.
            std::stable_sort(expected.begin(), expected.end(),
                             [&operations](int a, int b) {
                                 return operations[size_t(a - 1)]->GetPriority() >
                                        operations[size_t(b - 1)]->GetPriority();
                             });
            // A quit can leave the end of a batch unperformed, so only as many as started are
            // compared: those must be the first ones in the expected order. Without a quit the
            // length does not change.
            expected.resize(started.size());
            EXPECT_EQ(expected, started);
        }
        // The manager goes before the locals of this round, since its thread and callbacks use the
        // log, the ledger, the slots and the services.
        m_Manager.reset();
    }
    // The behaviour serves all seeds and is deleted last; an operation whose behaviour had died
    // would get its cleanup without a completion and upset the ledger.
    DeleteObject(behaviour);
}
