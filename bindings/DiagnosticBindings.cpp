// Bodies of VeltoEngine.Debug (script logging, and the debug drawing and developer console that
// this platform does not have), VeltoEngine.VeltoLogWriter (script console output),
// VeltoEngine.WeakListenerBindings (listener lists) and VeltoEngine.UnhandledExceptionHandler
// (the native end of an unhandled script exception).
#include "bindings/DiagnosticBindings.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <string>

#include "Host/app/CrashReporter.h"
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

// A listener's own exception, not the reflection wrapper that the invoke puts around it.
MonoObject* ListenerException(MonoObject* exception)
{
    MonoClass* wrapper =
        mono_class_from_name(mono_get_corlib(), "System.Reflection", "TargetInvocationException");
    if (wrapper == nullptr || mono_object_get_class(exception) != wrapper)
        return exception;
    MonoClass* base = mono_get_exception_class();
    MonoMethod* inner = mono_class_get_method_from_name(base, "get_InnerException", 0);
    MonoObject* failure = nullptr;
    MonoObject* unwrapped =
        inner != nullptr ? mono_runtime_invoke(inner, exception, nullptr, &failure) : nullptr;
    return unwrapped != nullptr && failure == nullptr ? unwrapped : exception;
}

// The handle (a GCHandle: the runtime's 32-bit handle word, checked at start-up) holds an array of methods
// (System.Reflection.MethodBase), each invoked in order on target with args; a listener's
// exception is logged and the next one runs.
void WeakListenerBindings_InvokeCallbacks(MonoObject* target, uint32_t methodsHandle, MonoArray* args)
{
    if (target == nullptr || methodsHandle == 0)
        return;
    MonoObject* held = mono_gchandle_get_target(methodsHandle);
    MonoClass* methodBase = mono_class_from_name(mono_get_corlib(), "System.Reflection", "MethodBase");
    MonoMethod* invoke =
        methodBase != nullptr ? mono_class_get_method_from_name(methodBase, "Invoke", 2) : nullptr;
    if (held == nullptr || invoke == nullptr || mono_class_get_rank(mono_object_get_class(held)) != 1)
        return;
    MonoArray* methods = reinterpret_cast<MonoArray*>(held);
    const uintptr_t count = mono_array_length(methods);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoObject* method = mono_array_get(methods, MonoObject*, i);
        if (method == nullptr || !mono_object_isinst(method, methodBase))
            continue;
        void* arguments[] = {target, args};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(invoke, method, arguments, &exception);
        if (exception != nullptr)
            LogScriptingException(ListenerException(exception), 0, "Error Invoking VeltoEvent");
    }
}

// On the main thread the process ends at once, abnormally, after the crash reporter has recorded
// the state; on a script thread the runtime's own handling goes on.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    s_NativeUnhandledExceptionCount.fetch_add(1);
    if (!CurrentThreadIsMainThread())
        return;
    // Past the runtime's own abort handler, which would print a report and run a debugger first.
    ReportFatalFaultAndAbort();
}

} // namespace

VELTO_DEFINE_ICALL_GROUP(Diagnostic)

int GetNativeUnhandledExceptionCount()
{
    return s_NativeUnhandledExceptionCount.load();
}
