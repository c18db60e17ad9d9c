// A script behaviour in a scene that the content builder made, run by the player itself: start-up,
// the first scene, five frames of the player loop, then the player's clean-up. The behaviour
// prints every callback with the engine's frame count. The player runs in a child process of this
// binary, because its clean-up destroys every object, the test runtime's manager among them.
#include <gtest/gtest.h>

#include <mono/metadata/loader.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/TimeManager.h"
#include "Tools/contentbuilder/ContentBuilder.h"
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

bool CopyFileBytes(const core::string& from, const core::string& to)
{
    core::string bytes;
    return ReadStringFromFile(bytes, from) && WriteBytesToFile(bytes.data(), bytes.size(), to);
}

// The bundle's Data folder from the fixture records, with the engine module and the test assembly.
void BuildBundle(const core::string& bundle)
{
    const core::string data = JoinPath(bundle, "Data");
    const core::string managed = JoinPath(data, "Managed");
    {
        ContentBuilder builder;
        ASSERT_TRUE(builder.AddFile(VELTO_MONO_TEST_CONTENT_DIR "/LifecycleScene/mainData.records"));
        const bool built = builder.Build() && builder.WriteFolder(data);
        std::string errors;
        for (const std::string& error : builder.GetErrors())
            errors += error + "\n";
        ASSERT_TRUE(built) << errors;
        EXPECT_TRUE(builder.GetWarnings().empty()) << builder.GetWarnings().front();
    }
    ASSERT_TRUE(CreateDirectoryRecursive(managed));
    for (const char* assembly : {"VeltoEngine.dll", "LifecycleScripts.dll"})
        ASSERT_TRUE(
            CopyFileBytes(JoinPath(mono_test::GetTestManagedFolder(), assembly), JoinPath(managed, assembly)))
            << assembly;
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
    // The player loads its own manager from mainData; there is only ever one.
    MonoManager& testManager = mono_test::GetLoadedMonoManager();
    SetGameManagerByIndex(kMonoManagerSlot, nullptr);
    DestroyObjectByInstanceID(testManager.GetInstanceID());

    ASSERT_TRUE(PlayerInitEngineNoGraphics(JoinPath(bundle, "Data"), bundle));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerLoadFirstScene();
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

// The child's output and exit status.
struct ChildRun
{
    std::string output;
    int status = -1;
};

ChildRun RunChild(const std::string& bundle, const char* testName)
{
    ChildRun run;
    char executable[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return run;
    const std::string command = std::string(kBundleVariable) + "='" + bundle + "' '" + executable +
                                "' --gtest_filter=" + testName + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return run;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), child)) > 0)
        run.output.append(buffer, read);
    run.status = pclose(child);
    return run;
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

    char pattern[] = "/tmp/velto-lifecycle-scene-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string bundle = pattern;
    const ChildRun run =
        RunChild(bundle, "MonoBehaviourScene.BuiltSceneRunsTheCallbacksInOrderOverFivePlayerFrames");
    RemovePath(bundle.c_str());
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 &&
                run.output.find("[  PASSED  ] 1 test") != std::string::npos)
        << run.output;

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
