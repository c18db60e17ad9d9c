// A script behaviour in a scene that the content builder made, run by the player itself: start-up,
// the first scene, five frames of the player loop, then the player's clean-up. The behaviour
// prints every callback with the engine's frame count. The player runs in a child process of this
// binary, because its clean-up destroys every object, the test runtime's manager among them.
#include <gtest/gtest.h>

#include <mono/metadata/loader.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/TimeManager.h"
#include "tests/Mono/support/ChildPlayerRun.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Set in the child: the bundle folder to build and run.
const char kBundleVariable[] = "VELTO_MONO_LIFECYCLE_SCENE_BUNDLE";
const char kPrintPrefix[] = "scene: ";
const int kFrames = 5;

int SceneFrameCount()
{
    Object* manager = GetGameManagerIfExists(kTimeManagerSlot);
    return manager != nullptr ? static_cast<TimeManager*>(manager)->GetFrameCount() : -1;
}

// A clock that moves only when the test moves it: a little more than one fixed step a frame, so
// that every frame runs exactly one fixed step.
double& ScriptedClock()
{
    static double s_Seconds = 100.0;
    return s_Seconds;
}

double ReadScriptedClock(void*)
{
    return ScriptedClock();
}

// The bundle's Data folder from the fixture records, with the engine module and the test assembly.
void BuildBundle(const core::string& bundle)
{
    std::vector<std::string> warnings;
    mono_test::BuildPlayerBundle(bundle, {VELTO_MONO_TEST_CONTENT_DIR "/LifecycleScene/mainData.records"},
                                 "LifecycleScripts.dll", &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// The child's part: what the shell does from launch to quit, with frames from the scripted clock.
void RunPlayer(const core::string& bundle)
{
    // The test runtime started before this test, as the shell starts it before the engine.
    mono_add_internal_call("LifecycleScripts.SceneFrame::GetFrameCount",
                           reinterpret_cast<const void*>(&SceneFrameCount));
    BuildBundle(bundle);
    if (::testing::Test::HasFatalFailure())
        return;
    mono_test::StartPlayerOnBundle(bundle);
    if (::testing::Test::HasFatalFailure())
        return;
    GetTimeManager().SetClock(&ReadScriptedClock, nullptr);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        ScriptedClock() += 0.0201;
        PlayerLoop();
    }
    EXPECT_EQ(kFrames, GetTimeManager().GetFrameCount());
    EXPECT_TRUE(PlayerCleanup(true, true));
    std::fflush(stdout);
}

// The behaviours' prints by class, each in order.
std::map<std::string, std::vector<std::string>> PrintedCallbacks(const std::string& output)
{
    std::map<std::string, std::vector<std::string>> printed;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, sizeof(kPrintPrefix) - 1, kPrintPrefix) != 0)
            continue;
        const std::string entry = line.substr(sizeof(kPrintPrefix) - 1);
        const size_t space = entry.find(' ');
        if (space != std::string::npos)
            printed[entry.substr(0, space)].push_back(entry.substr(space + 1));
    }
    return printed;
}
} // namespace

TEST(MonoBehaviourScene, BuiltSceneRunsTheCallbacksInOrderOverFivePlayerFrames)
{
    if (const char* bundle = std::getenv(kBundleVariable))
    {
        RunPlayer(bundle);
        return;
    }

    const mono_test::ChildRun run = mono_test::RunTestInChildWithFolder(
        kBundleVariable, "velto-lifecycle-scene",
        "MonoBehaviourScene.BuiltSceneRunsTheCallbacksInOrderOverFivePlayerFrames");
    ASSERT_TRUE(run.Passed()) << run.output;

    // Enabled on an active game object: everything, Start before the first Update.
    std::vector<std::string> enabled = {"ctor@0", "Awake@0", "OnEnable@0", "Start@1"};
    for (int frame = 1; frame <= kFrames; ++frame)
        for (const char* callback : {"FixedUpdate", "Update", "LateUpdate"})
            enabled.push_back(callback + ("@" + std::to_string(frame)));
    enabled.push_back("OnDisable@5");
    enabled.push_back("OnDestroy@5");
    const std::map<std::string, std::vector<std::string>> expected = {
        {"ScenePrinter", enabled},
        // Disabled: Awake at load and OnDestroy at the end, nothing from the managers.
        {"DisabledPrinter", {"ctor@0", "Awake@0", "OnDestroy@5"}},
        // On an inactive game object: only the instance, never woken.
        {"InactivePrinter", {"ctor@0"}},
    };
    EXPECT_EQ(expected, PrintedCallbacks(run.output)) << run.output;
}
