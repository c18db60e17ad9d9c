#pragma once
// Managed exceptions: raising them from internal-call bodies and reporting the ones that come back
// from managed code. The raise helpers never return (the runtime unwinds into managed code), so a
// body raises before it creates any object with a destructor, or as its last statement.
#include <cstdarg>

#include "Runtime/core/strings/String.h"

typedef struct _MonoObject MonoObject;
typedef struct _MonoException MonoException;

// Filled by ExtractStringFromException.
struct ScriptingExceptionReport
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace; // raw
    int reserved = 0;        // stays 0
    core::string file;       // empty when none is found
    int line = -1;           // -1 when none is found
};

[[noreturn]] void RaiseManagedException(const char* nameSpace, const char* className, const char* format,
                                        va_list args);
[[noreturn]] void RaiseSystemException(const char* className, const char* format, va_list args);
[[noreturn]] void RaiseVeltoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceExceptionNoMessage();

// The pointer itself, or NullReferenceException "(null)".
void* ThrowIfNullPointer(void* pointer);
template <class T> T* ThrowIfNull(T* pointer)
{
    return static_cast<T*>(ThrowIfNullPointer(const_cast<void*>(static_cast<const void*>(pointer))));
}
template <class T> T* ThrowIfNullObject(T* pointer)
{
    return ThrowIfNull(pointer);
}

// Report of a managed exception, through StackTraceUtility of the engine module. Left empty when
// the helper is missing or throws itself.
void ExtractStringFromException(MonoObject* exception, ScriptingExceptionReport& report);
// The output is left unchanged when the managed post-processing is missing or fails.
void PostprocessStacktrace(const char* text, core::string& output);
// The first "(at file:line)" frame; a relative path (a project script) wins over absolute ones.
void FindFileAndLineInStackTrace(const core::string& stackTrace, int& line, core::string& file);
// Logs the exception with mode 0x20104 and its stack traces, file and line.
void LogScriptingException(MonoObject* exception, int contextInstanceID = 0, const char* prefix = "");
