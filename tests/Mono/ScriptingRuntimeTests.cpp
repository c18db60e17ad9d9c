// Start-up of the scripting runtime: the start-up and reload report lines, the JIT's float rule,
// the platform-assembly callback and the socket-security setting.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Mono/RuntimeExtensions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "tests/Mono/support/ChildPlayerRun.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// Counts matches that do not overlap, since each search resumes after the whole previous match:
// "aa" in "aaaa" gives 2. The searched part must not be empty, or the position would never advance
// and the loop would not end.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(ScriptingRuntimeTest, StartupAndFirstReloadPrintTheirReport)
{
    mono_test::GetLoadedMonoManager();
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult());
    const std::string console = mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(std::string::npos, console.find("Mono path[0] = '/usr/lib'\n"));
    EXPECT_NE(std::string::npos, console.find("Mono config path = '/etc'\n"));

    const size_t begin = console.find("Begin MonoManager ReloadAssembly\n");
    const size_t completed = console.find("- Completed reload, in ");
    ASSERT_NE(std::string::npos, begin);
    // Fatal, because the position is used for arithmetic below: npos plus the label's length would
    // wrap round to a small offset and the seconds would be cut from unrelated text.
    ASSERT_NE(std::string::npos, completed);
    EXPECT_LT(begin, completed);
    EXPECT_LT(console.find("Mono config path"), begin);

    // One load line per assembly that exists; entry 1 is never loaded.
    const std::vector<core::string> names = mono_test::GetTestAssemblyNames();
    EXPECT_EQ(int(names.size()) - 1, CountOf(console, " into Velto Child Domain\n"));
    const std::string managed = mono_test::GetTestManagedFolder();
    EXPECT_NE(std::string::npos,
              console.find("Loading " + managed + "/VeltoEngine.dll into Velto Child Domain\n"));
    EXPECT_NE(std::string::npos,
              console.find("Loading " + managed + "/RuntimeFixtures.dll into Velto Child Domain\n"));
    EXPECT_EQ(std::string::npos, console.find("VeltoEditor.dll"));

    // "%6.3f": at least one digit before the point and three after it.
    const std::string seconds = console.substr(completed + std::string("- Completed reload, in ").size());
    const size_t point = seconds.find('.');
    ASSERT_NE(std::string::npos, point);
    // Skips the point and three decimals, then compares the nine characters that must follow. With
    // " 0.123 seconds\n" the point is at index 2, so the cut starts at index 6, right behind the
    // last digit.
    EXPECT_EQ(" seconds\n", seconds.substr(point + 4, 9));
}

TEST(ScriptingRuntimeTest, RootDomainIsTheMainThreadsDomain)
{
    mono_test::GetLoadedMonoManager();
    EXPECT_TRUE(IsScriptingRuntimeInitialized());
    // Checked first, since two null domains would satisfy the equalities below.
    ASSERT_NE(nullptr, GetScriptingRootDomain());
    EXPECT_EQ(GetScriptingRootDomain(), mono_get_root_domain());
    EXPECT_EQ(GetScriptingRootDomain(), GetCurrentScriptingDomain());
    EXPECT_TRUE(IsCurrentThreadAttachedToScriptingRuntime());
    // A second start in the same process keeps the running runtime.
    mono_test::MonoLogCapture log;
    EXPECT_TRUE(InitializeScriptingRuntime({core::string("/usr/lib")}, core::string("/etc")));
    EXPECT_EQ(1, log.CountLog(0, "The scripting runtime is already running"));
    // No path line may appear: the repeated call reports success without printing the start-up
    // report again.
    EXPECT_EQ(0, log.CountConsole("Mono path[0]"));
}

// Collections mark on the thread that collects (the collector reads its marker count from the
// environment when the runtime starts): a collection on a busy machine never waits for marker
// threads to be scheduled.
TEST(ScriptingRuntimeTest, TheCollectorMarksOnTheCollectingThread)
{
    mono_test::GetLoadedMonoManager();
    const char* markers = getenv("GC_MARKERS");
    ASSERT_NE(nullptr, markers);
    EXPECT_STREQ("1", markers);
}

