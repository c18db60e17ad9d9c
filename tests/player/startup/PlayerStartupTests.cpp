/*
 * Starts the player from data folders that the tests write themselves, then checks start-up, level
 * loading, pausing, focus, quitting and clean-up by what the engine leaves behind. A test edits
 * m_Layout, writes it through m_Bundle, runs the no-graphics half and then the graphics half,
 * loads the first scene and runs frames; tests that need less stop earlier. The fixture puts
 * recording services and audio in place of the platform's, and a message callback adds each
 * delivery to one shared list, so results are compared as strings and counts. The callback has to
 * be registered between the two halves, which is why there is a recording variant of the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/audio/IAudio.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/EngineStartup.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/renderloops/IntermediateRenderer.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/SceneSettings.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/meshes/renderers/RendererClock.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/player/startup/StartupTestSupport.h"

using namespace startup_test;

namespace
{
// Messages that reached the first scene's transforms: "name:message=value".
std::vector<std::string>& Delivered()
{
    // The callback is a plain function with no fixture to reach, so the list is a static. It
    // outlives each test, and the fixture therefore clears it on both sides of a test.
    static std::vector<std::string> s_Delivered;
    return s_Delivered;
}

// Registered for transforms, so the receiver can be cast to a component and named by its game
// object. A pause message carrying 1 that reaches Main0 is stored as "Main0:pause=1".
void RecordDelivery(Object* receiver, int messageID, MessageData* data)
{
    Velto::GameObject* gameObject = static_cast<Velto::Component*>(receiver)->GetGameObject();
    const char* name = gameObject != nullptr ? gameObject->GetName() : "?";
    // The last branch takes every id that is not one of the first three. That holds while four
    // messages are registered; a fifth would be recorded as "level" unless it gets a branch here.
    const char* message = messageID == kOnApplicationPause.messageID   ? "pause"
                          : messageID == kOnApplicationFocus.messageID ? "focus"
                          : messageID == kOnApplicationQuit.messageID  ? "quit"
                                                                       : "level";
    Delivered().push_back(std::string(name) + ":" + message + "=" + std::to_string(int(data->data)));
}

// Matches whole entries and ignores the rest of the list, for tests where other objects receive
// the same message. Tests that must rule out extra deliveries compare the full list instead.
int CountDelivered(const std::string& text)
{
    int count = 0;
    for (const std::string& entry : Delivered())
        count += entry == text ? 1 : 0;
    return count;
}

struct RecordingAudio : IAudio
{
    // Keeps each call with its argument, so a missing call can be told from a call with false.
    std::vector<bool> pauses;
    int levelLoads = 0;
    int videoStops = 0;
    void SetPause(bool pause) override { pauses.push_back(pause); }
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override { ++videoStops; }
    void UpdateVideoTextures() override {}
    void LevelLoadVideoTextures() override { ++levelLoads; }
};

// Answers the engine's platform requests and notes them in order. The quit flag itself stays in
// the base class, so the engine's own setting and reading of it still work.
struct RecordingServices : IPlayerStartupServices
{
    std::vector<std::string> calls;
    // Clears the quit flag during the next quit broadcast, as a script that cancels the quit does.
    bool cancelNextQuit = false;
    int gfxInits = 0;
    // Has to be set before the graphics half runs, which is where it is read; its text then
    // appears in the failure that is logged.
    std::string gpuProblem;

    // Reports success without making a device, so the start-up continues with none. A test that
    // needs one sets it itself beforehand.
    bool InitializeGfxDevice() override
    {
        ++gfxInits;
        return true;
    }
    core::string GetGpuUnsupportedReason() override { return gpuProblem.c_str(); }
    void SetMouseOnScreen(bool onScreen) override { calls.push_back(onScreen ? "mouse on" : "mouse off"); }
    void PausePlatformInput() override { calls.push_back("input resume"); }
    void ResetPlatformInput() override { calls.push_back("input reset"); }
    // The flag is cleared at the moment the engine asks for it, so that same read already gives
    // the cancelled answer. cancelNextQuit is dropped first, which makes the cancel work once and
    // lets later reads pass straight through.
    bool GetQuitRequested() override
    {
        if (cancelNextQuit)
        {
            cancelNextQuit = false;
            IPlayerStartupServices::SetQuitRequested(false);
        }
        return IPlayerStartupServices::GetQuitRequested();
    }
    void HideKeyboardIfShown() override { calls.push_back("keyboard"); }
    // Stores the id and not the pointer, because the loaded settings are destroyed after the merge
    // and the test looks them up afterwards. With false returned, the current settings object
    // stays in its slot.
    bool MergeLightmapSettings(Object& loaded, const ObjectAwakeQueue&) override
    {
        merged.push_back(loaded.GetInstanceID());
        return false;
    }

    std::vector<int> merged;
};

// Base for the player tests. The recorders are members, so they are fresh for each test and a test
// can change them before it starts the player.
class PlayerStartupTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        Delivered().clear();
        SetPlayerStartupServices(&services);
        SetIAudio(&audio);
    }
    void TearDown() override
    {
        // The base tear-down runs while the audio recorder is still attached, so a late audio call
        // finds a live object. It is detached afterwards because it is destroyed with the fixture.
        StartupTest::TearDown();
        SetIAudio(nullptr);
        Delivered().clear();
    }

    // The two halves with the message recorder registered between them, while the handler table
    // is still open; then the first scene.
    bool StartRecordingPlayer()
    {
        // The order matters: the files must exist before the first half opens them, and a failed
        // write skips the engine start altogether.
        if (!m_Bundle.Write(m_Layout) ||
            !PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()))
            return false;
        const EngineMessageId* messages[] = {&kOnApplicationPause, &kOnApplicationFocus, &kOnApplicationQuit,
                                             &kOnLevelWasLoaded};
        for (const EngineMessageId* message : messages)
            Velto::GameObject::RegisterMessageCallback(kClassIDTransform, *message, &RecordDelivery,
                                                       message->parameterClassID);
        if (!PlayerInitEngineGraphics())
            return false;
        PlayerLoadFirstScene();
        return true;
    }

    // Looks up the files and loads them as a script's request would, running frames until the load
    // ends. Returns false if the lookup fails, in which case no operation is made. Pass an index
    // with no name, or -1 with a name.
    bool LoadLevel(int index, const char* name = "", int mode = kLoadLevel)
    {
        core::string levelPath, assetPath;
        int levelIndex = -1;
        if (!PlayerGetLevelFiles(name, index, levelPath, assetPath, levelIndex))
            return false;
        PreloadLevelOperation* operation = LoadLevelAsync(levelPath, assetPath, levelIndex, mode, false);
        RunFramesUntilLoaded();
        // Read before Release, since the operation may not outlive the reference given up there.
        const bool done = operation->IsDone();
        operation->Release();
        return done;
    }

    RecordingServices services;
    RecordingAudio audio;
};
} // namespace

TEST_F(PlayerStartupTest, ADataFolderWithoutMainDataFailsBeforeTheEngineStarts)
{
    LogCapture log;
    // Nothing has been written in this test, so the data folder holds no mainData.
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    EXPECT_EQ("No mainData file was found, quitting player!\n", log.Text());
    // Neither the persistent manager nor the first settings manager exists, which shows that the
    // check for the file comes before any engine object is made.
    EXPECT_EQ(nullptr, GetPersistentManagerPtr());
    EXPECT_EQ(nullptr, GetGameManagerIfExists(kPlayerSettingsSlot));
}

TEST_F(PlayerStartupTest, AMainDataWithoutManagersFailsTheEarlyManagers)
{
    // Keeps level files out of the first write, so the level0 renamed below can only come from the
    // second one.
    m_Layout.levelFiles.clear();
    ASSERT_TRUE(m_Bundle.Write(m_Layout));
    // The same folder, its mainData replaced by one that holds only a scene.
    DataLayout onlyScene = m_Layout;
    onlyScene.writeMainData = false;
    // Level 1 is written as level0, because the first scene lives in mainData and the numbering of
    // the files starts after it.
    onlyScene.levelFiles = {{1, SceneLayout{"Main", 1, false}}};
    ASSERT_TRUE(m_Bundle.Write(onlyScene));
    // The scene file takes the place of the mainData from the first write. It is a well-formed
    // file with no managers in it, so the start gets past the file check and fails at manager 0.
    ASSERT_EQ(0,
              rename((m_Bundle.DataPath() + "/level0").c_str(), (m_Bundle.DataPath() + "/mainData").c_str()));

    LogCapture log;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    EXPECT_TRUE(log.Contains(
        "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0\n"))
        << log.Text();
}

TEST_F(PlayerStartupTest, StartUpLoadsTheManagersAndTheFirstSceneAndRunsFrames)
{
    LogCapture log;
    ASSERT_TRUE(m_Bundle.Write(m_Layout));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    for (int slot : {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                     kQualitySettingsSlot})
        EXPECT_NE(nullptr, GetGameManagerIfExists(slot)) << slot;
    // The time manager is not among the early managers; it arrives with the graphics half, after
    // which the loop below finds every global slot filled.
    EXPECT_EQ(nullptr, GetGameManagerIfExists(kTimeManagerSlot));
    EXPECT_EQ(0, PlayerGetPauseState());

    ASSERT_TRUE(PlayerInitEngineGraphics());
    EXPECT_EQ(1, services.gfxInits);
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        EXPECT_NE(nullptr, GetGameManagerIfExists(slot)) << GetManagerSlotClassName(slot);
    EXPECT_TRUE(log.Contains("Initialize engine version: 4.6.1f1 (")) << log.Text();
    EXPECT_FALSE(log.Contains("Loading manager failed")) << log.Text();

    // Both halves leave no level loaded, shown as -1. Loading the first scene makes it 0.
    EXPECT_EQ(-1, PlayerGetLoadedLevel());
    PlayerLoadFirstScene();
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ("Main", PlayerGetLoadedLevelName());
    EXPECT_EQ(2, PlayerGetLevelCount());
    EXPECT_FALSE(PlayerIsLoadingLevel());
    EXPECT_EQ((std::vector<std::string>{"Main0", "Main1", "Main2"}), GameObjectNames("Main"));
    Velto::GameObject* root = static_cast<Velto::GameObject*>(FindGameObject("Main0"));
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->IsActiveInHierarchy());
    // The scene's objects form a chain, Main0 over Main1 over Main2, so the root has one direct
    // child and not two.
    EXPECT_EQ(1u, root->GetTransform()->GetChildrenInternal().Size());
    // The level managers were made from code for a scene that has none.
    EXPECT_NE(nullptr, GetGameManagerIfExists(kRenderSettingsSlot));

    // Only the difference is checked, so frames counted during start-up do not matter: five loops
    // must add exactly five.
    const int framesBefore = GetTimeManager().GetFrameCount();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(framesBefore + 5, GetTimeManager().GetFrameCount());

    // The engine's graphics half runs once.
    LogCapture again;
    EXPECT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ("", again.Text());
}

TEST_F(PlayerStartupTest, AnUnsupportedGpuFailsTheGraphicsStartUp)
{
    // The first half below still succeeds with this set, because the GPU is not asked about until
    // the graphics half.
    services.gpuProblem = "no shaders";
    ASSERT_TRUE(m_Bundle.Write(m_Layout));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    LogCapture log;
    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_TRUE(log.Contains("PlayerInitEngineGraphics: GPU not supported; no shaders\n")) << log.Text();
}

TEST_F(PlayerStartupTest, LevelFilesByIndexByNameAndForMissingLevels)
{
    m_Layout.levels = {"Assets/Main.lvl", "Assets/Second.lvl", "Assets/Third.lvl", "Assets/Fourth.lvl"};
    // Files are written for levels 1 and 3 only. Level 2, "Third", is left as a level that the
    // build settings list but the folder lacks.
    m_Layout.levelFiles = {{1, SceneLayout{"Level", 1, false}}, {3, SceneLayout{"Fourth", 1, false}}};
    ASSERT_TRUE(StartPlayer());

    struct Case
    {
        const char* name;
        int index;
        bool found;
        const char* levelPath;
        const char* assetPath;
        int levelIndex;
    };
    // Level n is stored in level(n-1) but its shared assets keep n, so index 3 gives level2 and
    // sharedassets3.assets. Names match without folder, extension or case: "fourth" finds
    // Assets/Fourth.lvl. Index 7 lies past the four levels listed.
    const Case cases[] = {
        {"", 1, true, "level0", "sharedassets1.assets", 1},
        {"", 3, true, "level2", "sharedassets3.assets", 3},
        {"fourth", -1, true, "level2", "sharedassets3.assets", 3},
        // In the build settings but its file was never written.
        {"Third", -1, false, "", "", -1},
        {"", 7, false, "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        // The outputs start with junk values so that a failed lookup must be seen to reset them:
        // "stale" has to become empty and 99 has to become -1.
        core::string levelPath("stale"), assetPath("stale");
        int levelIndex = 99;
        EXPECT_EQ(c.found, PlayerGetLevelFiles(c.name, c.index, levelPath, assetPath, levelIndex));
        EXPECT_EQ(c.levelPath, levelPath);
        EXPECT_EQ(c.assetPath, assetPath);
        EXPECT_EQ(c.levelIndex, levelIndex);
    }

    LogCapture log;
    core::string levelPath, assetPath;
    int levelIndex = 0;
    EXPECT_FALSE(PlayerGetLevelFiles("Nowhere", -1, levelPath, assetPath, levelIndex));
    EXPECT_TRUE(
        log.Contains("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                     "settings.\nTo add a level to the build settings use the menu File->Build Settings..."))
        << log.Text();
    EXPECT_FALSE(PlayerHasStreamedLevel("Nowhere"));
}

TEST_F(PlayerStartupTest, ALevelLoadReplacesTheSceneButKeepsDontDestroyOnLoadObjectsAndWhatTheyReference)
{
    ASSERT_TRUE(StartRecordingPlayer());
    // Main0 is kept; Main1 is its child and Main2 Main1's child: they go with it.
    Object* kept = FindGameObject("Main0");
    ASSERT_NE(nullptr, kept);
    // Only the root is marked. Its descendants have to survive because they are referenced from
    // it, not because they were marked.
    PlayerDontDestroyOnLoad(kept);
    // An id whose object is gone by the time of the load.
    PlayerDontDestroyOnLoad(nullptr);

    LogCapture log;
    ASSERT_TRUE(LoadLevel(1));
    EXPECT_EQ((std::vector<std::string>{"Main0", "Main1", "Main2"}), GameObjectNames("Main"));
    EXPECT_EQ((std::vector<std::string>{"Level0", "Level1"}), GameObjectNames("Level"));
    // Survivors must come out of the load with no hide flags set, so that the next load treats
    // them as ordinary objects.
    for (const char* name : {"Main0", "Main1", "Main2"})
        EXPECT_EQ(0, FindGameObject(name)->GetHideFlags()) << name;
    // Two entries were added, and one remains: the load drops the entry that has no object and
    // keeps the one for Main0.
    EXPECT_EQ(1u, GetPlayerLevelState().dontDestroyOnLoad.Size());
    EXPECT_EQ(1, PlayerGetLoadedLevel());
    EXPECT_EQ("Second", PlayerGetLoadedLevelName());
    EXPECT_EQ(1, audio.levelLoads);
    // The level message goes to the new scene's objects and to the survivors of the old one, each
    // once, with the new level's index.
    EXPECT_EQ(1, CountDelivered("Level0:level=1"));
    EXPECT_EQ(1, CountDelivered("Main0:level=1"));
    EXPECT_TRUE(log.Contains("UnloadTime: ")) << log.Text();

    // Without the keep mark the old scene goes entirely.
    PlayerResetLevelState(1);
    ASSERT_TRUE(LoadLevel(1));
    EXPECT_TRUE(GameObjectNames("Main").empty());
    // Loading level 1 over itself leaves a single set of names, so the earlier copies of Level0
    // and Level1 were destroyed too.
    EXPECT_EQ((std::vector<std::string>{"Level0", "Level1"}), GameObjectNames("Level"));

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(PlayerLoop());
}

TEST_F(PlayerStartupTest, PauseTransitionsFollowTheTable)
{
    EXPECT_EQ(0, PlayerSetPaused(2)) << "before the build settings exist";
    EXPECT_EQ(0, PlayerGetPauseState());
    // With one object in the scene a broadcast adds a single entry, so the whole list can be
    // compared below. The default scene's three objects would each add their own.
    m_Layout.mainScene.count = 1;
    ASSERT_TRUE(StartRecordingPlayer());

    struct Step
    {
        int request;
        int result;
        const char* message; // delivered to Main0, or empty
        bool audioCall;
    };
    // Each row starts from the state the row before it left. Going to 1 tells the audio but sends
    // no message; going to 2 does both. A request for 1 while in 2 is ignored and the result stays
    // 2. Returning to 0 sends pause=0 even from 1, where no pause=1 had been sent. Repeating the
    // current state does nothing.
    const Step steps[] = {
        {0, 0, "", false},
        {1, 1, "", true},
        {1, 1, "", false},
        {2, 2, "Main0:pause=1", true},
        {2, 2, "", false},
        {1, 2, "", false},
        {0, 0, "Main0:pause=0", true},
        {2, 2, "Main0:pause=1", true},
        {0, 0, "Main0:pause=0", true},
        {1, 1, "", true},
        {0, 0, "Main0:pause=0", true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(PlayerGetPauseState()) + " -> " + std::to_string(step.request));
        // Emptied for each step, so the comparisons below also catch a message or audio call that
        // the step should not have caused.
        Delivered().clear();
        audio.pauses.clear();
        EXPECT_EQ(step.result, PlayerSetPaused(step.request));
        EXPECT_EQ(step.result, PlayerGetPauseState());
        EXPECT_EQ(step.message[0] != '\0' ? std::vector<std::string>{step.message}
                                          : std::vector<std::string>{},
                  Delivered());
        // Audio knows only paused or not, so states 1 and 2 both arrive as true. Going from 1 to 2
        // therefore sends true a second time.
        EXPECT_EQ(step.audioCall ? std::vector<bool>{step.result != 0} : std::vector<bool>{}, audio.pauses);
    }
}

TEST_F(PlayerStartupTest, FocusMessagesOnlyForContentNewerThan261f3)
{
    // The two versions sit on either side of the limit, which is exclusive: f3 itself gets no
    // focus messages and f4 does.
    for (const char* version : {"2.6.1f3", "2.6.1f4"})
    {
        SCOPED_TRACE(version);
        m_Layout.contentVersion = version;
        m_Layout.mainScene.count = 1;
        ASSERT_TRUE(StartRecordingPlayer());
        // Clears what the start-up recorded, so the lists hold the two focus changes alone.
        services.calls.clear();
        Delivered().clear();
        EXPECT_EQ(0, PlayerSetFocus(false));
        EXPECT_EQ(0, PlayerSetFocus(true));
        // Losing and regaining focus resets the platform input once between them, whichever
        // content version is running.
        EXPECT_EQ(std::vector<std::string>{"input reset"}, services.calls);
        const bool newer = std::string(version) == "2.6.1f4";
        EXPECT_EQ(newer ? (std::vector<std::string>{"Main0:focus=0", "Main0:focus=1"})
                        : std::vector<std::string>{},
                  Delivered());
        // The next pass starts a second player in the same process, so this one is shut down by
        // force and the player's static state is put back first.
        ASSERT_TRUE(PlayerCleanup(true, true));
        ResetPlayerStateForTests();
    }
}

// Clean-up runs every class's clean-up and frees the class table; a later start-up in the same
// process fills it again, so the class start-ups (here the behaviour managers') run again too.
TEST_F(PlayerStartupTest, AStartUpAfterACleanupRunsTheClassStartUpsAgain)
{
    m_Layout.mainScene.count = 1;
    // The second run is the real check: the first would pass even if the class start-ups could not
    // be run again.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_TRUE(StartPlayer());
        EXPECT_TRUE(BehaviourManagersExist());
        EXPECT_TRUE(PlayerLoop());
        ASSERT_TRUE(PlayerCleanup(true, true));
        EXPECT_FALSE(BehaviourManagersExist());
        ResetPlayerStateForTests();
    }
}

TEST_F(PlayerStartupTest, AScriptThatCancelsTheQuitKeepsThePlayerRunning)
{
    m_Layout.mainScene.count = 1;
    ASSERT_TRUE(StartRecordingPlayer());
    services.cancelNextQuit = true;
    // An unforced quit sends the quit message and then reads the flag again. Finding it cleared,
    // it returns false before anything is shut down, so the video count stays 0 and the managers
    // still exist.
    EXPECT_FALSE(PlayerCleanup(true, false));
    EXPECT_EQ(0, PlayerGetPauseState());
    EXPECT_EQ(1, CountDelivered("Main0:quit=0"));
    EXPECT_EQ(0, audio.videoStops);
    EXPECT_NE(nullptr, GetPersistentManagerPtr());
    EXPECT_TRUE(PlayerLoop());

    // A forced quit goes through even when a script clears the flag.
    services.cancelNextQuit = true;
    // The same cancel is armed, but the second argument forces the quit. The player ends in pause
    // state 2 with its managers gone.
    EXPECT_TRUE(PlayerCleanup(true, true));
    EXPECT_EQ(2, PlayerGetPauseState());
    EXPECT_EQ(1, audio.videoStops);
    EXPECT_EQ(nullptr, GetPersistentManagerPtr());
    EXPECT_EQ(nullptr, GetGameManagerIfExists(kBuildSettingsSlot));
}

TEST_F(PlayerStartupTest, TargetFrameRateAndRunInBackground)
{
    // The frame rate can be read and set before any engine exists, while running in the background
    // reads as off until there are settings to hold it.
    EXPECT_EQ(-1, PlayerGetTargetFrameRate());
    PlayerSetTargetFrameRate(60);
    EXPECT_EQ(60, PlayerGetTargetFrameRate());
    EXPECT_FALSE(PlayerGetRunInBackground());

    m_Layout.mainScene.count = 1;
    ASSERT_TRUE(StartPlayer());
    // The player has to be paused first, or the return to 0 below would prove nothing.
    ASSERT_EQ(2, PlayerSetPaused(2));
    PlayerSetRunInBackground(true);
    EXPECT_TRUE(PlayerGetRunInBackground());
    // Turning it on resumes a paused player.
    EXPECT_EQ(0, PlayerGetPauseState());
}

TEST_F(PlayerStartupTest, AStreamedLevelIsLoadedByNameAndReportsItsName)
{
    m_Layout.mainScene.count = 1;
    ASSERT_TRUE(StartRecordingPlayer());
    // This level is written to the folder after the start and is not in the build settings. A file
    // on disk is not enough for it to be known.
    ASSERT_TRUE(m_Bundle.WriteSceneFile("BuildPlayer-Stream", SceneLayout{"Streamed", 2, false}));
    EXPECT_FALSE(PlayerHasStreamedLevel("Stream"));
    // A streamed level is known once its stream is.
    ASSERT_TRUE(GetPersistentManager().LoadExternalStream("BuildPlayer-Stream",
                                                          m_Bundle.DataPath() + "/BuildPlayer-Stream"));
    EXPECT_TRUE(PlayerHasStreamedLevel("Stream"));

    core::string levelPath, assetPath;
    // Set to a value the lookup must overwrite: a streamed level has no place in the build
    // settings, so its index comes back as -1.
    int levelIndex = 5;
    ASSERT_TRUE(PlayerGetLevelFiles("Stream", -1, levelPath, assetPath, levelIndex));
    EXPECT_EQ("BuildPlayer-Stream", levelPath);
    EXPECT_EQ("BuildPlayer-Stream.sharedAssets", assetPath);
    EXPECT_EQ(-1, levelIndex);
    // With no index to find the name by later, the lookup leaves the name here. The finished load
    // takes it as the loaded level's name and empties it again.
    EXPECT_EQ("Stream", GetPlayerLevelState().pendingLevelName);
    // By index the streamed level is never looked for.
    EXPECT_FALSE(PlayerGetLevelFiles("Stream", 4, levelPath, assetPath, levelIndex));

    // The helper repeats the lookup by name, so the load does not depend on what the failed lookup
    // by index left pending.
    ASSERT_TRUE(LoadLevel(-1, "Stream"));
    EXPECT_EQ(-1, PlayerGetLoadedLevel());
    EXPECT_EQ("Stream", PlayerGetLoadedLevelName());
    EXPECT_EQ("", GetPlayerLevelState().pendingLevelName);
    EXPECT_EQ((std::vector<std::string>{"Streamed0", "Streamed1"}), GameObjectNames("Streamed"));
    EXPECT_TRUE(GameObjectNames("Main").empty());
    EXPECT_EQ(1, CountDelivered("Streamed0:level=-1"));
}

TEST_F(PlayerStartupTest, AnAdditiveLevelJoinsTheSceneAndItsLightmapSettingsAreMergedThenDestroyed)
{
    m_Layout.levels = {"Assets/Main.lvl", "Assets/Second.lvl", "Assets/Third.lvl"};
    // The last flag in the first entry gives level 1 lightmap settings of its own; level 2 has
    // none, for the second half of the test.
    m_Layout.levelFiles = {{1, SceneLayout{"Level", 2, false, true}}, {2, SceneLayout{"Plain", 1, false}}};
    ASSERT_TRUE(StartRecordingPlayer());
    Object* current = GetGameManagerIfExists(kLightmapSettingsSlot);
    ASSERT_NE(nullptr, current);
    const int currentID = current->GetInstanceID();

    ASSERT_TRUE(LoadLevel(1, "", kLoadLevelAdditive));
    EXPECT_EQ((std::vector<std::string>{"Main0", "Main1", "Main2"}), GameObjectNames("Main"));
    EXPECT_EQ((std::vector<std::string>{"Level0", "Level1"}), GameObjectNames("Level"));
    ASSERT_EQ(1u, services.merged.size());
    // The object handed to the merge is the one from the level, not the one already in the slot.
    // Its id no longer resolves afterwards, while the slot still holds the original.
    EXPECT_NE(currentID, services.merged[0]);
    EXPECT_EQ(nullptr, Object::IDToPointer(services.merged[0]));
    EXPECT_EQ(current, GetGameManagerIfExists(kLightmapSettingsSlot));
    // An additive load neither unloads nor changes the loaded level.
    EXPECT_EQ(0, audio.levelLoads);
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ(0, CountDelivered("Main0:level=1"));

    // Without lightmap settings in the level nothing is merged.
    ASSERT_TRUE(LoadLevel(2, "", kLoadLevelAdditive));
    EXPECT_EQ(std::vector<std::string>{"Plain0"}, GameObjectNames("Plain"));
    // Still the one merge from level 1, so the load of level 2 did not ask for another.
    EXPECT_EQ(1u, services.merged.size());
    EXPECT_EQ((std::vector<std::string>{"Level0", "Level1"}), GameObjectNames("Level"));
}

// The engine start-up attaches the texture classes and gives the property sheets their real view
// of textures (without it a texture environment reads as id 0 of no dimension).
TEST_F(PlayerStartupTest, StartUpAttachesTheTextureClassesAndTheirPropertySheetHooks)
{
    ASSERT_TRUE(m_Bundle.Write(m_Layout));
    // The first half alone is enough here: the classes and their hooks are attached before any
    // graphics start-up.
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    Object* texture = Object::CreateByClassID(Texture2D::GetClassIDStatic());
    ASSERT_NE(nullptr, texture);
    const ShaderLab::PropertySheetTextureHooks& hooks = ShaderLab::GetPropertySheetTextureHooks();
    ASSERT_NE(nullptr, hooks.getInfo);
    // Zeroed, so the dimension and width checked below must have been filled in by the hook.
    ShaderLab::TextureShaderInfo info = {};
    static_cast<Texture2D*>(texture)->InitTexture(4, 2, kTexFormatRGBA32, 0, 1, 0);
    hooks.getInfo(*static_cast<Texture*>(texture), info);
    EXPECT_EQ(kTextureDimension2D, info.dimension);
    EXPECT_EQ(4, info.glWidth);
    EXPECT_EQ(texture, hooks.resolveTexture(texture->GetInstanceID()));
    DeleteObject(texture);
}

// With a graphics device, the graphics start-up ends by making the built-in textures and putting
// them in the device's slots; the texture classes' start-up made the temporary pool, which the
// player loop's frame tick ages.
class PlayerStartupWithDeviceTest : public PlayerStartupTest
{
protected:
    void SetUp() override
    {
        PlayerStartupTest::SetUp();
        // The device must be in place before the test starts the player, since the graphics half
        // makes the built-in textures only when there is one.
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The built-in textures were made with this device, so they go while it is still set. The
        // device is detached last, before the member itself is destroyed.
        DestroyBuiltinTextures();
        PlayerStartupTest::TearDown();
        SetGfxDevice(nullptr);
    }
    TestGfxDevice m_Device;
};

TEST_F(PlayerStartupWithDeviceTest, GraphicsStartUpInstallsTheBuiltinTexturesAndThePoolRuns)
{
    ASSERT_TRUE(StartRecordingPlayer());
    ASSERT_TRUE(AreBuiltinTexturesCreated());
    Texture2D* white = Texture2D::GetWhiteTexture();
    ASSERT_NE(nullptr, white);
    // Reads the device's own slots, which shows that the textures were installed there and not
    // merely created.
    EXPECT_EQ(int(white->GetTextureID()), m_Device.GetBuiltinParamValues().GetTexEnvParam(0).textureID);
    EXPECT_EQ(int(Texture2D::GetBlackTextureId()),
              m_Device.GetBuiltinParamValues().GetTexEnvParam(9).textureID);
    const ShaderLab::PropertySheetTextureHooks& hooks = ShaderLab::GetPropertySheetTextureHooks();
    ASSERT_NE(nullptr, hooks.getDefaultTextureID);
    EXPECT_NE(0, hooks.getDefaultTextureID(kTextureDimension2D));
    EXPECT_EQ(int(GetDefaultTextureId(kTextureDimensionCube)),
              hooks.getDefaultTextureID(kTextureDimensionCube));
    EXPECT_NE(nullptr, Object::FindClassInfo(kClassIDLightmapSettings)->factory);

    TempBufferPool& pool = GetTempBufferPool();
    RenderTexture* temporary = pool.GetTempBuffer(64, 64, 0, 0, 0, 0, 1);
    ASSERT_NE(nullptr, temporary);
    // The id is kept because the pointer must not be used once the pool has destroyed the buffer.
    const int temporaryID = temporary->GetInstanceID();
    pool.ReleaseTempBuffer(temporary);
    // Releasing only returns the buffer to the pool; the ticks are what age it until it is
    // destroyed. They are called directly, which avoids running sixteen whole frames.
    for (int frame = 0; frame < 16; ++frame)
        GetFrameRendering().TempBufferPoolFrameTick(15);
    EXPECT_EQ(nullptr, Object::IDToPointer(temporaryID));
}

// A renderer that only enters the renderer scene.
class SceneOnlyRenderer : public BaseRenderer
{
public:
    // The overrides give the least the scene needs: layer 0, one material and no transform work,
    // so no game object is required.
    SceneOnlyRenderer() : BaseRenderer(kRendererMesh) {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
};

// Has one submesh, so a draw of submesh 0 is in range, and bounds that can be culled. Drawing does
// nothing.
class UnitMesh : public IntermediateMesh
{
public:
    int GetSubMeshCount() const override { return 1; }
    AABB GetLocalBounds() const override { return AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
    void DrawSubMesh(int) override {}
};

// The start-up makes the real scene settings (the first scene has none, so from code) and the
// renderer scene they own, and the player loop's frame runs that scene's begin and end steps: the
// begin step applies removals left pending, the end step drops the scene-wide draw requests.
TEST_F(PlayerStartupTest, TheFrameRunsTheRendererScenesBeginAndEndSteps)
{
    ASSERT_TRUE(StartRecordingPlayer());
    EXPECT_NE(nullptr, GetSceneSettings());
    RendererScene* scene = GetRendererScene();
    ASSERT_NE(nullptr, scene);

    SceneOnlyRenderer renderer;
    // The renderer has to carry the handle the scene gives it, since removal goes by that handle;
    // -1 means it is in no scene.
    renderer.SetSceneHandle(scene->AddRenderer(&renderer));
    ASSERT_NE(-1, renderer.GetSceneHandle());
    // A removal between these two calls is put off instead of applied, which is how the test gets
    // one left pending for the frame to deal with.
    scene->BeginCallbacks();
    scene->RemoveRenderer(renderer.GetSceneHandle());
    scene->EndCallbacks();
    renderer.SetSceneHandle(-1);
    EXPECT_TRUE(scene->HasPendingRemovals());

    // The draw below is only queued, so the mesh, like the renderer above, must stay alive until
    // the frame has run.
    UnitMesh mesh;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    DrawMeshIntermediate(matrix, &mesh, 0, 0, true, true, 0, nullptr);
    EXPECT_EQ(1, scene->GetIntermediateRenderers().GetCount());

    EXPECT_TRUE(PlayerLoop());
    EXPECT_FALSE(scene->HasPendingRemovals());
    // With the pending removal applied the scene is empty, as the first scene adds no renderers of
    // its own.
    EXPECT_EQ(0, scene->GetNodeCount());
    EXPECT_EQ(0, scene->GetIntermediateRenderers().GetCount());
}

// The engine start-up attaches the material and compute-shader classes with their factories, and
// a material sees textures through the hooks the texture classes installed.
TEST_F(PlayerStartupTest, StartUpAttachesTheMaterialAndComputeShaderClasses)
{
    ASSERT_TRUE(m_Bundle.Write(m_Layout));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    Velto::Material* material = static_cast<Velto::Material*>(Object::CreateByClassID(kClassIDMaterial));
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(int(kClassIDMaterial), material->GetClassID());
    Object* texture = Object::CreateByClassID(Texture2D::GetClassIDStatic());
    ASSERT_NE(nullptr, texture);
    const ShaderLab::FastPropertyName name("_StartupTex");
    // The material has been given no shader in this test, so the texture slot is added to its
    // saved properties by hand for SetTexture to fill.
    material->GetSavedProperties().m_TexEnvs[name] = ShaderLab::VeltoTexEnv();
    material->SetTexture(name, texture);
    EXPECT_EQ(static_cast<Texture*>(static_cast<Texture2D*>(texture)), material->GetTexture(name));
    Object* compute = Object::CreateByClassID(kClassIDComputeShader);
    ASSERT_NE(nullptr, compute);
    DeleteObject(compute);
    // The material refers to the texture, so it is deleted first.
    DeleteObject(material);
    DeleteObject(texture);
}

// The engine start-up attaches the sprite class, and a master texture limit change that uploads
// the textures again makes the sprites recompute their UVs at their next load.
TEST_F(PlayerStartupTest, StartUpAttachesTheSpriteClassAndItsUVRefresh)
{
    ASSERT_TRUE(m_Bundle.Write(m_Layout));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassIDSprite));
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(int(kClassIDSprite), sprite->GetClassID());
    EXPECT_FLOAT_EQ(100.0F, sprite->GetPixelsToUnits());
    // Loading settles the flag at false, so the true seen later can only come from the change of
    // limit.
    sprite->OnLoaded(0);
    EXPECT_FALSE(sprite->GetRenderData().needsUVUpdate);
    // The limit is static and shared by all textures, so it is saved here and put back below, that
    // time without uploading them again.
    const int limit = Texture::GetMasterTextureLimit();
    Texture::SetMasterTextureLimit(limit + 1, true);
    EXPECT_TRUE(sprite->GetRenderData().needsUVUpdate);
    Texture::SetMasterTextureLimit(limit, false);
    DeleteObject(sprite);
}

// The start-up wires the renderers: a mesh renderer made after it joins the real renderer scene
// through the camera library's hooks in the next frame's renderer update, the batching setting is
// the build settings' and the renderers' clock is the time manager's.
TEST_F(PlayerStartupTest, StartUpWiresTheRenderersToTheSceneTheBuildSettingsAndTheClock)
{
    ASSERT_TRUE(StartRecordingPlayer());
    ASSERT_NE(nullptr, GetRendererSceneHooks());
    // The component names are a variable argument list, and the closing nullptr ends it.
    Velto::GameObject* gameObject =
        CreateGameObjectWithComponents("Drawn", "MeshFilter", "MeshRenderer", nullptr);
    ASSERT_NE(nullptr, gameObject);
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
    ASSERT_NE(nullptr, renderer);
    // Making the component does not put it in the scene; the next frame's renderer update does.
    // Its handle then leads to a node that points back to it.
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_TRUE(PlayerLoop());
    ASSERT_TRUE(renderer->IsInScene());
    EXPECT_EQ(renderer, GetRendererScene()->GetRendererNode(renderer->GetSceneHandle()).renderer);

    BuildSettings* settings = GetBuildSettingsOrNull();
    ASSERT_NE(nullptr, settings);
    EXPECT_TRUE(IsDynamicBatchingEnabled());
    settings->enableDynamicBatching = false;
    EXPECT_FALSE(IsDynamicBatchingEnabled());
    settings->enableDynamicBatching = true;
    // Exact equality is fine here: no frame runs between the two reads, and both sides are the
    // same time as a float.
    EXPECT_EQ(float(GetTimeManager().GetCurTime()), GetRendererGameTime());
    EXPECT_EQ(float(GetTimeManager().GetTimeSinceLevelLoad()), GetRendererTimeSinceLevelLoad());
    DestroyObjectChecked(gameObject);
}

// The start-up registers the 3D physics module, and with it the cooking that meshes' collision
// data uses: a mesh's shared triangle shape is a real kit mesh. Skinned renderers take their bones
// per vertex from the quality level.
TEST_F(PlayerStartupTest, StartUpInstallsMeshCollisionCookingAndTheSkinningSettings)
{
    ASSERT_TRUE(m_Bundle.Write(m_Layout));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Bundle.DataPath(), m_Bundle.BundlePath()));
    ASSERT_NE(nullptr, GetIPhysics());
    ASSERT_NE(nullptr, GetMeshCollisionCooking());
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    // The last point is lifted to z = 1 so the four do not lie in one plane. A flat set would give
    // the convex mesh no volume.
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                   Vector3f(0, 1, 1)};
    mesh->SetVertices(positions, 4);
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0));
    EXPECT_NE(nullptr, mesh->GetCollisionData().GetTriangleMesh(*mesh));
    EXPECT_NE(nullptr, mesh->GetCollisionData().GetConvexMesh(*mesh));
    DeleteObject(mesh);

    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Skinned", "SkinnedMeshRenderer", nullptr);
    ASSERT_NE(nullptr, gameObject);
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDSkinnedMeshRenderer));
    ASSERT_NE(nullptr, renderer);
    QualitySettings* quality = GetQualitySettingsOrNull();
    ASSERT_NE(nullptr, quality);
    // One and two blend weights are taken as they are, and any other setting means 4 bones, so the
    // check holds whichever quality level is current.
    EXPECT_EQ(quality->GetCurrent().blendWeights == 2   ? 2
              : quality->GetCurrent().blendWeights == 1 ? 1
                                                        : 4,
              renderer->GetBonesPerVertex());
    DestroyObjectChecked(gameObject);
}
