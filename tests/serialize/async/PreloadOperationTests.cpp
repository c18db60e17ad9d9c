// Scene loads, preloads and the unused-asset collection through the loading thread, on scene files
// written by the engine's writer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/serialize/async/AsyncTestSupport.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"

using namespace async_test;

namespace
{
// Only the count is used, so no output list is passed. The tests compare it with exact numbers, so
// objects left over from an earlier load would make them fail.
int CountObjects(int classID)
{
    return Object::FindAllDerivedObjects(classID, nullptr, false);
}

// Each test runs inside its own scene environment and hands its operations to Keep(), so
// references are given back and leftover objects destroyed even when an ASSERT leaves the test
// body early.
class PreloadOperationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sfile_test::EnsureSerializeTestClassesRegistered();
        m_Environment.reset(new ScopedSceneEnvironment());
    }
    // Runs after the test body's locals are gone, so harnesses, gates and recording services no
    // longer exist here. The environment goes last, because releasing the operations and
    // destroying objects still happens inside it.
    void TearDown() override
    {
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        // The hook is static and outlives the test that set it. One test's hook reaches a harness
        // on that test's stack, so a piece waking later would follow a dangling pointer if it
        // stayed set.
        ScenePiece::OnAwake() = nullptr;
        DestroyObjectsOfClass(sfile_test::kClassIDSerializeTestAsset);
        for (int manager : {kClassIDRenderSettings, kClassIDLightmapSettings, kClassIDNavMeshLayers})
            DestroyObjectsOfClass(manager);
        m_Environment.reset();
    }
    // Takes over the caller's reference, which TearDown() releases, so a test must not release the
    // operation itself. The pointer comes back with its own type, which lets creation and
    // registration stand in one expression.
    template <class T> T* Keep(T* operation)
    {
        m_Operations.push_back(operation);
        return operation;
    }

    std::unique_ptr<ScopedSceneEnvironment> m_Environment;
    std::vector<AsyncOperation*> m_Operations;
};

TEST_F(PreloadOperationTest, DisallowedActivationStaysAtNinetyPercentUntilAllowed)
{
    // The piece count is the product of the two arguments: 20 * 2 gives the 40 ScenePieces
    // expected at the end.
    TempSceneFile scene(20, 2);
    RecordingServices services;
    FrameHarness harness(GetPreloadManager());
    PreloadLevelOperation* operation = Keep(LoadLevelAsync(scene.Path(), "", 3, kLoadLevel, false));
    // Set before the first frame runs. Activation happens in a main-thread step, so the loading
    // thread may already be reading by now without getting past this switch.
    operation->SetAllowSceneActivation(false);

    float lastProgress = 0.0F;
    bool progressNeverFell = true;
    // A result of -1 means the condition never held within the limit. The condition is that the
    // manager has this operation waiting for integration, which means the read is over and only
    // activation is held back. Progress is sampled on the way, so a drop at any sampled point
    // clears the flag for good.
    ASSERT_NE(-1, harness.RunFramesUntil(
                      [&]
                      {
                          progressNeverFell = progressNeverFell && operation->GetProgress() >= lastProgress;
                          lastProgress = operation->GetProgress();
                          return GetPreloadManager().GetAwaitingIntegration() == operation;
                      },
                      2000));
    // Further frames show that the hold is stable: the operation must not slip into activation
    // merely because time passes.
    for (int i = 0; i < 10; ++i)
        harness.RunFrame();
    EXPECT_TRUE(progressNeverFell);
    EXPECT_FLOAT_EQ(0.9F, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    // Read, but nothing of the scene is visible yet.
    EXPECT_EQ(0, CountObjects(kClassIDScenePiece));
    EXPECT_TRUE(services.activations.empty());

    operation->SetAllowSceneActivation(true);
    // One frame is enough, since the reading finished earlier and only the main thread's part is
    // left.
    harness.RunFrame();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0F, operation->GetProgress());
    ASSERT_EQ(1u, services.activations.size());
    EXPECT_EQ("replace", services.activations[0].kind);
    EXPECT_EQ(3, services.activations[0].levelIndex);
    EXPECT_EQ(scene.Path().c_str(), services.activations[0].levelPath);
    // Four queued objects for each of the 20 scene entries, two of them the ScenePieces counted
    // below.
    EXPECT_EQ(80u, services.activations[0].queuedObjects);
    EXPECT_EQ(40, CountObjects(kClassIDScenePiece));
}

