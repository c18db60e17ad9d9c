// Reads on a loading thread: objects stay out of the id map until the main thread integrates them,
// whole files with a preallocated run of ids, and the hand-over between the two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"

namespace pm_test
{
namespace
{
// Polls with short sleeps and has no time limit, so another thread must be certain to set the
// flag.
void SpinUntil(const std::atomic<bool>& flag)
{
    while (!flag.load())
        Thread::Sleep(0.001);
}

// Compares whole strings and reads the list without AddEvent's lock, so call it once the loading
// threads have been joined.
int CountEvents(const std::string& event)
{
    int count = 0;
    for (const std::string& entry : Events())
        count += entry == event ? 1 : 0;
    return count;
}

// "scene.assets": probes P1 .. P5 at local ids 1 .. 5; P3 refers to P5 and P1 to P2.
class PersistentThreadedTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: it creates the folder and the registered classes that the
        // lines below need.
        PersistentManagerTest::SetUp();
        std::vector<PersistentProbe*> probes;
        std::vector<FileObject> objects;
        for (int i = 1; i <= 5; ++i)
        {
            probes.push_back(NewProbe("P" + std::to_string(i), i));
            objects.push_back({probes.back(), i});
        }
        // Indexes are one less than the local ids: probes[2] is P3 and probes[4] is P5. The
        // references are set before WriteFile so that they end up in the file.
        probes[2]->first = probes[4];
        probes[0]->first = probes[1];
        WriteFile("scene.assets", objects);
        // With the sources gone, a probe that a test finds under an id from the file was read from
        // the file.
        DeleteSources(std::vector<Object*>(probes.begin(), probes.end()));
    }

    // Runs the call on a thread of its own, as the loading thread would.
    template <class Function> void OnLoadingThread(Function function)
    {
        std::thread loader(function);
        // Joining before returning lets the test read results and Events() without a lock. Tests
        // that need both threads running at once start their own thread instead.
        loader.join();
    }
};
} // namespace

TEST_F(PersistentThreadedTest, ThreadLoadedObjectsStayOutOfSightUntilIntegrated)
{
    // Asking for the id does not load the object; it just ties file and local id to an instance
    // id.
    const int id = IDOf("scene.assets", 1);
    Object* loaded = nullptr;
    OnLoadingThread([&] { loaded = Manager().LoadObjectThreaded(id); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Manager().FindThreadLoadedObject(id), loaded);
    EXPECT_TRUE(Manager().IsThreadLoadingObject(id));
    EXPECT_TRUE(Manager().HasThreadLoadedObjects());
    EXPECT_TRUE(Manager().IsObjectAvailable(id));
    // P1 refers to P2, yet P2 logs nothing: reading an object does not read what it refers to.
    EXPECT_EQ(Events(), (std::vector<std::string>{"P1.LoaderThread"}));

    // Asked again, the loading thread gets the same object without a second read.
    Object* again = nullptr;
    OnLoadingThread([&] { again = Manager().LoadObjectThreaded(id); });
    EXPECT_EQ(again, loaded);

    // A dereference on the main thread integrates it.
    EXPECT_EQ(Manager().LoadObject(id), loaded);
    EXPECT_EQ(Object::IDToPointer(id), loaded);
    EXPECT_FALSE(Manager().HasThreadLoadedObjects());
    // Integration adds the check and then the awake call. The loader-thread step is not repeated
    // on the main thread.
    EXPECT_EQ(Events(), (std::vector<std::string>{"P1.LoaderThread", "P1.Check", "P1.Awake(3)"}));
    // Null is the answer both for an id that has already been integrated and, on the next line,
    // for one that was never read on a loading thread.
    EXPECT_EQ(Manager().IntegrateThreadedObject(id), nullptr);
    EXPECT_EQ(Manager().IntegrateThreadedObject(IDOf("scene.assets", 2)), nullptr);
}

TEST_F(PersistentThreadedTest, BatchLoadsSkipZerosRepeatsLoadedAndMissingIds)
{
    const int idB = IDOf("scene.assets", 2);
    ASSERT_NE(Manager().LoadObject(idB), nullptr);
    Events().clear();
    // Of the six entries just the first causes a read: then come a zero, a repeat, the object
    // loaded above, a file that does not exist and a local id beyond the file's five.
    const int ids[] = {IDOf("scene.assets", 1), 0, IDOf("scene.assets", 1), idB, IDOf("missing.assets", 1),
                       IDOf("scene.assets", 9)};
    std::atomic<float> published(0.0F);
    LoadProgress progress(&published, 0.5F, 6);
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids, 6, &progress); });
    EXPECT_EQ(Events(), (std::vector<std::string>{"P1.LoaderThread"}));
    // Skipped entries count as progress too. 6 of 6 done, times the share of 0.5, publishes 0.5;
    // otherwise a batch with skipped ids would never reach its full share.
    EXPECT_EQ(progress.current, 6);
    EXPECT_FLOAT_EQ(published.load(), 0.5F);
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    EXPECT_NE(Manager().FindThreadLoadedObject(ids[0]), nullptr);
    EXPECT_TRUE(Manager().FindThreadLoadedObject(ids[0])->IsPersistent());

    Manager().IntegrateAllThreadedObjects();
    EXPECT_NE(Object::IDToPointer(ids[0]), nullptr);
    EXPECT_EQ(CountEvents("P1.Awake(3)"), 1);
}

