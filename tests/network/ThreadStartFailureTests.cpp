// Where the machine refuses a thread (its thread limit reached), the work that wanted one goes on
// without it or fails with a reason, instead of ending the process. The thread starts of this
// binary pass through the system's, except the ones a test asks to be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/threads/StartThread.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WebStream.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "tests/network/NetworkTestHome.h"
#include "tests/network/WebStreamTestSupport.h"
#define VELTO_DEFINE_THREAD_START_REFUSER
#include "tests/support/RefusedThreadStarts.h"

namespace
{
using thread_refusal::RefusedThreadStarts;
std::atomic<int>& s_RefusedStarts = thread_refusal::StartsLeft();
} // namespace

TEST(ThreadStartFailure, AStartTheMachineRefusesIsLoggedAndLeavesNoThread)
{
    LogCapture log;
    std::thread thread;
    bool ran = false;
    {
        RefusedThreadStarts refused(1);
        EXPECT_FALSE(StartThread(thread, "Refused", [&ran] { ran = true; }));
    }
    EXPECT_FALSE(thread.joinable());
    EXPECT_TRUE(log.Contains("Failed to create thread 'Refused': " + std::to_string(EAGAIN)));
    ASSERT_TRUE(StartThread(thread, "Started", [&ran] { ran = true; }));
    thread.join();
    EXPECT_TRUE(ran);
}

// The start-up scan runs on the calling thread instead: the index is whole and the cache ready.
TEST(ThreadStartFailure, TheCachesScanRunsOnTheCallersThreadWithoutOneOfItsOwn)
{
    NetworkTestHome home("refused-scan");
    const std::string shared = GetCachePath("Shared", true);
    ASSERT_FALSE(shared.empty());
    const std::string entry = shared + "/" + std::string(40, 'c');
    CreateDirectoryRecursive(core::string(entry.c_str()));
    WriteEntryInfo(entry, {}, GetCurrentUnixTime());
    DownloadCache cache;
    {
        RefusedThreadStarts refused(1);
        cache.Open("Shared", true);
    }
    EXPECT_TRUE(cache.IsReady());
    EXPECT_EQ(1u, cache.GetIndex().size());
    cache.WaitForScan();
}

// A stream whose decompression cannot start fails with its reason and takes no data.
TEST(ThreadStartFailure, AWebStreamWithoutItsDecompressionThreadFailsWithItsReason)
{
    WebStream* stream = nullptr;
    {
        RefusedThreadStarts refused(1);
        stream = new WebStream("", 0, 0);
    }
    stream->Retain();
    EXPECT_TRUE(stream->HasError());
    EXPECT_EQ("Failed to create the stream's decompression thread", stream->GetErrorText());
    const webtest::Bytes bytes(64, 'x');
    stream->AppendData(bytes.data(), bytes.size(), 1);
    stream->Complete();
    EXPECT_TRUE(stream->HasError());
    stream->Release();
}

namespace
{
struct CountedOperation : PreloadManagerOperation
{
    explicit CountedOperation(bool mustComplete) : mustComplete(mustComplete) {}
    void Perform() override
    {
        ++performed;
        SetProgress(1.0F);
        SetDone();
    }
    bool MustCompleteNextFrame() override { return mustComplete; }
    const bool mustComplete;
    std::atomic<int> performed{0};
};
} // namespace

