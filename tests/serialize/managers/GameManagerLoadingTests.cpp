/*
 * Checks how manager objects reach the slots of the global manager table: by preloading from a
 * main data file, by the full load that makes a missing one in code, by validation, and by the
 * rebuild after a scene load. A test sets up its managers with WriteMainData or NewManager, runs
 * one of the load functions, then looks at the slots and at what the recording managers noted
 * about resets, repairs and wake calls. The table outlives a single load, so a test that loads
 * repeatedly has to clear the managers in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/serialize/GameManagerLoading.h"
#include "tests/serialize/clone/ConsoleCapture.h"
#include "tests/serialize/managers/ManagerTestSupport.h"

using namespace mgrs_test;

namespace
{
// Gives -1 for an object that is not a recording manager. That differs both from the 0 of a
// manager made in code and from the 100 + class id of one read from the file.
int MarkerOf(Object* object)
{
    RecordingManager* manager = RecordingManager::From(object);
    return manager != nullptr ? manager->marker : -1;
}
} // namespace

class GameManagerLoadingTest : public ManagerTest
{
};

TEST_F(GameManagerLoadingTest, PreloadFillsTheFiveSlotsFromTheFile)
{
    WriteMainData(AllGlobalManagerClasses());
    // A text left in the error beforehand shows that a successful load clears it, not merely that
    // it adds nothing.
    core::string error("stale");
    PreloadGlobalManagers(error, MainDataPath());
    EXPECT_EQ("", error);

    const int slots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                         kQualitySettingsSlot};
    for (int slot : slots)
    {
        SCOPED_TRACE(GetManagerSlotClassName(slot));
        Object* manager = GetGameManagerByIndexOrNull(slot);
        // An assert, because the lines below dereference the manager.
        ASSERT_NE(nullptr, manager);
        EXPECT_EQ(GetManagerTable().classIDs[slot], manager->GetClassID());
        // Read from the file, not made in code.
        EXPECT_GT(manager->GetInstanceID(), 0);
    }
    EXPECT_EQ(100 + kClassIDPlayerSettings, MarkerOf(GetGameManagerByIndexOrNull(kPlayerSettingsSlot)));
    // Comparing the whole list proves that the manager was woken exactly once, and as one loaded
    // from a file.
    EXPECT_EQ(std::vector<int>{kLoadModeFromFile},
              RecordingManager::From(GetGameManagerByIndexOrNull(kBuildSettingsSlot))->loadModes);
    // Nothing else was loaded yet.
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kTimeManagerSlot));
}

// In the message, # is the slot in the manager table and i the position in the preload order.
// BuildSettings has slot 10 but is third to be preloaded, so its absence gives #10 and i=2.
TEST_F(GameManagerLoadingTest, PreloadStopsAtTheFirstManagerTheFileLacks)
{
    struct Case
    {
        int missingClassID;
        const char* error;
    };
    const Case cases[] = {
        {kClassIDPlayerSettings, "Could..... not preload global game manager #0   i=0"},
        {kClassIDBuildSettings, "Could..... not preload global game manager #10   i=2"},
        {kClassIDQualitySettings, "Could..... not preload global game manager #11   i=4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Managers loaded by the previous case would otherwise still be there to fill slots this
        // file cannot.
        DeleteAllManagers();
        WriteMainData(Without(AllGlobalManagerClasses(), c.missingClassID));
        core::string error;
        PreloadGlobalManagers(error, MainDataPath());
        EXPECT_EQ(c.error, error);
    }
    // The slots before the missing BuildSettings were filled, the later ones not touched.
    DeleteAllManagers();
    WriteMainData(Without(AllGlobalManagerClasses(), kClassIDBuildSettings));
    core::string error;
    PreloadGlobalManagers(error, MainDataPath());
    EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(kPlayerSettingsSlot));
    EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(kInputManagerSlot));
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kBuildSettingsSlot));
    // GraphicsSettings is in the file, but it comes after BuildSettings in the preload order and
    // so is never reached.
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kGraphicsSettingsSlot));
}

TEST_F(GameManagerLoadingTest, AMainDataWithoutTimeManagerCreatesOneFromCodeAndGoesOn)
{
    WriteMainData(Without(AllGlobalManagerClasses(), kClassIDTimeManager));
    clone_test::ConsoleCapture log;
    core::string error("stale");
    PlayerLoadGlobalManagers(error, MainDataPath());
    EXPECT_EQ("", error);
    EXPECT_EQ(1, log.Count("Loading manager failed, creating from code 5\n"));
    // Counted once with the number and once without it: together they show that no other manager
    // had to be made in code.
    EXPECT_EQ(1, log.Count("Loading manager failed, creating from code"));

    RecordingManager* time = RecordingManager::From(GetGameManagerByIndexOrNull(kTimeManagerSlot));
    ASSERT_NE(nullptr, time);
    EXPECT_EQ(kClassIDTimeManager, time->GetClassID());
    // Marker 0 and a single reset mean default state, with nothing read from the file.
    EXPECT_EQ(0, time->marker);
    EXPECT_EQ(1, time->resets);
    EXPECT_EQ(std::vector<int>{kLoadModeDefault}, time->loadModes);
    EXPECT_STREQ("TimeManager", time->GetName());
    // Objects made in code have negative instance ids, those read from the file positive ones; the
    // loop below uses this to tell where each manager came from.
    EXPECT_LT(time->GetInstanceID(), 0);
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        SCOPED_TRACE(GetManagerSlotClassName(slot));
        ASSERT_NE(nullptr, GetGameManagerByIndexOrNull(slot));
        if (slot != kTimeManagerSlot)
        {
            EXPECT_GT(GetGameManagerByIndexOrNull(slot)->GetInstanceID(), 0);
        }
    }
    // Level slots are filled only by the scene loads.
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kRenderSettingsSlot));
    // Objects made from now on get ids past the start-up range.
    Object* later = NewManager(kClassIDTimeManager);
    // Ids made in code run downwards, so past the start-up range means -10000 or lower.
    EXPECT_LE(later->GetInstanceID(), -10000);
}

TEST_F(GameManagerLoadingTest, TwoPlayerSettingsFailValidation)
{
    WriteMainData(AllGlobalManagerClasses());
    // The second instance beside the one in the file. The load itself succeeds, and only the
    // validation after it finds the pair.
    NewManager(kClassIDPlayerSettings);
    core::string error;
    PlayerLoadGlobalManagers(error, MainDataPath());
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of PlayerSettings\n", error);
    // With two candidates the slot is left empty, while slots whose class was found once keep
    // their manager.
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kPlayerSettingsSlot));
    EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(kInputManagerSlot));
}

TEST_F(GameManagerLoadingTest, ValidationNamesEveryGlobalSlotThatIsNotExactlyOnce)
{
    NewManager(kClassIDTimeManager);
    NewManager(kClassIDTimeManager);
    NewManager(kClassIDPlayerSettings);
    // A level manager twice: never reported.
    NewManager(kClassIDRenderSettings);
    NewManager(kClassIDRenderSettings);
    NewManager(kClassIDSceneSettings);
    // The text lists the problems in slot order, with PlayerSettings left out because it exists
    // exactly once. Each report begins with a space, hence the one at the front.
    const core::string text = ValidateGlobalManagers();
    EXPECT_EQ(
        core::string(" Missing InputManager Missing TagManager Missing AudioManager Missing ScriptMapper"
                     " Missing MonoManager Missing GraphicsSettings Too many instances of TimeManager"
                     " Missing DelayedCallManager Missing PhysicsManager Missing BuildSettings"
                     " Missing QualitySettings Missing ResourceManager Missing NetworkManager"
                     " Missing MasterServerInterface Missing NavMeshLayers Missing Physics2DSettings"),
        text);
    // Validation settles the slots as well as reporting: a class with one instance holds its slot,
    // one with two leaves it empty. This goes for level managers too, though they never appear in
    // the text.
    EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(kPlayerSettingsSlot));
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kTimeManagerSlot));
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kRenderSettingsSlot));
    EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(kSceneSettingsSlot));
}

TEST_F(GameManagerLoadingTest, ASceneLoadReplacesTheLevelManagers)
{
    Object* time = NewManager(kClassIDTimeManager);
    // With nothing queued, the rebuild has only the managers that already exist to work with.
    ObjectAwakeQueue empty(kMemTempAlloc);
    // Before the first scene: every level slot gets a manager made in code.
    RebuildManagerTableAfterLevelLoad(empty);
    Object* firstRender = GetGameManagerByIndexOrNull(kRenderSettingsSlot);
    ASSERT_NE(nullptr, firstRender);
    EXPECT_STREQ("RenderSettings", firstRender->GetName());
    for (int slot = kGlobalManagerCount; slot < kManagerCount; ++slot)
        EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(slot));
    // The rebuild finds the existing TimeManager again and does not replace it.
    EXPECT_EQ(time, GetGameManagerByIndexOrNull(kTimeManagerSlot));

    // The next scene brings its own RenderSettings and two SceneSettings.
    const int firstRenderID = firstRender->GetInstanceID();
    DestroyLevelGameManagers();
    EXPECT_EQ(nullptr, Object::IDToPointer(firstRenderID));
    for (int slot = kGlobalManagerCount; slot < kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(slot));
    EXPECT_EQ(time, GetGameManagerByIndexOrNull(kTimeManagerSlot));

    Object* sceneRender = NewManager(kClassIDRenderSettings);
    NewManager(kClassIDSceneSettings);
    NewManager(kClassIDSceneSettings);
    Object* loadedTime = NewManager(kClassIDTimeManager);
    // The old TimeManager goes before the rebuild, so that the loaded one is the only instance.
    DeleteObject(time);
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(sceneRender);
    queue.Add(loadedTime);
    clone_test::ConsoleCapture log;
    RebuildManagerTableAfterLevelLoad(queue);
    // The rebuild takes the managers out of the queue and wakes them itself, so a later pass over
    // the queue does not wake them twice.
    EXPECT_EQ(0U, queue.GetBucketSize(ObjectAwakeQueue::kManagerBucket));
    EXPECT_EQ(std::vector<int>{kLoadModeWokenAfterSceneLoad}, RecordingManager::From(loadedTime)->loadModes);
    EXPECT_EQ(sceneRender, GetGameManagerByIndexOrNull(kRenderSettingsSlot));
    EXPECT_EQ(loadedTime, GetGameManagerByIndexOrNull(kTimeManagerSlot));
    // Unlike in ValidateGlobalManagers, two instances do not empty the slot here: one of them is
    // used and a message is logged.
    EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(kSceneSettingsSlot));
    EXPECT_EQ(1, log.Count("Multiple managers are loaded of type: SceneSettings"));
    // The shorter text also occurs just once, so no other class was reported as doubled.
    EXPECT_EQ(1, log.Count("Multiple managers are loaded of type:"));
    // Made in code where the scene has none.
    EXPECT_NE(nullptr, GetGameManagerByIndexOrNull(kHaloManagerSlot));

    // A destroyed manager leaves its slot empty.
    DeleteObject(sceneRender);
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kRenderSettingsSlot));
    EXPECT_FALSE(HasGameManagerAtIndex(kRenderSettingsSlot));
}

// Managers read with a scene are repaired before they wake, like everything read from a file.
TEST_F(GameManagerLoadingTest, ASceneLoadRepairsItsManagersBeforeWakingThem)
{
    Object* loaded = NewManager(kClassIDTimeManager);
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(loaded);
    RebuildManagerTableAfterLevelLoad(queue);
    RecordingManager* recording = RecordingManager::From(loaded);
    ASSERT_NE(nullptr, recording);
    EXPECT_EQ(1, recording->checks);
    // Holds the number of repair checks done at the moment of each wake. A single 1 means one
    // wake, after the check; a 0 would mean the manager woke unrepaired.
    EXPECT_EQ(std::vector<int>{1}, recording->checksAtWake);
}

// Needs no managers and so does without the fixture.
TEST(GameManagerTableTest, ClassIDsNamesAndTheAlwaysPlayingFlag)
{
    EXPECT_TRUE(IsApplicationPlaying());
    EXPECT_STREQ("PlayerSettings", GetManagerSlotClassName(0));
    EXPECT_STREQ("NavMeshSettings", GetManagerSlotClassName(21));
    // The slots run from 0 to 21, so 22 is the first index without a name.
    EXPECT_EQ(nullptr, GetManagerSlotClassName(22));
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(-1));
    EXPECT_EQ(nullptr, GetGameManagerByIndexOrNull(kManagerCount));
    // Nothing is checked afterwards: the test passes if writing one past the last slot simply
    // returns.
    SetGameManagerByIndex(kManagerCount, nullptr);
}