TEST_F(PersistentThreadedTest, IntegrationWaitsForTheFlagAndTakesOneObjectForABudgetOfZero)
{
    const int ids[] = {IDOf("scene.assets", 1), IDOf("scene.assets", 2), IDOf("scene.assets", 3)};
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids, 3, nullptr); });

    // Only a loading thread waiting for integration lets the main thread integrate.
    Manager().IntegrateThreadedObjects(1.0);
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);

    // The loader blocks inside WaitForIntegration, so this flag turns true after integration has
    // finished.
    std::atomic<bool> waited(false);
    std::thread loader(
        [&]
        {
            Manager().WaitForIntegration();
            waited = true;
        });
    // The new thread may not have reached its wait yet, and integrating before it does would have
    // no effect, as shown above.
    while (!Manager().IsIntegrationAllowed())
        Thread::Sleep(0.001);
    for (int integrated = 1; integrated <= 3; ++integrated)
    {
        // A budget of 0 still moves one object per call, in load order: after call 1 just ids[0]
        // is in the id map, after call 2 ids[0] and ids[1], after call 3 all three.
        Manager().IntegrateThreadedObjects(0.0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Object::IDToPointer(ids[i]) != nullptr, i < integrated) << "call " << integrated;
    }
    loader.join();
    EXPECT_TRUE(waited);
    // The permission ends with the wait, so a later batch needs a new wait before it can be
    // integrated this way.
    EXPECT_FALSE(Manager().IsIntegrationAllowed());
    EXPECT_FALSE(Manager().HasThreadLoadedObjects());
}

TEST_F(PersistentThreadedTest, WholeFileWithAPreallocatedRun)
{
    // Taken before the load, because the expected ids below are worked out from it.
    const int counter = Manager().GetRemapper().GetInstanceIDCounter();
    DynamicArray<int32_t> localIDs;
    DynamicArray<int32_t> instanceIDs;
    std::atomic<float> published(0.0F);
    LoadProgress progress(&published, 0.9F, 0);
    int result = -1;
    OnLoadingThread(
        [&]
        {
            // With a count of -1 and empty lists the load covers the whole file and fills both
            // lists itself. It also sets the progress total, which started at 0.
            result = Manager().LoadFileCompletelyThreaded("scene.assets", localIDs, instanceIDs, -1, true,
                                                          &progress);
        });
    ASSERT_EQ(result, 0);
    ASSERT_EQ(localIDs.Size(), 5u);
    ASSERT_EQ(instanceIDs.Size(), 5u);
    // Largest local id 5: the counter moves by 2 + 10; local id 3 is first + 6.
    const int first = counter + 2;
    // Local id n gets first + 2 * n. From a counter of 100, first is 102, P3 gets 108, P5 gets
    // 112, and the counter ends at 112, the last id used.
    EXPECT_EQ(Manager().GetRemapper().GetInstanceIDCounter(), counter + 12);
    EXPECT_EQ(instanceIDs[2], first + 6);
    EXPECT_EQ(progress.total, 5);
    EXPECT_EQ(progress.current, 5);
    EXPECT_FLOAT_EQ(published.load(), 0.9F);

    // The run ends with the load: the objects are not persistent and no longer tied to the file.
    PersistentProbe* p3 = static_cast<PersistentProbe*>(Manager().FindThreadLoadedObject(first + 6));
    ASSERT_NE(p3, nullptr);
    EXPECT_FALSE(p3->IsPersistent());
    // The reference to P5 was translated with the same rule, 2 * 5 = 10, so it points into the new
    // run.
    EXPECT_EQ(p3->first.GetInstanceID(), first + 10);
    ObjectFileLocation location;
    EXPECT_FALSE(Manager().GetRemapper().InstanceIDToLocation(first + 6, location));
    EXPECT_EQ(Manager().GetRemapper().GetPreallocatedFileIndex(), -1);

    ObjectAwakeQueue queue(kMemTempAlloc);
    // Extraction hands the objects to the queue. The manager no longer holds them, and the id map
    // does not know them until the queue registers them.
    Manager().ExtractThreadLoadedObjects(queue);
    EXPECT_FALSE(Manager().HasThreadLoadedObjects());
    EXPECT_EQ(queue.GetBucketSize(ObjectAwakeQueue::kAssetBucket), 5u);
    EXPECT_EQ(Object::IDToPointer(first + 6), nullptr);
    Events().clear();
    // Registering comes before waking so that references between the five, such as P3 to P5, can
    // be resolved through the id map.
    queue.RegisterAllInObjectTable();
    Manager().AwakeObjects(queue);
    EXPECT_EQ(Object::IDToPointer(first + 6), p3);
    // The checks of all five objects come before the first awake call, so no object wakes beside
    // one that is still unchecked.
    EXPECT_EQ(Events(), (std::vector<std::string>{"P1.Check", "P2.Check", "P3.Check", "P4.Check", "P5.Check",
                                                  "P1.Awake(3)", "P2.Awake(3)", "P3.Awake(3)", "P4.Awake(3)",
                                                  "P5.Awake(3)"}));
    EXPECT_EQ(DynamicObjectCast<PersistentProbe>(p3->first)->number, 5);

    DynamicArray<int32_t> none;
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded("missing.assets", none, instanceIDs, -1, true, nullptr),
              1);
}

