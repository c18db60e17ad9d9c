/*
 * Runs one test of this binary in a second process and collects what it printed and how it ended.
 * The parent passes a value through an environment variable; the same test finds it set in the
 * child and takes its child branch. There BuildPlayerBundle has to fill the folder before
 * StartPlayerOnBundle swaps the test runtime's manager for the player's.
 */
#include "tests/Mono/support/ChildPlayerRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/PlayerStartup.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/support/TempRoot.h"

namespace mono_test
{
namespace
{
bool CopyFileBytes(const core::string& from, const core::string& to)
{
    core::string bytes;
    return ReadStringFromFile(bytes, from) && WriteBytesToFile(bytes.data(), bytes.size(), to);
}
} // namespace

bool ChildRun::Passed() const
{
    // Exit status 0 alone is not enough: a filter that matches no test can exit with 0 too. The
    // initial -1 does not count as exited, so a child that never ran has not passed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           output.find("[  PASSED  ] 1 test") != std::string::npos;
}

ChildRun RunTestInChild(const char* variable, const std::string& value, const char* testName)
{
    ChildRun run;
    char executable[4096] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return run;
    const std::string command =
        std::string(variable) + "='" + value + "' '" + executable + "' --gtest_filter=" + testName + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return run;
    char buffer[4096];
    size_t read = 0;
    // Reading to the end comes before pclose, so the child cannot stall on a full pipe. pclose
    // then waits and gives the shell's wait status.
    while ((read = fread(buffer, 1, sizeof(buffer), child)) > 0)
        run.output.append(buffer, read);
    run.status = pclose(child);
    return run;
}

ChildRun RunTestInChildWithFolder(const char* variable, const char* folderPrefix, const char* testName)
{
    std::string pattern = test_support::TempPath("") + folderPrefix + "-XXXXXX";
    // mkdtemp replaces the X's in place, so from here on pattern is the real folder name, for the
    // child and for the removal.
    if (mkdtemp(&pattern[0]) == nullptr)
    {
        ChildRun run;
        run.output = "no temporary folder " + pattern;
        return run;
    }
    ChildRun run = RunTestInChild(variable, pattern, testName);
    RemovePath(pattern.c_str());
    return run;
}

void BuildPlayerBundle(const core::string& bundle, std::initializer_list<const char*> recordFiles,
                       const char* scriptAssembly, std::vector<std::string>* warnings)
{
    const core::string data = JoinPath(bundle, "Data");
    const core::string managed = JoinPath(data, "Managed");
    {
        ContentBuilder builder;
        builder.SetFileFolder(VELTO_MONO_TEST_FONTS_DIR);
        for (const char* file : recordFiles)
            ASSERT_TRUE(builder.AddFile(file)) << file;
        const bool built = builder.Build() && builder.WriteFolder(data);
        std::string errors;
        for (const std::string& error : builder.GetErrors())
            errors += error + "\n";
        // ASSERT_TRUE returns from this function only, so a caller has to check HasFatalFailure
        // before it starts the player.
        ASSERT_TRUE(built) << errors;
        if (warnings != nullptr)
            *warnings = builder.GetWarnings();
    }
    ASSERT_TRUE(CreateDirectoryRecursive(managed));
    for (const char* assembly : {"VeltoEngine.dll", scriptAssembly})
        ASSERT_TRUE(CopyFileBytes(JoinPath(GetTestManagedFolder(), assembly), JoinPath(managed, assembly)))
            << assembly;
}

void StartPlayerOnBundle(const core::string& bundle)
{
    MonoManager& testManager = GetLoadedMonoManager();
    // The slot is emptied first so that it never points at a destroyed manager.
    SetGameManagerByIndex(kMonoManagerSlot, nullptr);
    DestroyObjectByInstanceID(testManager.GetInstanceID());

    ASSERT_TRUE(PlayerInitEngineNoGraphics(JoinPath(bundle, "Data"), bundle));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerLoadFirstScene();
}
} // namespace mono_test