TEST_F(PreloadOperationTest, SceneObjectsGetFreshIdsAndWakeFromTheSceneLoad)
{
    TempSceneFile scene(3, 1);
    PreloadLevelOperation* operation = Keep(LoadLevelAsync(scene.Path(), "", 0, kLoadLevel, false));
    ASSERT_TRUE(StepUntil(GetPreloadManager(), [operation] { return operation->IsDone(); }));

    DynamicArray<Object*> pieces;
    Object::FindAllDerivedObjectPointers(kClassIDScenePiece, pieces, true);
    ASSERT_EQ(3u, pieces.Size());
    std::vector<int32_t> values;
    for (Object* object : pieces)
    {
        ScenePiece* piece = static_cast<ScenePiece*>(object);
        values.push_back(piece->value);
        // Compares the whole list of recorded modes, so a second wake-up fails as well as a
        // wake-up with the wrong mode.
        EXPECT_EQ((std::vector<int>{kLoadModeWokenAfterSceneLoad}), piece->loadModes);
        // Scene objects are not tied to their file.
        EXPECT_FALSE(piece->IsPersistent());
        EXPECT_GT(piece->GetInstanceID(), 0);
        ASSERT_NE(nullptr, piece->GetGameObject());
    }
    // The comparison is ordered: besides the values read from the file, it needs the search to
    // return the pieces in the order 1, 2, 3.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), values);
}

TEST_F(PreloadOperationTest, SceneObjectsWakeInTheLoadingStepAndTheirDelayedCallsRunThatFrame)
{
    TempSceneFile scene(1, 1);
    FrameHarness harness(GetPreloadManager());
    struct Event
    {
        int frame;
        std::string phase;
    };
    // The callbacks below capture nothing, so they reach the event list and the harness through
    // static storage. Statics survive a repeated run of the test, hence the clear and the new
    // harness pointer before the hook is set.
    static std::vector<Event> s_Events;
    static FrameHarness* s_Harness;
    s_Events.clear();
    s_Harness = &harness;
    ScenePiece::OnAwake() = [](ScenePiece& piece)
    {
        s_Events.push_back({s_Harness->GetFrameCount(), s_Harness->GetPhase()});
        // Scheduled from inside the wake-up with no delay. The first event records the wake-up and
        // the second the call's run, so comparing their frames shows whether the call had to wait
        // for the next frame.
        ScheduleDelayedCall(
            [](Object*, void*) {
                s_Events.push_back({s_Harness->GetFrameCount(), s_Harness->GetPhase()});
            },
            &piece, 0.0F, nullptr, 0.0F, nullptr, kRunDynamicFrameRate);
    };
    PreloadLevelOperation* operation = Keep(LoadLevelAsync(scene.Path(), "", 0, kLoadLevelAdditive, false));
    ASSERT_NE(-1, harness.RunFramesUntil([operation] { return operation->IsDone(); }, 2000));

    ASSERT_EQ(2u, s_Events.size());
    EXPECT_EQ("preload", s_Events[0].phase);
    // The wake-up comes in the preload phase and the delayed call in the update phase of the same
    // frame, so preloading has to run before the delayed calls within a frame.
    EXPECT_EQ(s_Events[0].frame, s_Events[1].frame);
    EXPECT_EQ("update", s_Events[1].phase);
}

