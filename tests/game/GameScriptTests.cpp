// The game's script helpers, run as script code under the player's JIT options: each group of
// GameChecks.GameChecks returns a table of what script code computed against what is expected; the
// groups that log are checked against the log as well.
#include <gtest/gtest.h>

#include <string>

#include "Host/audiokit/AudioKit.h"
#include "Runtime/audio/AudioManager.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/game/GameSandbox.h"

namespace
{
std::vector<std::string> RunGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    game_test::EnsureSandbox();
    // Behaviours with an update register with the update lists; the script code steps them by hand.
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    // The pools' groups destroy objects at the frame's end, which is scheduled (the frames never
    // come); elsewhere the frameless host refuses delayed calls, which some checks count.
    const std::string name = group;
    if ((name == "Pool" || name == "Pooling") && GetGameManagerIfExists(kDelayedCallManagerSlot) == nullptr)
        SetGameManagerByIndex(kDelayedCallManagerSlot, CreateGameManagerFromCode(kClassIDDelayedCallManager));
    return mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group);
}

class GameScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GameScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
    // The host's tag list lacks the ground chunks' tag: a ground builder says so once.
    EXPECT_EQ(capture.CountLog(kLogTypeError, "the tag Landing is not defined"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

// The popup's groups read the time scale and the fixed step: a time manager runs meanwhile.
class PopupScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        if (GetTimeManagerOrNull() != nullptr)
            return;
        m_Time = static_cast<TimeManager*>(CreateGameManagerFromCode(kClassIDTimeManager));
        ASSERT_NE(nullptr, m_Time);
        SetGameManagerByIndex(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        if (m_Time == nullptr)
            return;
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(m_Time);
    }
    TimeManager* m_Time = nullptr;
};

TEST_P(PopupScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
    const int incomplete = std::string(GetParam()) == "PopupHiding" ? 1 : 0;
    EXPECT_EQ(incomplete,
              capture.CountLog(kLogTypeError, "PopupPanel bare popup: needs its box, title and arrow"))
        << capture.console();
    EXPECT_EQ(incomplete, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, PopupScriptTest,
                         ::testing::Values("PopupHiding", "PopupLayout", "PopupPlacing"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// The audio kit's groups play real sources: the audio manager runs on the null device meanwhile.
class AudioKitScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        m_Manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassIDAudioManager));
        SetGameManagerByIndex(kAudioManagerSlot, m_Manager);
        m_Manager->OnLoaded(0);
        m_Manager->Update();
    }
    void TearDown() override
    {
        SetGameManagerByIndex(kAudioManagerSlot, nullptr);
        DeleteObject(m_Manager);
    }
    AudioManager* m_Manager = nullptr;
};