// A loading thread the machine refuses is asked for again at steps 1, 2, 4 ... apart. A wait for the
// queue (the first scene's) ends after the eighth refusal with the queued work ended unfinished, not
// run, where it used to wait for ever; seven refusals still run it, and a later operation starts the
// thread again.
TEST(ThreadStartFailure, ALoadingThreadRefusedEightTimesEndsTheQueuedWorkUnfinished)
{
    for (const int refusals : {7, 8, 80})
    {
        SCOPED_TRACE(std::to_string(refusals) + " refusals");
        LogCapture log;
        PreloadManager manager;
        CountedOperation* first = new CountedOperation(true);
        CountedOperation* second = new CountedOperation(false);
        {
            RefusedThreadStarts refused(refusals);
            manager.AddToQueue(first);
            manager.AddToQueue(second);
            manager.WaitForAllAsyncOperationsToComplete();
            EXPECT_EQ(std::max(0, refusals - 8), s_RefusedStarts.load());
        }
        const bool given = refusals >= 8;
        EXPECT_FALSE(manager.IsLoadingOrQueued());
        for (CountedOperation* operation : {first, second})
        {
            EXPECT_TRUE(operation->IsDone());
            EXPECT_EQ(1.0F, operation->GetProgress());
            EXPECT_EQ(given, operation->WasAbandoned());
            EXPECT_EQ(given ? 0 : 1, operation->performed.load());
        }
        EXPECT_EQ(given, log.Contains("The loading thread could not be started (8 tries): 2 queued loading "
                                      "operations end unfinished"));

        CountedOperation* later = new CountedOperation(false);
        manager.AddToQueue(later);
        manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_EQ(1, later->performed.load());
        EXPECT_FALSE(later->WasAbandoned());
        manager.Stop();
        for (CountedOperation* operation : {first, second, later})
            operation->Release();
    }
}

// Frame by frame the tries come 127 steps apart at the most, so a refused thread costs a frame no
// wait, and the queued work ends unfinished at the eighth try, the 128th step.
TEST(ThreadStartFailure, ALoadingThreadRefusedAtEachFrameIsTriedAtWideningStepsAndGivenUp)
{
    LogCapture log;
    PreloadManager manager;
    CountedOperation* operation = new CountedOperation(false);
    RefusedThreadStarts refused(1000);
    manager.AddToQueue(operation);
    std::vector<int> tries;
    int steps = 0;
    while (!operation->IsDone() && steps < 1000)
    {
        const int before = s_RefusedStarts.load();
        manager.StepFromMainThread();
        if (s_RefusedStarts.load() != before)
            tries.push_back(steps);
        ++steps;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 3, 7, 15, 31, 63, 127}), tries);
    EXPECT_EQ(128, steps);
    EXPECT_TRUE(operation->WasAbandoned());
    EXPECT_EQ(0, operation->performed.load());
    manager.Stop();
    operation->Release();
}

namespace
{
// Counts the collections the unused-asset operation asks for.
struct CollectionCountingServices : IPreloadServices
{
    void UnloadUnusedAssets(bool /*includeManagedHeap*/) override { ++collections; }
    int collections = 0;
};

int s_CoroutineCleanups = 0;
void ResumeNothing(Object* /*behaviour*/, void* /*userData*/) {}
void CountCleanup(void* /*userData*/)
{
    ++s_CoroutineCleanups;
}

// Queues a follow-up as it is abandoned, as a resumed coroutine may.
struct FollowedOperation : CountedOperation
{
    FollowedOperation(PreloadManager& manager, CountedOperation* next)
        : CountedOperation(false), manager(manager), next(next)
    {
    }
    void Abandon() override
    {
        manager.AddToQueue(next);
        CountedOperation::Abandon();
    }
    PreloadManager& manager;
    CountedOperation* const next;
};
} // namespace