// The road of a scene load to the update managers: woken in the loading step, then fixed,
// frame and late updates from the same frame on, once per frame.
TEST_F(PreloadOperationTest, LoadedBehavioursRunInTheUpdatePhasesFromTheActivationFrame)
{
    // With no ScenePieces and the last flag set, the file holds two SceneBehaviours, which is why
    // each entry in the expected list appears twice.
    TempSceneFile scene(2, 0, {}, true);
    FrameHarness harness(GetPreloadManager());
    // The call log is static, so entries from earlier behaviours have to go before the load
    // starts.
    SceneBehaviour::Calls().clear();
    PreloadLevelOperation* operation = Keep(LoadLevelAsync(scene.Path(), "", 0, kLoadLevelAdditive, false));
    const int frames = harness.RunFramesUntil([operation] { return operation->IsDone(); }, 2000);
    ASSERT_NE(-1, frames);
    // Taken before the extra frame below, so it is the frame in which the load finished. Calls are
    // numbered relative to it, as the number of frames a load takes depends on the loading thread.
    const int activationFrame = harness.GetFrameCount();
    harness.RunFrame();

    std::vector<std::string> calls;
    // With activation in frame 40, a FixedUpdate made in frame 41 becomes "1 fixed FixedUpdate".
    // Phase and kind are both kept, so an update run from the wrong phase shows up.
    for (const SceneBehaviour::Call& call : SceneBehaviour::Calls())
        calls.push_back(std::to_string(call.frame - activationFrame) + " " + call.phase + " " + call.kind);
    EXPECT_EQ(
        (std::vector<std::string>{"0 fixed FixedUpdate", "0 fixed FixedUpdate", "0 update Update",
                                  "0 update Update", "0 lateUpdate LateUpdate", "0 lateUpdate LateUpdate",
                                  "1 fixed FixedUpdate", "1 fixed FixedUpdate", "1 update Update",
                                  "1 update Update", "1 lateUpdate LateUpdate", "1 lateUpdate LateUpdate"}),
        calls);
}

// Checks the filter alone, without a file. NavMeshLayers is refused in each mode listed,
// RenderSettings only in the additive one, while LightmapSettings and ordinary scene objects pass.
// The next test checks the same choice through real loads.
TEST_F(PreloadOperationTest, WhichSceneObjectsLoadByMode)
{
    const struct
    {
        int classID;
        int mode;
        bool loaded;
    } cases[] = {
        {kClassIDNavMeshLayers, kLoadLevel, false},
        {kClassIDNavMeshLayers, kLoadMainDataLevel, false},
        {kClassIDNavMeshLayers, kLoadLevelAdditive, false},
        {kClassIDRenderSettings, kLoadLevel, true},
        {kClassIDRenderSettings, kLoadMainDataLevel, true},
        {kClassIDRenderSettings, kLoadLevelAdditive, false},
        {kClassIDLightmapSettings, kLoadLevelAdditive, true},
        {kClassIDLightmapSettings, kLoadLevel, true},
        {kClassIDGameObject, kLoadLevelAdditive, true},
        {kClassIDScenePiece, kLoadLevel, true},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.loaded, PreloadLevelOperation::IsSceneObjectLoaded(entry.classID, entry.mode))
            << entry.classID << " in mode " << entry.mode;
}

TEST_F(PreloadOperationTest, AdditiveLoadKeepsOnlyLightmapSettingsOfTheManagers)
{
    std::vector<Object*> managers;
    for (int classID : {kClassIDRenderSettings, kClassIDLightmapSettings, kClassIDNavMeshLayers})
    {
        Object* manager = Object::CreateByClassID(classID);
        manager->Reset();
        managers.push_back(manager);
    }
    TempSceneFile scene(2, 1, managers);
    // The originals are needed only while the file is written. They must go before the first load,
    // or they would be counted together with the objects read from the file.
    for (Object* manager : managers)
        DeleteObject(manager);

    const struct
    {
        int mode;
        int renderSettings;
        int lightmapSettings;
    } cases[] = {{kLoadLevelAdditive, 0, 1}, {kLoadLevel, 1, 1}, {kLoadMainDataLevel, 1, 1}};
    for (const auto& entry : cases)
    {
        // The last argument makes the load complete at the next step, so the single step below is
        // enough and no polling is needed.
        PreloadLevelOperation* operation = Keep(LoadLevelAsync(scene.Path(), "", 0, entry.mode, true));
        GetPreloadManager().StepFromMainThread();
        EXPECT_TRUE(operation->IsDone()) << entry.mode;
        EXPECT_EQ(entry.renderSettings, CountObjects(kClassIDRenderSettings)) << entry.mode;
        EXPECT_EQ(entry.lightmapSettings, CountObjects(kClassIDLightmapSettings)) << entry.mode;
        // Global managers in a scene file are never loaded again.
        EXPECT_EQ(0, CountObjects(kClassIDNavMeshLayers)) << entry.mode;
        EXPECT_EQ(2, CountObjects(kClassIDScenePiece)) << entry.mode;
        // Each mode has to start from zero: the LightmapSettings of the additive round would
        // otherwise still be around when the next round expects exactly one.
        for (int classID : {kClassIDRenderSettings, kClassIDLightmapSettings})
            DestroyObjectsOfClass(classID);
        DestroySceneObjects();
    }
}