TEST_P(AudioKitScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
    // The scripting host runs no frames: a hold fade's timed pause is refused here (the checks finish it).
    EXPECT_EQ(capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
    // Only the play path asks for an unknown ID.
    EXPECT_EQ(std::string(GetParam()) == "PlayPath" ? 1 : 0,
              capture.CountLog(kLogTypeWarning, "Audio kit: no sound item has the ID"))
        << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, AudioKitScriptTest,
                         ::testing::Values("PlayPath", "InstanceLimit", "Pooling", "Holding", "Music",
                                           "Director", "Blender"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(
    Groups, GameScriptTest,
    ::testing::Values("Easing", "Helpers", "Ranges", "SceneSingleton", "Clock", "Fader", "Grid", "Preset",
                      "RecordBytes", "RecordBadMessages", "RecordReadRules", "RecordTextForm", "StatRefs",
                      "Runs", "SoundLibrary", "KitClock", "Pool", "ProfileNames", "ProfileReads",
                      "ProfileMerges", "ProfileTallyTexts", "ProfileDescents", "ProfileLineages",
                      "ProfileOlderLineages", "ProfileTallyCut", "ProfileTallyCutOffline", "ProfileSchedules",
                      "ProfileSchedulesMore", "Shop", "DeviceProfiles", "Track", "GroundQueries",
                      "GroundPoints", "TrimDuringATutorial", "TerrainStyles", "DeviceSetup", "GrowListTypes",
                      "EffectFactors", "EffectTracks", "EffectSteps", "Pages", "Interface", "Dialog",
                      "PopupPool", "Tiers", "Counters", "Rows", "ProfileApply", "Goals", "CameraViews",
                      "StripLayout", "BlurRates", "LevelBits", "SpriteFrames", "DropShadows", "MeshRibbon",
                      "MeshTrail", "LightningStroke", "ParticleFieldTiles", "SkyDays", "SkyWeather",
                      "SkyLightning"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(GameLoggingTest, AStepWithoutATargetReportsItself)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("UntargetedStep"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "EffectStep lonely: no target to run its tween on"))
        << capture.console();
}

TEST(GameLoggingTest, ThePersistentSingletonReportsOnlyItsDuplicate)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("PersistentSingleton"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "Destroying a duplicate singleton: second keeper"))
        << capture.console();
    // The scripting host runs no frames: the deferred destroy is refused here (the Player run shows it).
    EXPECT_EQ(capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
}

TEST(GameLoggingTest, TheKitSingletonReportsOnlyReportingAccessesAndTheSecondCandidate)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("KitSingleton"));
    // InstanceIfExists never reports; Instance does, once per missing look-up.
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "No singleton instance of KitController is loaded"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "More than one singleton candidate awake: KitController"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "The singleton template does not carry KitController"));
    EXPECT_EQ(3, capture.CountLog(kLogTypeError, ""));
}

TEST(GameLoggingTest, TheRegistryListsOnlyLiveObjectsWithoutComplaint)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Registry"));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST(GameLoggingTest, ArrayRemovalWarnsOfABadIndex)
{
    mono_test::MonoLogCapture arrays;
    mono_test::ExpectAllChecksPass(RunGroup("Arrays"));
    EXPECT_EQ(1, arrays.CountLog(kLogTypeWarning, "ArrayUtil.RemoveAt: no element at index -1"));
    EXPECT_EQ(1, arrays.CountLog(kLogTypeWarning, "ArrayUtil.RemoveAt: no element at index 2"));
    EXPECT_EQ(1, arrays.CountLog(kLogTypeWarning, "ArrayUtil.RemoveAt: no element at index 0"));
}

// A failed export is logged with its path, and the earlier file stays.
TEST(GameLoggingTest, AFailedXmlExportIsLoggedWithItsPath)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Xml"));
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "Could not save the XML export ")) << capture.console();
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "/Export/export.xml"));
}

TEST(GameLoggingTest, TheLevelControllerReportsAnUnknownKeyAndAnEmptySoundListOnce)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Chains"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "LevelController: no pickup with the key nothing"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "the chain sound list is empty"));
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, ""));
}

TEST(GameLoggingTest, TheSoundLibraryReportsDuplicatesAndUnknownCategories)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("SoundCategories"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "Audio kit: the controller has no sound template"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, ""));
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "the audio ID 'tap' is registered twice"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "Audio kit: no sound category is named nothing"));
    EXPECT_EQ(1,
              capture.CountLog(kLogTypeWarning, "cannot resolve the parent category without a controller"));
    EXPECT_EQ(3, capture.CountLog(kLogTypeWarning, ""));
}

TEST(GameLoggingTest, TheSlotRegistryWarnsOnceWhenFull)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Slots"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "no free time-scale slot")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, ""));
}

TEST(GameLoggingTest, ABackgroundPieceWithoutWidthSwitchesTheStripOff)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("StripWithoutPiece"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError,
                                  "BackgroundStrip strip: the piece bare piece has no renderer wider than 0"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST(GameLoggingTest, ASpriteQuadWithoutBatchesReportsItself)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("SpriteWithoutBatches"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError,
                                  "SpriteQuad lonely sprite: the scene has no sprite batches to join"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST(GameModuleTest, TheGameLoadsAfterTheLibraries)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult())
        << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "EasingCurves"));
}
} // namespace

