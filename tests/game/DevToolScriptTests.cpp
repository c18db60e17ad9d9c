// The development build's tools, run as script code under the player's JIT options: capture folders,
// the cue timeline, scenario presets and the free camera, the preferences panel, the inspector hints
// and the coroutine bodies of their owners.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/game/GameSandbox.h"

namespace
{
std::vector<std::string> RunDevGroup(const char* group)
{
    mono_test::GetLoadedMonoManager();
    game_test::EnsureSandbox();
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    return mono_test::RunManagedCheckGroup("GameChecks", "GameChecks", group);
}

class DevToolScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DevToolScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunDevGroup(GetParam()));
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "")) << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

INSTANTIATE_TEST_SUITE_P(Groups, DevToolScriptTest,
                         ::testing::Values("DevCueTimeline", "DevPreferencesPanel", "DevInspectorHints"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Two throttled spawns of a destroyed prefab are reported and free their slots; the flashes' quads
// find no sprite batches in the scripting host and say so.
TEST(DevToolLoggingTest, TheOwnersCoroutinesRunAndAFailedThrottledSpawnReportsItself)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunDevGroup("DevCoroutineOwners"));
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "ItemPoolManager pools: a throttled spawn failed: "))
        << capture.console();
    EXPECT_EQ(2 + capture.CountLog(kLogTypeError, "the scene has no sprite batches to join"),
              capture.CountLog(kLogTypeError, ""))
        << capture.console();
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
}

// Every refused folder name and the foreign folder are reported once each, with the folder.
TEST(DevToolLoggingTest, TheFrameCaptureRefusesFoldersOutsideItsOwn)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(RunDevGroup("DevCaptureFolders"));
    EXPECT_EQ(7, capture.CountLog(kLogTypeError, "' is refused: it must be a relative name without '..'"))
        << capture.console();
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "Take-fixed exists and was not made by the frame capture"))
        << capture.console();
    EXPECT_EQ(8, capture.CountLog(kLogTypeError, "")) << capture.console();
}

// The presets move the ride's player and turn the main camera: the time runs meanwhile, and the
// camera's tag is defined as a scene's tag manager defines it.
TEST(DevToolLoggingTest, ThePresetsAndTheFreeCameraChangeOnlyWhatTheyName)
{
    mono_test::GetLoadedMonoManager();
    if (StringToTag("MainCamera") == -1)
        RegisterDefaultTag(kMainCameraTag, "MainCamera");
    Object* time = nullptr;
    if (GetGameManagerIfExists(kTimeManagerSlot) == nullptr)
    {
        time = Object::CreateByClassID(kClassIDTimeManager);
        SetGameManagerByIndex(kTimeManagerSlot, time);
    }
    {
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(RunDevGroup("DevScenarios"));
        // The scripting host runs no frames: the ride's coroutines are refused here.
        EXPECT_EQ(capture.CountLog(kLogTypeError, "there is no DelayedCallManager"),
                  capture.CountLog(kLogTypeError, ""))
            << capture.console();
        EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "")) << capture.console();
    }
    if (time != nullptr)
    {
        SetGameManagerByIndex(kTimeManagerSlot, nullptr);
        DeleteObject(time);
    }
}

bool AssemblyNames(const char* path, const std::string& name)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << path;
    // Type names sit in the metadata's string heap, each ended by a zero byte.
    return bytes.find(std::string(1, '\0') + name + std::string(1, '\0')) != std::string::npos;
}

// The keyboard tools teleport the player and keep a run from ending: only the development build has them.
TEST(DevToolBuildTest, OnlyTheDevelopmentBuildCarriesTheDeveloperTools)
{
    const char* tools[] = {"DebugController", "DebugScenario", "CueTimeline", "FrameCapture",
                           "PreferencesPanel"};
    for (const char* tool : tools)
    {
        EXPECT_FALSE(AssemblyNames(VELTO_SHIPPING_GAME_DLL, tool)) << tool;
        EXPECT_TRUE(AssemblyNames(VELTO_DEV_GAME_DLL, tool)) << tool;
    }
    EXPECT_TRUE(AssemblyNames(VELTO_SHIPPING_GAME_DLL, "InspectorHintA"));
}
} // namespace