TEST_F(PreloadOperationTest, MustCompleteFirstSceneFinishesInOneStep)
{
    TempSceneFile scene(5, 1);
    RecordingServices services;
    PreloadLevelOperation* operation = Keep(LoadLevelAsync(scene.Path(), "", 0, kLoadMainDataLevel, true));
    // The true passed as the last argument of LoadLevelAsync shows up here. It is what obliges the
    // one step below to wait for the loading thread and then activate the scene.
    EXPECT_TRUE(operation->MustCompleteNextFrame());
    GetPreloadManager().StepFromMainThread();
    EXPECT_TRUE(operation->IsDone());
    ASSERT_EQ(1u, services.activations.size());
    EXPECT_EQ("mainData", services.activations[0].kind);
    EXPECT_EQ(5, CountObjects(kClassIDScenePiece));
}

// A scene load's asset half stopped between its read and its integration: it reads a file's
// objects on the loading thread, holds there until its gate opens, then lets the main thread
// integrate them.
class HeldReadOperation : public PreloadManagerOperation
{
public:
    // The gate is kept by reference, so it must live until Perform() has returned. The test
    // ensures this by declaring the gate first and stepping until the operation is done.
    HeldReadOperation(const core::string& path, Gate& gate, bool mustCompleteNextFrame)
        : m_Path(path), m_Gate(gate), m_MustCompleteNextFrame(mustCompleteNextFrame)
    {
    }
    // The order matters. The read flag is raised once the objects are loaded, so whoever sees it
    // knows they are waiting. Integration is not permitted until the gate opens, and done is set
    // last, so a finished operation implies integrated objects.
    void Perform() override
    {
        PersistentManager& persistentManager = GetPersistentManager();
        DynamicArray<int32_t> localIDs(kMemSerialization);
        DynamicArray<int32_t> instanceIDs(kMemSerialization);
        persistentManager.LoadFileCompletelyThreaded(m_Path, localIDs, instanceIDs, -1, false, nullptr);
        read = true;
        m_Gate.Wait();
        persistentManager.WaitForIntegration();
        SetProgress(1.0F);
        SetDone();
    }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    // Written on the loading thread and polled from the main thread's step hook, hence atomic.
    std::atomic<bool> read{false};

private:
    core::string m_Path;
    Gate& m_Gate;
    bool m_MustCompleteNextFrame;
};

// While the thread holds read objects that it does not let the main thread integrate yet, a
// waiting main thread sleeps until the thread posts (or its 20 ms bound), rather than stepping
// every millisecond; what it waited for is integrated all the same, on the post. Both waits: a
// load that must complete at the next step, and a frame-exact run's step. The bound on the steps
// scales with the held time that the same clock measures.
TEST_F(PreloadOperationTest, AWaitSleepsUntilTheThreadLetsItIntegrate)
{
    // Each round turns on exactly one reason to wait: either the operation demands completion at
    // the next step, or the manager completes each step. The other stays off, so the two waits are
    // tested separately.
    for (bool frameExact : {false, true})
    {
        SCOPED_TRACE(frameExact ? "a frame-exact run's step" : "a load that must complete");
        sfile_test::SerializeTestAsset* first = sfile_test::NewTestAsset();
        first->number = 7;
        sfile_test::SerializeTestAsset* second = sfile_test::NewTestAsset();
        TempSceneFile assets(0, 0, {first, second});
        DeleteObject(first);
        DeleteObject(second);

        Gate gate;
        HeldReadOperation* operation = Keep(new HeldReadOperation(assets.Path(), gate, !frameExact));
        RecordingServices services;
        int heldSteps = 0;
        double heldSeconds = 0.0;
        std::chrono::steady_clock::time_point readAt;
        // The main thread stays inside a single StepFromMainThread() call until the operation is
        // done, so nothing after that call could open the gate. This hook has to do it, and it
        // also counts the steps made while the objects are held.
        services.onStep = [&]
        {
            // Steps before the read has finished or after the gate has opened are not part of the
            // held time and would distort the count.
            if (!operation->read || gate.IsOpen())
                return;
            const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
            // The clock starts at the first step that sees the read finished, so that step counts
            // with zero seconds held.
            if (heldSteps++ == 0)
                readAt = now;
            heldSeconds = std::chrono::duration<double>(now - readAt).count();
            if (heldSeconds >= 0.1)
                gate.Open();
        };
        PreloadManager& manager = GetPreloadManager();
        manager.SetCompleteEachStep(frameExact);
        manager.AddToQueue(operation);
        manager.StepFromMainThread();
        // Switched off before the checks, because a failing ASSERT returns at once and would leave
        // the manager completing each step.
        manager.SetCompleteEachStep(false);

        EXPECT_TRUE(operation->IsDone());
        // For 0.105 s held the limit is 2 + 10 = 12 steps. Waking every 20 ms takes about 6, while
        // stepping every millisecond would take about 100.
        EXPECT_GE(heldSeconds, 0.1);
        // At most one step per 10 ms held, and a couple for posts left from before.
        EXPECT_LE(heldSteps, 2 + int(heldSeconds / 0.01)) << heldSeconds << " s";
        PersistentManager& persistentManager = GetPersistentManager();
        EXPECT_FALSE(persistentManager.HasThreadLoadedObjects());
        // Local ids follow the order of the objects given to TempSceneFile, starting at 1, so this
        // is the first asset, with number 7. The original was deleted before the load, so a live
        // pointer here comes from the file.
        Object* integrated =
            Object::IDToPointer(persistentManager.GetInstanceIDFromPathAndLocalID(assets.Path(), 1));
        ASSERT_NE(nullptr, integrated);
        EXPECT_EQ(7, static_cast<sfile_test::SerializeTestAsset*>(integrated)->number);
        DestroyObjectsOfClass(sfile_test::kClassIDSerializeTestAsset);
    }
}