TEST(GameLoggingTest, TheProfileStoreLogsAFailedSaveWithItsPath)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileFirstStart"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "ProfileStore: not saved, no profile has been loaded yet"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "ProfileStore: could not write ")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "ProfileStore: the last save of "))
        << "said at the next start";
    EXPECT_EQ(1 + capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
}

// Empty records in the local folder (one of them copied in from the cloud) are set aside with a
// warning each; the cloud's own copy is left alone.
TEST(GameLoggingTest, TheProfileStoreWarnsOfTheEmptyRecordsItSetsAside)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileCloudMerge"));
    for (const char* name : {"localempty.xml", "cloudempty.xml"})
        EXPECT_EQ(1, capture.CountLog(kLogTypeWarning,
                                      std::string("/local/") + name +
                                          " names no device and holds no distance; it is kept as "))
            << name;
    EXPECT_EQ(2, capture.CountLog(kLogTypeWarning, ""));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST(GameLoggingTest, TheProfileStoreLogsAFailedCopy)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileCopies"));
    // The merge's copy and the direct retry both fail while the destination is blocked.
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "ProfileStore: could not copy ")) << capture.console();
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "")) << capture.console();
}

// A save and a copy whose bytes the disk did not confirm are each an error naming the file; so is
// each write of the install file the disk did not take.
TEST(GameLoggingTest, TheProfileStoreLogsAFlushTheDiskRefused)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileFlushes"));
    const int install = capture.CountLog(kLogTypeError, ".install.tmp: Input/output error; the install id ");
    EXPECT_LE(1, install) << capture.console();
    EXPECT_EQ(install, capture.CountLog(kLogTypeError, "ProfileStore: could not write ") - 1)
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "ProfileStore: could not copy ")) << capture.console();
    EXPECT_EQ(2 + install + capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
}

// Another device's copy that cannot be read is named once, however often the start reads it.
TEST(GameLoggingTest, TheProfileStoreNamesAFileItCannotReadOnce)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileRefusedReads"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "ProfileStore: could not read ")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
}

// A tally of installs past what is kept starts again and says so, and no install's coins count twice.
TEST(GameLoggingTest, TheProfileStoreSaysATallyPastWhatIsKeptStartsAgain)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileTallyCap"));
    EXPECT_LE(1, capture.CountLog(kLogTypeWarning, "the tally of installs in ")) << capture.console();
    EXPECT_EQ(capture.CountLog(kLogTypeWarning, "the tally of installs in "),
              capture.CountLog(kLogTypeWarning, ""))
        << capture.console();
}

// A FIFO (empty or filled, with or without a writer), a socket or a device link in the own file's
// place is set aside as damaged, once each, with a warning.
TEST(GameLoggingTest, TheProfileStoreSetsAsideWhatIsNotAFileWithoutWaitingOnIt)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileNotFiles"));
    EXPECT_EQ(5, capture.CountLog(kLogTypeWarning, "ProfileStore: the profile ")) << capture.console();
    EXPECT_EQ(5, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

// A copy whose source became a FIFO after it was judged is refused with an error; the store's
// temporary file and its notes of failed saves never wait on a FIFO in their place.
TEST(GameLoggingTest, TheProfileStoreWritesWithoutWaitingOnWhatIsNotAFile)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("ProfileNotFilesBeside"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "ProfileStore: could not copy ")) << capture.console();
}

TEST(GameLoggingTest, TheShareServiceLogsAFileItCannotOpen)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Share"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "cannot be opened")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST(GameLoggingTest, OnlyAHandPlacedManagersRootWarnsAtStart)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("Bootstrap"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "A managers root was placed in the scene by hand"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

