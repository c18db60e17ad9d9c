// Bodies of VeltoEngine.Debug (script logging) and VeltoEngine.UnhandledExceptionHandler (the
// native end of an unhandled script exception).
#include "bindings/DiagnosticBindings.h"

#include <mono/metadata/object.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/Thread.h"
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

const InternalCallEntry kDiagnosticInternalCalls[] = {
    {"VeltoEngine.Debug::Internal_Log", Body(&Debug_Internal_Log)},
    {"VeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
     Body(&UnhandledExceptionHandler_NativeUnhandledExceptionHandler)},
};
} // namespace

int GetNativeUnhandledExceptionCount()
{
    return s_NativeUnhandledExceptionCount.load();
}

const InternalCallEntry* GetDiagnosticInternalCalls(int& count)
{
    count = int(sizeof(kDiagnosticInternalCalls) / sizeof(kDiagnosticInternalCalls[0]));
    return kDiagnosticInternalCalls;
}