TEST_F(PreloadOperationTest, PreloadReadsTheListOfTheSharedAssetFile)
{
    sfile_test::SerializeTestAsset* first = sfile_test::NewTestAsset();
    first->number = 11;
    sfile_test::SerializeTestAsset* second = sfile_test::NewTestAsset();
    second->number = 22;
    sfile_test::SerializeTestAsset* unlisted = sfile_test::NewTestAsset();
    PreloadData* list = static_cast<PreloadData*>(Object::CreateByClassID(kClassIDPreloadData));
    ASSERT_NE(nullptr, list);
    // Listed in the reverse of their order in the file, so the checks can tell whether the ids
    // come from the list or from the file's own order.
    list->GetAssets().PushBack(PPtr<Object>(second));
    list->GetAssets().PushBack(PPtr<Object>(first));
    // The local ids become 1 for the list, 2 for first, 3 for second and 4 for unlisted.
    TempSceneFile assets(0, 0, {list, first, second, unlisted});
    // With the originals gone, an object found by its id later on must have been read by the
    // operation.
    for (Object* object : std::vector<Object*>{list, first, second, unlisted})
        DeleteObject(object);

    PreloadLevelOperation* operation =
        Keep(new PreloadLevelOperation("", assets.Path(), -1, kPreloadAssetBundle, false));
    // There is no scene to activate, so the operation has no main-thread integration step of its
    // own, unlike a level load.
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    GetPreloadManager().AddToQueue(operation);
    ASSERT_TRUE(StepUntil(GetPreloadManager(), [operation] { return operation->IsDone(); }));
    EXPECT_FLOAT_EQ(1.0F, operation->GetProgress());

    PersistentManager& persistentManager = GetPersistentManager();
    const DynamicArray<int>& ids = operation->GetPreloadIDs();
    ASSERT_EQ(2u, ids.Size());
    // The list's order is kept: second (local id 3) comes before first (local id 2).
    EXPECT_EQ(persistentManager.GetInstanceIDFromPathAndLocalID(assets.Path(), 3), ids[0]);
    EXPECT_EQ(persistentManager.GetInstanceIDFromPathAndLocalID(assets.Path(), 2), ids[1]);
    // Listed objects are in memory and integrated; the unlisted one is not read.
    for (int id : ids)
        EXPECT_NE(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr,
              Object::IDToPointer(persistentManager.GetInstanceIDFromPathAndLocalID(assets.Path(), 4)));
    EXPECT_EQ(22, static_cast<sfile_test::SerializeTestAsset*>(Object::IDToPointer(ids[0]))->number);
}