TEST_F(PersistentThreadedTest, ARunThatWouldPassTheLargestIdFallsBackToFileIds)
{
    // Preallocating 2 x 5 ids here would pass INT_MAX - 1 and wrap into run-time ids.
    Manager().GetRemapper().SetInstanceIDCounter(INT_MAX - 11);
    DynamicArray<int32_t> localIDs;
    DynamicArray<int32_t> instanceIDs;
    int result = -1;
    OnLoadingThread(
        [&] {
            result = Manager().LoadFileCompletelyThreaded("scene.assets", localIDs, instanceIDs, -1, true,
                                                          nullptr);
        });
    ASSERT_EQ(result, 0);
    ASSERT_EQ(instanceIDs.Size(), 5u);
    for (uint32_t i = 0; i < instanceIDs.Size(); ++i)
    {
        // Ids still come from the counter, one at a time, so they lie above the value set at the
        // start.
        EXPECT_GT(instanceIDs[i], INT_MAX - 11);
        Object* object = Manager().FindThreadLoadedObject(instanceIDs[i]);
        ASSERT_NE(object, nullptr);
        // Unlike objects of a preallocated run, these stay persistent after the load.
        EXPECT_TRUE(object->IsPersistent());
    }
    // Five steps of 2 from INT_MAX - 11 end exactly at INT_MAX - 1, so the ids just fit.
    EXPECT_EQ(instanceIDs[4], INT_MAX - 1);
    Manager().IntegrateAllThreadedObjects();
}

TEST_F(PersistentThreadedTest, WholeFileWithoutPreallocationLeavesLoadedObjectsAlone)
{
    ASSERT_NE(Manager().LoadObject(IDOf("scene.assets", 4)), nullptr);
    Events().clear();
    DynamicArray<int32_t> localIDs;
    localIDs.PushBack(4);
    localIDs.PushBack(2);
    localIDs.PushBack(5);
    DynamicArray<int32_t> instanceIDs;
    // The count of 2 limits the batch to local ids 4 and 2; the 5 in the list is not read.
    OnLoadingThread(
        [&]
        { Manager().LoadFileCompletelyThreaded("scene.assets", localIDs, instanceIDs, 2, false, nullptr); });
    ASSERT_EQ(instanceIDs.Size(), 2u);
    // P4 is already loaded, so its slot holds 0 instead of an id. Callers must expect zeros in
    // this list.
    EXPECT_EQ(instanceIDs[0], 0);
    EXPECT_EQ(instanceIDs[1], IDOf("scene.assets", 2));
    EXPECT_EQ(Events(), (std::vector<std::string>{"P2.LoaderThread"}));
    Manager().IntegrateAllThreadedObjects();
}

