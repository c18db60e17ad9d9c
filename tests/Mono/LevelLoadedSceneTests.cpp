// A level loaded in the background that a coroutine lets in and, in the same pass, waits for the loading
// thread as an asset bundle's unload does while the thread holds its lock (one step of that wait): the
// level is integrated inside the coroutine's pass of delayed calls, and its level-loaded pass asks for a
// pass inside the running one. The run logs no error,
// and the level-loaded messages reach each listener once, in the order of a load that comes in on
// its own. The player runs in a child process of this binary (its clean-up destroys every object).
#include <gtest/gtest.h>

#include <mono/metadata/loader.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/player/PlayerLoop.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/TimeManager.h"
#include "Tools/bundlebuilder/BundleBuilder.h"
#include "tests/Mono/support/ChildPlayerRun.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace level_loaded_test
{
const char kLevelBundleVariable[] = "VELTO_MONO_LEVEL_LOADED_SCENE_BUNDLE";
const char kLevelPrintPrefix[] = "level: ";

double& LevelClock()
{
    static double s_Seconds = 100.0;
    return s_Seconds;
}

double ReadLevelClock(void*)
{
    return LevelClock();
}

// The asset bundle the driver opens: one text asset.
void WriteBundle(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors, warnings;
    ASSERT_TRUE(BuildAssetBundle({BundleContentText{"CAB-held", R"(
AssetBundle 1 {
    m_Name = "held"
    m_PreloadTable = [@2]
    m_Container = [{ first = "assets/note.txt", second = { preloadIndex = 0, preloadSize = 1, asset = @2 } }]
    m_MainAsset = { preloadIndex = 0, preloadSize = 1, asset = @2 }
    m_RuntimeCompatibility = 1
}
TextAsset 2 { m_Name = "note" m_Script = "kept" }
)",
                                                    "held"}},
                                 bytes, errors, warnings))
        << (errors.empty() ? std::string() : errors.front());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// The step LockPreloading repeats while the loading thread holds its lock.
void LoadingWaitStep()
{
    GetPreloadManager().UpdatePreloading(false);
}

// The child's part: the bundle's Data and asset bundle, then frames until the driver is done.
void RunLevelPlayer(const core::string& bundle)
{
    mono_add_internal_call("LevelLoadedScripts.LoadingWait::Step",
                           reinterpret_cast<const void*>(&LoadingWaitStep));
    std::vector<std::string> warnings;
    mono_test::BuildPlayerBundle(bundle,
                                 {VELTO_MONO_TEST_CONTENT_DIR "/LevelLoadedScene/mainData.records",
                                  VELTO_MONO_TEST_CONTENT_DIR "/LevelLoadedScene/level0.records"},
                                 "LevelLoadedScripts.dll", &warnings);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string file = std::string(bundle.c_str()) + "/held.bundle";
    WriteBundle(file);
    setenv("VELTO_LEVEL_LOADED_BUNDLE_FILE", file.c_str(), 1);
    // Levels are found by their file names in the Data folder, as the shell's start leaves it.
    ASSERT_EQ(0, chdir((std::string(bundle.c_str()) + "/Data").c_str()));
    mono_test::StartPlayerOnBundle(bundle);
    if (::testing::Test::HasFatalFailure())
        return;
    GetTimeManager().SetClock(&ReadLevelClock, nullptr);
    for (int frame = 0; frame < 400; ++frame)
    {
        LevelClock() += 0.0201;
        PlayerLoop();
    }
    std::fflush(stdout);
    EXPECT_TRUE(PlayerCleanup(true, true));
    std::fflush(stdout);
}

std::vector<std::string> LevelPrinted(const std::string& output)
{
    std::vector<std::string> printed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, sizeof(kLevelPrintPrefix) - 1, kLevelPrintPrefix) == 0)
            printed.push_back(line.substr(sizeof(kLevelPrintPrefix) - 1));
    return printed;
}
} // namespace level_loaded_test

TEST(LevelLoadedScene, ALevelLetInInsideACoroutinesWaitForTheLoadingThreadHasOneLevelLoadedPassAndNoError)
{
    if (const char* bundle = std::getenv(level_loaded_test::kLevelBundleVariable))
    {
        level_loaded_test::RunLevelPlayer(bundle);
        return;
    }
    const char* name =
        "LevelLoadedScene.ALevelLetInInsideACoroutinesWaitForTheLoadingThreadHasOneLevelLoadedPassAndNoError";
    // Control: the bundle unloaded only once the level is in.
    setenv("VELTO_LEVEL_LOADED_UNLOAD_AFTER", "1", 1);
    const mono_test::ChildRun after = mono_test::RunTestInChildWithFolder(
        level_loaded_test::kLevelBundleVariable, "velto-level-loaded", name);
    unsetenv("VELTO_LEVEL_LOADED_UNLOAD_AFTER");
    ASSERT_TRUE(after.Passed()) << after.output;
    const mono_test::ChildRun inside = mono_test::RunTestInChildWithFolder(
        level_loaded_test::kLevelBundleVariable, "velto-level-loaded", name);
    ASSERT_TRUE(inside.Passed()) << inside.output;

    const auto messages = [](const std::vector<std::string>& printed)
    {
        std::vector<std::string> out;
        for (const std::string& line : printed)
            if (line.find("Awake") != std::string::npos || line.find("OnLevelWasLoaded") != std::string::npos)
                out.push_back(line);
        return out;
    };
    // The level came in inside the unload's wait: the coroutine saw it loaded as the call returned.
    const std::vector<std::string> printed = level_loaded_test::LevelPrinted(inside.output);
    EXPECT_EQ(
        (std::vector<std::string>{"bundle True", "ready False 0"}),
        std::vector<std::string>(printed.begin(), printed.begin() + std::min<size_t>(2, printed.size())))
        << inside.output;
    EXPECT_NE(printed.end(), std::find(printed.begin(), printed.end(), "unloaded True 1")) << inside.output;
    EXPECT_NE(printed.end(), std::find(printed.begin(), printed.end(), "done")) << inside.output;
    EXPECT_EQ(messages(level_loaded_test::LevelPrinted(after.output)), messages(printed)) << inside.output;
    EXPECT_EQ(std::string::npos, inside.output.find("[error]")) << inside.output;
    EXPECT_EQ(std::string::npos, inside.output.find("called recursively")) << inside.output;
}
