// Bodies of VeltoEngine.Debug (script logging, and the debug drawing and developer console that
// this platform does not have), VeltoEngine.VeltoLogWriter (script console output) and
// VeltoEngine.UnhandledExceptionHandler (the native end of an unhandled script exception).
#include "bindings/DiagnosticBindings.h"

#include <mono/metadata/object.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/player/BuildSettings.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Where script log entries say they come from.
const char* const kDebugLogFile = "artifacts/iPhonePlayer-armv7Generated/VeltoEngineDebug";
const int kDebugLogLine = 49;
const int kLogModeScriptLog = 0x4400;
const int kLogModeScriptWarning = 0x4200;
const int kLogModeScriptError = 0x4100;

std::atomic<int> s_NativeUnhandledExceptionCount{0};

void Debug_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    const int mode = level == 0   ? kLogModeScriptLog
                     : level == 1 ? kLogModeScriptWarning
                                  : kLogModeScriptError;
    const std::string text = ScriptingStringToStdString(message);
    LogMessage(text.c_str(), 0, kDebugLogFile, kDebugLogLine, mode, ScriptingObjectInstanceID(context), 0);
}

void Debug_Internal_LogException(MonoObject* exception, MonoObject* context)
{
    LogScriptingException(exception, ScriptingObjectInstanceID(context));
}

// No debug lines, no debugger break and no developer console on this platform.
void Debug_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float, MonoBoolean) {}
void Debug_Break() {}
void Debug_DebugBreak() {}
void Debug_ClearDeveloperConsole() {}

MonoBoolean Debug_get_developerConsoleVisible()
{
    return 0;
}

void Debug_set_developerConsoleVisible(MonoBoolean) {}

MonoBoolean Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsOrNull();
    return settings != nullptr && settings->isDebugBuild ? 1 : 0;
}

// Logs that it is not supported here.
void Debug_OpenConsoleFile()
{
    OpenConsoleFile();
}

// Script console output: straight to the engine's console, as it comes, without a log entry.
void VeltoLogWriter_WriteStringToVeltoLog(MonoString* text)
{
    if (text == nullptr)
        return;
    const std::string utf8 = ScriptingStringToStdString(text);
    ConsolePrintf("%s", utf8.c_str());
}

// On the main thread the process ends at once, abnormally, so that the crash reporting records the
// state; on a script thread the runtime's own handling goes on.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    s_NativeUnhandledExceptionCount.fetch_add(1);
    if (!CurrentThreadIsMainThread())
        return;
    // At once and without a word: the runtime's own abort handler would print a report and run a
    // debugger first.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Diagnostic)

int GetNativeUnhandledExceptionCount()
{
    return s_NativeUnhandledExceptionCount.load();
}