// Each kind of loading operation ends as its callers see a failure of its own: the unused-asset
// collection, which needs no loading thread, still runs; a bundle made from memory has none, with its
// reason logged as the request's other failures are. Each one's coroutine record is let go, and what
// an ending queues gets fresh tries of its own.
TEST(ThreadStartFailure, AbandonedOperationsEndAsTheirKindFails)
{
    CollectionCountingServices services;
    SetPreloadServices(&services);
    LogCapture log;
    PreloadManager& manager = GetPreloadManager();
    UnloadUnusedAssetsOperation* unload = UnloadUnusedAssetsAsync();
    unload->SetCoroutineCallback(&ResumeNothing, nullptr, nullptr, &CountCleanup);
#ifdef VELTO_SAMPLE_BUNDLE_PATH
    const webtest::Bytes bundleBytes = webtest::ReadFile(VELTO_SAMPLE_BUNDLE_PATH);
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(bundleBytes.data(), bundleBytes.size());
    ASSERT_TRUE(request->WasQueued());
#endif
    CountedOperation* next = new CountedOperation(false);
    FollowedOperation* followed = new FollowedOperation(manager, next);
    manager.AddToQueue(followed);
    s_CoroutineCleanups = 0;
    {
        RefusedThreadStarts refused(8);
        while (!unload->IsDone())
            manager.StepFromMainThread();
    }
    EXPECT_TRUE(unload->WasAbandoned());
    EXPECT_EQ(1, services.collections);
    EXPECT_EQ(1, s_CoroutineCleanups);
    EXPECT_EQ(1, unload->GetRetainCount());
#ifdef VELTO_SAMPLE_BUNDLE_PATH
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->WasAbandoned());
    EXPECT_EQ(0, request->GetBundleInstanceID());
    EXPECT_TRUE(log.Contains("Asset bundle could not be loaded: the loading thread could not be started"));
    request->Release();
#endif
    EXPECT_TRUE(followed->WasAbandoned());
    // The follow-up was queued after the eighth refusal: it runs on the thread started next.
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(next->WasAbandoned());
    EXPECT_EQ(1, next->performed.load());
    manager.Stop();
    SetPreloadServices(nullptr);
    for (AsyncOperation* operation : std::initializer_list<AsyncOperation*>{unload, followed})
        operation->Release();
}

// A stop (a scripting reload) drops the queue and the refusals counted for it: what is queued next
// gets all its tries. A refusal streak ends at a start that works; either way seven more refusals
// still run the work, the eighth ends it. The integration lock is had at once while the thread is
// refused.
TEST(ThreadStartFailure, AStopOrAStartedThreadCountsTheRefusalsAfresh)
{
    for (const bool stopMidStreak : {true, false})
    {
        for (const int refusals : {7, 8})
        {
            SCOPED_TRACE(std::string(stopMidStreak ? "stopped" : "started") + ", then " +
                         std::to_string(refusals) + " refusals");
            PreloadManager manager;
            CountedOperation* dropped = new CountedOperation(false);
            {
                RefusedThreadStarts refused(7);
                manager.AddToQueue(dropped);
                while (s_RefusedStarts.load() > 0)
                    manager.StepFromMainThread();
                manager.LockPreloading();
                manager.UnlockPreloading();
                if (stopMidStreak)
                    manager.Stop();
            }
            if (!stopMidStreak)
                manager.WaitForAllAsyncOperationsToComplete();
            EXPECT_EQ(stopMidStreak ? 0 : 1, dropped->performed.load());
            manager.Stop();

            CountedOperation* later = new CountedOperation(false);
            {
                RefusedThreadStarts refused(refusals);
                manager.AddToQueue(later);
                manager.WaitForAllAsyncOperationsToComplete();
            }
            EXPECT_EQ(refusals >= 8, later->WasAbandoned());
            EXPECT_EQ(refusals >= 8 ? 0 : 1, later->performed.load());
            manager.Stop();
            dropped->Release();
            later->Release();
        }
    }
}

// What is queued while the refusals are counted waits with what was there, for the same thread: at the
// eighth refusal in a row both end unfinished, told as two.
TEST(ThreadStartFailure, WorkQueuedWhileTheRefusalsAreCountedEndsWithTheRest)
{
    LogCapture log;
    PreloadManager manager;
    CountedOperation* first = new CountedOperation(false);
    CountedOperation* joined = new CountedOperation(false);
    RefusedThreadStarts refused(8);
    manager.AddToQueue(first);
    while (s_RefusedStarts.load() > 4)
        manager.StepFromMainThread();
    manager.AddToQueue(joined);
    while (!first->IsDone())
        manager.StepFromMainThread();
    EXPECT_TRUE(joined->IsDone());
    EXPECT_TRUE(joined->WasAbandoned());
    EXPECT_TRUE(log.Contains("The loading thread could not be started (8 tries): 2 queued loading operations "
                             "end unfinished"));
    manager.Stop();
    first->Release();
    joined->Release();
}