// The loading set keeps a local id named twice in one batch from being read twice; the ids that
// mark the thread-loaded tables' empty and erased slots are never anyone's entry.
TEST_F(PersistentThreadedTest, AWholeFileBatchReadsARepeatedLocalIdOnce)
{
    DynamicArray<int32_t> localIDs;
    for (int32_t localID : {3, 1, 3, 1})
        localIDs.PushBack(localID);
    DynamicArray<int32_t> instanceIDs;
    LoadProgress progress(nullptr, 1.0F, 4);
    OnLoadingThread(
        [&]
        { Manager().LoadFileCompletelyThreaded("scene.assets", localIDs, instanceIDs, 4, true, &progress); });
    ASSERT_EQ(instanceIDs.Size(), 4u);
    // The repeat gets the id of the first mention, so the result list stays parallel to the list
    // of local ids.
    EXPECT_EQ(instanceIDs[0], instanceIDs[2]);
    EXPECT_EQ(progress.current, 4);
    // Reads follow the order of the request, 3 before 1, and not the order of local ids.
    EXPECT_EQ(Events(), (std::vector<std::string>{"P3.LoaderThread", "P1.LoaderThread"}));
    for (int marker : {INT_MIN, INT_MIN + 1})
    {
        EXPECT_FALSE(Manager().IsThreadLoadingObject(marker));
        EXPECT_EQ(Manager().FindThreadLoadedObject(marker), nullptr);
        EXPECT_EQ(Manager().IntegrateThreadedObject(marker), nullptr);
        EXPECT_FALSE(Manager().IsObjectAvailable(marker));
    }
    ObjectAwakeQueue queue(kMemTempAlloc);
    Manager().ExtractThreadLoadedObjects(queue);
    // Four entries but two distinct objects, so two reach the queue.
    EXPECT_EQ(queue.GetBucketSize(ObjectAwakeQueue::kAssetBucket), 2u);
    EXPECT_FALSE(Manager().HasThreadLoadedObjects());
    // Emptied, the tables take the next batch as new.
    OnLoadingThread(
        [&]
        { Manager().LoadFileCompletelyThreaded("scene.assets", localIDs, instanceIDs, 4, true, nullptr); });
    EXPECT_TRUE(Manager().IsThreadLoadingObject(instanceIDs[1]));
    EXPECT_NE(Manager().FindThreadLoadedObject(instanceIDs[1]), nullptr);
    // The queue still holds the first batch while the manager holds the second. Each is finished
    // by its own route, so no object stays pending when the fixture deletes the manager.
    queue.RegisterAllInObjectTable();
    Manager().AwakeObjects(queue);
    Manager().IntegrateAllThreadedObjects();
}

TEST_F(PersistentThreadedTest, AnEntryStillBeingReadIsNeitherIntegratedNorExtracted)
{
    const int id = IDOf("scene.assets", 1);
    std::atomic<bool> inside(false);
    std::atomic<bool> release(false);
    // Holds the reader inside its loader-thread step, with the entry still open. The lambda refers
    // to locals of this test, so the reader has to be joined before they go out of scope.
    PersistentProbe::OnLoaderThreadHook() = [&](PersistentProbe&)
    {
        inside = true;
        SpinUntil(release);
    };
    std::thread reader([&] { Manager().LoadObjectThreaded(id); });
    // From here on the entry is known to exist and to be unfinished, which the checks below depend
    // on.
    SpinUntil(inside);

    // Asked while the read runs: available, without waiting for the reader's lock.
    EXPECT_TRUE(Manager().IsObjectAvailable(id));
    {
        // The capture lives in its own scope so that the messages of this step are not mixed with
        // those of the next.
        TransferLogCapture log;
        EXPECT_EQ(Manager().IntegrateThreadedObject(id), nullptr);
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"Internal thread activation error. Activating object "
                                            "that has not been fully thread loaded."}));
        ObjectAwakeQueue queue(kMemTempAlloc);
        Manager().ExtractThreadLoadedObjects(queue);
        // Extraction passes over the unfinished entry and leaves it in the manager.
        EXPECT_EQ(queue.Size(), 0u);
    }

    // A second thread has to do the waiting that permits integration, because the reader is held
    // in the hook.
    std::thread waiter([&] { Manager().WaitForIntegration(); });
    while (!Manager().IsIntegrationAllowed())
        Thread::Sleep(0.001);
    {
        TransferLogCapture log;
        // Integration must give up here despite its budget: the reader cannot finish until this
        // thread sets the release flag, so waiting for it would hang both.
        Manager().IntegrateThreadedObjects(1.0);
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{
                      "Stalling Integration because ThreadAwake for object is not completed"}));
    }
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    release = true;
    reader.join();
    // The waiter is joined after this loop, not before: it returns once the objects are
    // integrated, and this thread is the one that integrates them.
    while (Manager().HasThreadLoadedObjects())
    {
        Manager().IntegrateThreadedObjects(1.0);
        Thread::Sleep(0.001);
    }
    waiter.join();
    EXPECT_NE(Object::IDToPointer(id), nullptr);
}
} // namespace pm_test