// The file's first object is an ordinary asset instead of a PreloadData, so there is no list to
// replace the ids that the creator put into the operation.
TEST_F(PreloadOperationTest, SharedAssetFileWithoutAListKeepsTheCreatorsIds)
{
    sfile_test::SerializeTestAsset* notAList = sfile_test::NewTestAsset();
    sfile_test::SerializeTestAsset* wanted = sfile_test::NewTestAsset();
    TempSceneFile assets(0, 0, {notAList, wanted});
    DeleteObject(notAList);
    DeleteObject(wanted);

    PreloadLevelOperation* operation =
        Keep(new PreloadLevelOperation("", assets.Path(), -1, kPreloadResources, false));
    const int wantedID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(assets.Path(), 2);
    // Filled in before the operation is queued, since the loading thread may start on it as soon
    // as it is in the queue.
    operation->GetPreloadIDs().PushBack(wantedID);
    GetPreloadManager().AddToQueue(operation);
    ASSERT_TRUE(StepUntil(GetPreloadManager(), [operation] { return operation->IsDone(); }));
    ASSERT_EQ(1u, operation->GetPreloadIDs().Size());
    EXPECT_NE(nullptr, Object::IDToPointer(wantedID));
}

// Neither the scene nor its shared assets exist. The operation must still reach done, or whoever
// waits for it would wait forever, and the activation still happens once, with nothing queued.
TEST_F(PreloadOperationTest, MissingSceneFileStillFinishes)
{
    RecordingServices services;
    PreloadLevelOperation* operation = Keep(LoadLevelAsync(
        "/nonexistent/velto_async_scene", "/nonexistent/velto_async_assets", 1, kLoadLevel, false));
    ASSERT_TRUE(StepUntil(GetPreloadManager(), [operation] { return operation->IsDone(); }));
    ASSERT_EQ(1u, services.activations.size());
    EXPECT_EQ(0u, services.activations[0].queuedObjects);
}

// The operation is complete from creation and never enters the queue, so a caller can treat it
// like any other load without stepping the manager.
TEST_F(PreloadOperationTest, FinishedOperationIsDoneBeforeAnyStep)
{
    PreloadLevelOperation* operation = Keep(CreateFinishedPreloadOperation());
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0F, operation->GetProgress());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(PreloadOperationTest, UnusedAssetCollectionRunsAtAStepOnTheMainThread)
{
    RecordingServices services;
    UnloadUnusedAssetsOperation* operation = Keep(UnloadUnusedAssetsAsync());
    // Requesting the collection must not run it. No step has happened yet, so the count is still
    // zero, whatever the loading thread is doing.
    EXPECT_EQ(0, services.unloads);
    EXPECT_FALSE(operation->IsDone());
    ASSERT_TRUE(StepUntil(GetPreloadManager(), [operation] { return operation->IsDone(); }));
    EXPECT_EQ(1, services.unloads);
    EXPECT_FLOAT_EQ(1.0F, operation->GetProgress());
}

// Uses no fixture, so it registers the classes itself and deletes the list it creates.
TEST(PreloadDataTest, RegisteredUnderNamedObjectWithItsListAfterTheName)
{
    sfile_test::EnsureSerializeTestClassesRegistered();
    const ClassRegistryEntry* entry = Object::FindClassInfo(kClassIDPreloadData);
    ASSERT_NE(nullptr, entry);
    EXPECT_STREQ("PreloadData", entry->className);
    ASSERT_NE(nullptr, entry->factory);
    EXPECT_EQ(kClassIDNamedObject, Object::GetSuperClassID(kClassIDPreloadData));

    PreloadData* list = static_cast<PreloadData*>(Object::CreateByClassID(kClassIDPreloadData));
    EXPECT_TRUE(list->IgnoredByGarbageWalk());
    TypeTree tree;
    GenerateTypeTree(*list, tree);
    EXPECT_EQ("PreloadData", tree.m_Type);
    // Exactly two children with m_Name in front, which leaves m_Assets as the second. This pins
    // the order in which the fields are serialized.
    ASSERT_EQ(2u, tree.m_Children.size());
    EXPECT_EQ("m_Name", tree.m_Children.front().m_Name);
    const TypeTreeNode* assets = FindTypeTreeChild(tree, "m_Assets");
    ASSERT_NE(nullptr, assets);
    EXPECT_EQ("vector", assets->m_Type);
    // The dotted path walks down through the vector's Array node to the node that describes one
    // element.
    const TypeTreeNode* data = FindTypeTreeChild(tree, "m_Assets.Array.data");
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("PPtr<Object>", data->m_Type);
    DeleteObject(list);
}
} // namespace