// Script floats keep double precision in intermediate results: 16777216 + 1 - 16777216 is 1.
TEST(ScriptingRuntimeTest, ScriptFloatArithmeticKeepsDoublePrecisionIntermediates)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoClass* klass = manager.FindClassInImages("RuntimeFixtures", "FloatRule");
    ASSERT_NE(nullptr, klass);
    MonoMethod* method = mono_class_get_method_from_name(klass, "AddThenSubtract", 2);
    ASSERT_NE(nullptr, method);
    // 16777216 is 2^24, from where neighbouring floats are 2 apart. In single precision the sum
    // 16777217 would round back to 16777216 and the method would return 0, so only a wider
    // intermediate gives 1.
    float a = 16777216.0F;
    float b = 1.0F;
    // The runtime's invoke call takes value-type arguments as pointers to their storage, so both
    // floats must outlive the call.
    void* arguments[] = {&a, &b};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, result);
    // The float comes back boxed; unboxing yields a pointer into the managed object, read at once
    // here.
    EXPECT_EQ(1.0F, *static_cast<float*>(mono_object_unbox(result)));
}

TEST(ScriptingRuntimeTest, PlatformPathComparesTheWholeDirectoryWithForwardSlashes)
{
    mono_test::EnsureScriptingRuntime();
    struct Case
    {
        const char* path;
        bool platform;
    };
    // The third path only begins with the platform directory and the fourth stops one letter short
    // of it, so a prefix comparison in either direction would let one of them through. The last
    // has no directory at all.
    const Case cases[] = {
        {"/usr/lib/System.dll", true},
        {"\\usr\\lib\\System.dll", true},
        {"/usr/lib/mono/4.5/mscorlib.dll", false},
        {"/usr/li/System.dll", false},
        {"System.dll", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        mono_test::MonoLogCapture log;
        EXPECT_EQ(c.platform, IsPlatformPath(c.path));
        // The message repeats the path exactly as passed: the backslash case is matched as a
        // platform path but still printed with its backslashes.
        const std::string expected =
            std::string(c.platform ? "Platform assembly: " : "Non platform assembly: ") + c.path +
            " (this message is harmless)\n";
        // Equality rather than a search, so a case also fails if anything besides its one line is
        // printed.
        EXPECT_EQ(expected, log.console());
    }
}

TEST(ScriptingRuntimeTest, SocketSecurityIsOffAfterTheReload)
{
    mono_test::GetLoadedMonoManager();
    EXPECT_FALSE(Environment_get_SocketSecurityEnabled());
    // Switched on first so that the setup call below has something to reset; otherwise the last
    // check would pass even if that call did nothing.
    SetSocketSecurityEnabled(true);
    EXPECT_TRUE(Environment_get_SocketSecurityEnabled());
    SetupScriptingSecurity();
    EXPECT_FALSE(Environment_get_SocketSecurityEnabled());
}
// A process starts the runtime once: the shutdown runs in a child process of this binary.
TEST(ScriptingRuntimeTest, CleanupShutsTheRuntimeDownForGood)
{
    // The same test body serves both processes: the variable selects the child's part, and the
    // parent falls through to launch it.
    if (getenv("VELTO_MONO_CLEANUP_CHILD") != nullptr)
    {
        // Nothing in this branch starts the runtime, so it must already be running when the child
        // gets here.
        ASSERT_TRUE(IsScriptingRuntimeInitialized());
        CleanupScriptingRuntime();
        EXPECT_FALSE(IsScriptingRuntimeInitialized());
        EXPECT_EQ(nullptr, GetScriptingRootDomain());
        EXPECT_EQ(nullptr, GetCurrentScriptingDomain());
        // A repeated shutdown, with no domain left, must return normally.
        CleanupScriptingRuntime();
        mono_test::MonoLogCapture log;
        EXPECT_FALSE(InitializeScriptingRuntime({core::string("/usr/lib")}, core::string("/etc")));
        EXPECT_EQ(1, log.CountLog(0, "The scripting runtime cannot be started again after its shutdown"));
        // Without this return the child would go on to launch a child of its own.
        return;
    }

    const mono_test::ChildRun run = mono_test::RunTestInChild(
        "VELTO_MONO_CLEANUP_CHILD", "1", "ScriptingRuntimeTest.CleanupShutsTheRuntimeDownForGood");
    // The exit code has meaning only after a normal exit; a child killed by a signal stops the
    // test here, with its output shown.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(0, WEXITSTATUS(run.status)) << run.output;
    // A zero exit code alone could also come from a run whose filter matched no test, so the
    // summary must show that one test ran and passed.
    EXPECT_NE(std::string::npos, run.output.find("[  PASSED  ] 1 test")) << run.output;
}
} // namespace