TEST(GameLoggingTest, AFullKeypointTrackWarnsOnceAndTheOutOfRangeRequestOnce)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("TrackCapacity"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "The keypoint track is full")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "Keypoint 60 asked for")) << capture.console();
    EXPECT_EQ(2, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
}

TEST(GameLoggingTest, ADeviceThatNoProfileListsGetsTheFourthAndOneError)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("DeviceFallback"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "No device profile fits this device")) << capture.console();
    EXPECT_EQ(1 + capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
}

// The ride's groups run with the time running (a time manager sits in its slot meanwhile) and with
// the ride's contact tags defined.
class RideScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        mono_test::GetLoadedMonoManager();
        // The ride's contact tags, as a scene's tag manager would hold them.
        const char* tags[] = {"Target", "Obstacle", "Pit", "Deadly", "Landing"};
        for (int i = 0; i < 5; ++i)
        {
            if (StringToTag(tags[i]) == -1)
                RegisterDefaultTag(kFirstUserTag + 100 + i, tags[i]);
        }
        if (GetGameManagerIfExists(kTimeManagerSlot) == nullptr)
        {
            m_Time = Object::CreateByClassID(kClassIDTimeManager);
            SetGameManagerByIndex(kTimeManagerSlot, m_Time);
        }
    }
    void TearDown() override
    {
        if (m_Time == nullptr)
            return;
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(m_Time);
    }
    Object* m_Time = nullptr;
};

TEST_P(RideScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
    // The scripting host runs no frames: the ride's coroutines are refused here (the checks step them).
    // Its scenes hold no sprite batches, which sprite quads report.
    EXPECT_EQ(capture.CountLog(kLogTypeError, "there is no DelayedCallManager") +
                  capture.CountLog(kLogTypeError, "the scene has no sprite batches to join"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, RideScriptTest,
                         ::testing::Values("RideCatalogue", "RideTints", "RideBoost", "RideMeter",
                                           "RideLongFrames", "RideFlips", "RideLandings", "RideJumps",
                                           "RidePlayerFrames", "RideSurface", "RideContacts"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

TEST_F(RideScriptTest, ARideSegmentWithoutWidthIsReportedOnceAndRiddenFlat)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("RideRailEnds"));
    EXPECT_EQ(1,
              capture.CountLog(kLogTypeError, "RideController: the ride segment flat segment has no width"))
        << capture.console();
    EXPECT_EQ(1 + capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
}

// The frameless host refuses only the resume's delayed HUD fade.
TEST(GameLoggingTest, TheEffectBehavioursAskOnlyForTheResumeFade)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("EffectBehaviours"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "there is no DelayedCallManager")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

// The weather export that cannot write is logged with its path, and the earlier file stays.
TEST(GameLoggingTest, TheSkyLogsAFailedWeatherExportWithItsPath)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("SkyLook"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "SkyCycle: could not export the weather layers to "))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "/WeatherExport/weather.xml"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
}
INSTANTIATE_TEST_SUITE_P(Spawning, GameScriptTest,
                         ::testing::Values("SpawnRules", "SpawnOneShot", "SpawnPools", "SpawnZones",
                                           "Spawner", "SpawnFiring", "SpawnExclusions", "SpawnMaskBits",
                                           "SpawnPatterns"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

TEST(GameLoggingTest, ASpawnRuleWithoutPlacementsIsSwitchedOffAndAFullPointBufferWarnsOnce)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunGroup("SpawnBadRules"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeError,
                                  "ItemSpawner spawner: spawn rule 1 (bare) is switched off: choice 0 "
                                  "has no placement"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "ItemSpawner spawner: the item point buffer is full"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Pieces, RideScriptTest,
                         ::testing::Values("RopeBridges", "RideSegments", "BreakableProps", "FlashEffects",
                                           "Collectables"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
