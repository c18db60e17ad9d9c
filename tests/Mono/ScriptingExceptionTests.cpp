// Exception reports: file and line from the stack trace, and the exception log entry.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/core/log/Log.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// The log hooks are plain function pointers without a user-data argument, so what they capture has
// to live in file-level variables.
std::string s_Console;
int s_LastLogType = -1;

// Text is appended, so an entry printed in several pieces can still be searched as a whole. One
// piece longer than 4095 characters is cut, but stays terminated.
int CaptureConsole(int, const char* format, va_list args)
{
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, args);
    s_Console += text;
    return 0;
}

void CaptureType(int logType, const char*, va_list)
{
    s_LastLogType = logType;
}
} // namespace

TEST(ScriptingExceptionTest, FileAndLinePreferTheRelativeScriptFrame)
{
    struct Case
    {
        const char* trace;
        const char* file;
        int line;
    };
    // In the first case the relative path wins although an absolute one precedes it, giving 42 and
    // not 10. The second turns backslashes into slashes. The third has absolute paths only, so its
    // first frame is used. The last two hold no usable location and give an empty file and -1.
    const Case cases[] = {
        {"A:B() (at /engine/Core.cs:10)\nC:D() (at Assets/Player.cs:42)\n", "Assets/Player.cs", 42},
        {"C:D() (at Assets\\Game\\Enemy.cs:7)\n", "Assets/Game/Enemy.cs", 7},
        {"A:B() (at /engine/Core.cs:10)\nE:F() (at /engine/Loop.cs:3)\n", "/engine/Core.cs", 10},
        {"A:B()\nC:D()\n", "", -1},
        {"A:B() (at no-colon)\n", "", -1},
    };
    for (const Case& c : cases)
    {
        core::string file;
        // Starting from 0 shows that -1 is written by the function when it finds nothing.
        int line = 0;
        FindFileAndLineInStackTrace(c.trace, line, file);
        EXPECT_STREQ(file.c_str(), c.file) << c.trace;
        EXPECT_EQ(line, c.line) << c.trace;
    }
}

TEST(ScriptingExceptionTest, ManagedExceptionIsLoggedAsExceptionEntryWithScriptFileAndLine)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoClass* calls = manager.FindClassInImages("BindingFixtures", "Calls");
    ScriptingInvocationNoArgs invocation(manager.GetMethodRegistry().GetMethod(calls, "Throw", 0));
    // With logging off, Invoke only stores the exception, leaving the logging to the explicit call
    // further down.
    invocation.logException = false;
    invocation.Invoke();
    ASSERT_NE(invocation.exception, nullptr);

    ScriptingExceptionReport report;
    ExtractStringFromException(reinterpret_cast<MonoObject*>(invocation.exception), report);
    EXPECT_EQ(std::string(report.message.c_str()), "ScriptedTraceException: scripted failure");
    EXPECT_EQ(std::string(report.file.c_str()), "Assets/Scripts/Player.cs");
    EXPECT_EQ(report.line, 42);
    EXPECT_NE(report.processedStackTrace.find("Game.Player.Update () (at Assets/Scripts/Player.cs:42)"),
              core::string::npos);

    // The captured state outlives a test, so it is cleared before the hooks go in.
    s_Console.clear();
    s_LastLogType = -1;
    SetConsolePrintCallback(&CaptureConsole);
    AddLogListener(&CaptureType);
    LogScriptingException(reinterpret_cast<MonoObject*>(invocation.exception), 0, "Prefix: ");
    // The hooks come out before the expectations, so later log output cannot reach these
    // variables.
    SetConsolePrintCallback(nullptr);
    ClearLogListeners();
    EXPECT_EQ(s_LastLogType, kLogTypeException); // mode 0x20104
    EXPECT_NE(s_Console.find("Prefix: ScriptedTraceException: scripted failure"), std::string::npos)
        << s_Console;
    EXPECT_NE(s_Console.find("Filename: Assets/Scripts/Player.cs Line: 42"), std::string::npos) << s_Console;
}
