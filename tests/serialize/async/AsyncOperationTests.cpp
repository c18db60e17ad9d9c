// Reference counting and the coroutine hand-off of asynchronous operations.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/PersistentManager.h"
#include "tests/serialize/async/AsyncTestSupport.h"

using namespace async_test;

namespace
{
class AsyncOperationTest : public ::testing::Test
{
protected:
    // Classes must be registered before Object::CreateByClassID can make the game objects that
    // several tests use as behaviours. Calling this for each test is cheap, since the work is done
    // once per process.
    void SetUp() override { EnsureAsyncTestEnvironment(); }
};

TEST_F(AsyncOperationTest, LastReleaseDeletesTheOperation)
{
    // The counter is static and shared by the whole test process, so the test compares against a
    // reading taken here instead of against zero.
    const int destroyedBefore = ScriptedOperation::DestroyedCount();
    ScriptedOperation* operation = new ScriptedOperation(1, nullptr);
    // A new operation already carries its creator's reference, which is why a test that makes one
    // ends with a single Release and no Retain.
    EXPECT_EQ(1, operation->GetRetainCount());
    operation->Retain();
    operation->Release();
    EXPECT_EQ(destroyedBefore, ScriptedOperation::DestroyedCount());
    EXPECT_EQ(1, operation->GetRetainCount());
    // This drops the last reference, so the pointer dangles from here on and only the static
    // counter may still be read.
    operation->Release();
    EXPECT_EQ(destroyedBefore + 1, ScriptedOperation::DestroyedCount());
}

// The loading thread publishes a load's progress into the operation while the main thread reads
// it (a data race before the published value was atomic; the thread sanitizer shows it).
TEST_F(AsyncOperationTest, LoadProgressPublishedOnTheLoadingThreadReadsWholeOnTheMainThread)
{
    ScriptedOperation* operation = new ScriptedOperation(1, nullptr);
    const int steps = 20000;
    // The 20000 advances of one step each share a range of 0.9, so the value must end there and
    // not at 1.0.
    LoadProgress progress(operation->GetProgressOutput(), 0.9F, steps);
    std::atomic<bool> finished(false);
    std::thread loader(
        [&progress, &finished]
        {
            for (int i = 0; i < steps; ++i)
                LoadProgress::Advance(&progress, 1);
            finished.store(true);
        });
    float last = 0.0F;
    bool ordered = true;
    // The loop also ends at the first reading that goes backwards or beyond the range. If the
    // loader finishes before the first check, the body never runs and ordered stays true.
    while (!finished.load() && ordered)
    {
        const float now = operation->GetProgress();
        ordered = now >= last && now <= 0.9F + 1e-6F;
        last = now;
    }
    // The join is needed on both ways out of the loop: the thread holds references to locals and
    // writes into the operation, which is released below.
    loader.join();
    EXPECT_TRUE(ordered) << last;
    EXPECT_NEAR(0.9F, operation->GetProgress(), 1e-6F);
    operation->Release();
}

TEST_F(AsyncOperationTest, DefaultsOfTheBaseAndTheLoadingOperation)
{
    ScriptedOperation* operation = new ScriptedOperation(1, nullptr);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(0.0F, operation->GetProgress());
    EXPECT_EQ(0, operation->GetPriority());
    // A negative value must come back unchanged, so priorities are not clamped at zero.
    operation->SetPriority(-7);
    EXPECT_EQ(-7, operation->GetPriority());
    EXPECT_FALSE(operation->MustCompleteNextFrame());
    operation->Release();
}

TEST_F(AsyncOperationTest, InvokeResumesALiveBehaviourThenCleansUpOnce)
{
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    ScriptedOperation* operation = new ScriptedOperation(1, nullptr);
    CoroutineRecord record;
    operation->SetCoroutineCallback(&RecordCompletion, behaviour, &record, &RecordCleanup);
    EXPECT_TRUE(operation->HasCoroutineCallback());

    // One invoke runs the completion and then lets the coroutine go through the cleanup, so both
    // counters reach one and the hook is empty afterwards.
    operation->InvokeCoroutine();
    EXPECT_EQ(1, record.completions);
    EXPECT_EQ(1, record.cleanups);
    EXPECT_EQ(behaviour, record.lastBehaviour);
    EXPECT_FALSE(operation->HasCoroutineCallback());

    // Unhooked: neither a second invoke nor a cleanup calls anything.
    operation->InvokeCoroutine();
    operation->CleanupCoroutine();
    EXPECT_EQ(1, record.completions);
    EXPECT_EQ(1, record.cleanups);
    operation->Release();
    DeleteObject(behaviour);
}

TEST_F(AsyncOperationTest, DestroyedBehaviourGetsOnlyTheCleanup)
{
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    ScriptedOperation* operation = new ScriptedOperation(1, nullptr);
    CoroutineRecord record;
    operation->SetCoroutineCallback(&RecordCompletion, behaviour, &record, &RecordCleanup);
    // The behaviour dies while it is still hooked. The invoke must then skip the completion, which
    // would receive a dead object, yet still run the cleanup so that the user data can be let go.
    DeleteObject(behaviour);

    operation->InvokeCoroutine();
    EXPECT_EQ(0, record.completions);
    EXPECT_EQ(1, record.cleanups);
    operation->Release();
}

TEST_F(AsyncOperationTest, CleanupAbandonsTheCoroutineAndAllNullsUnhook)
{
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    ScriptedOperation* operation = new ScriptedOperation(1, nullptr);
    CoroutineRecord record;
    operation->SetCoroutineCallback(&RecordCompletion, behaviour, &record, &RecordCleanup);
    operation->CleanupCoroutine();
    EXPECT_EQ(0, record.completions);
    EXPECT_EQ(1, record.cleanups);

    operation->SetCoroutineCallback(&RecordCompletion, behaviour, &record, &RecordCleanup);
    // Setting nulls drops the hook silently. The cleanup count stays at the 1 left by
    // CleanupCoroutine above; running the replaced hook's cleanup would make it 2.
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation->InvokeCoroutine();
    EXPECT_EQ(0, record.completions);
    EXPECT_EQ(1, record.cleanups);
    operation->Release();
    DeleteObject(behaviour);
}

// A resumed coroutine that waits on the same operation again keeps its new hook.
TEST_F(AsyncOperationTest, ResumedCoroutineMayHookAgain)
{
    Object* behaviour = Object::CreateByClassID(kClassIDGameObject);
    ScriptedOperation* operation = new ScriptedOperation(1, nullptr);
    // The callback is a plain function pointer, so the lambda below cannot capture anything; what
    // it needs travels through the user data in this struct.
    struct Rehook
    {
        ScriptedOperation* operation;
        Object* behaviour;
        CoroutineRecord second;
    } rehook{operation, behaviour, {}};
    operation->SetCoroutineCallback(
        [](Object*, void* userData)
        {
            Rehook* self = static_cast<Rehook*>(userData);
            self->operation->SetCoroutineCallback(&RecordCompletion, self->behaviour, &self->second,
                                                  &RecordCleanup);
        },
        behaviour, &rehook, nullptr);
    // The callback installs the second hook while this invoke is still in progress. If the invoke
    // cleared the hook after calling back, the new one would be lost and the assertion below would
    // fail.
    operation->InvokeCoroutine();
    ASSERT_TRUE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    EXPECT_EQ(1, rehook.second.completions);
    EXPECT_EQ(1, rehook.second.cleanups);
    operation->Release();
    DeleteObject(behaviour);
}
} // namespace
