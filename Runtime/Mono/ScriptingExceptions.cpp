/*
 * Turns native errors into managed exceptions and managed exceptions into log entries. On the way
 * out, the raise functions format a message, pick the exception class from an image and hand the
 * new object to mono_raise_exception, which unwinds into managed code. On the way back,
 * LogScriptingException has two managed helpers, held in MonoManager's common handles, extract the
 * texts and tidy the stack trace, then searches that trace for a file and line. A missing or
 * throwing helper leaves report fields at their defaults, and the entry is still logged.
 */
#include "Runtime/Mono/ScriptingExceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"

namespace
{
// Size of the stack buffer in RaiseFormatted, terminator included, so a longer message is cut to
// 5119 bytes.
const size_t kExceptionMessageSize = 5120;
// An exception entry of the log.
const int kLogModeScriptingException = 0x20104;

core::string& ProjectFolder()
{
    static core::string folder;
    return folder;
}

// Looks the class up before making the exception, so a null image or an unknown name ends in a
// plain System.Exception that carries the same message.
[[noreturn]] void RaiseFromImage(MonoImage* image, const char* nameSpace, const char* className,
                                 const char* message)
{
    MonoException* exception = nullptr;
    if (image != nullptr && mono_class_from_name(image, nameSpace, className) != nullptr)
        exception = mono_exception_from_name_msg(image, nameSpace, className, message);
    else
        // A missing class must not leave the script without an exception.
        exception = mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
    mono_raise_exception(exception);
    // Keeps the [[noreturn]] promise even though the compiler can't see that the Mono call doesn't
    // come back.
    std::abort(); // mono_raise_exception does not return
}

// The text stays in a local array because the raise leaves this frame without running destructors:
// a heap string here would leak. Mono makes its own managed string from the buffer before the
// unwinding starts.
[[noreturn]] void RaiseFormatted(MonoImage* image, const char* nameSpace, const char* className,
                                 const char* format, va_list args)
{
    char message[kExceptionMessageSize];
    std::vsnprintf(message, sizeof(message), format, args);
    RaiseFromImage(image, nameSpace, className, message);
}

// Gives the bare class name without its namespace, or an empty string for null.
std::string ClassNameOf(MonoObject* object)
{
    return object != nullptr ? mono_class_get_name(mono_object_get_class(object)) : "";
}
} // namespace

void RaiseManagedException(const char* nameSpace, const char* className, const char* format, va_list args)
{
    RaiseFormatted(mono_get_corlib(), nameSpace, className, format, args);
}

void RaiseSystemException(const char* className, const char* format, va_list args)
{
    RaiseFormatted(mono_get_corlib(), "System", className, format, args);
}

// The class lives in the engine module, not in corlib. Before the manager exists the image is
// null, and RaiseFromImage then raises System.Exception with the formatted text.
void RaiseVeltoException(const char* format, ...)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoImage* image = manager != nullptr ? manager->GetEngineImage() : nullptr;
    va_list args;
    va_start(args, format);
    RaiseFormatted(image, "VeltoEngine", "VeltoException", format, args);
}

// Variadic arguments can't be passed on as they are, so each generated function starts its own
// va_list and gives that to RaiseFormatted. The classes come from corlib, so these work without a
// MonoManager.
#define VELTO_DEFINE_RAISE(Name, NameSpace, ClassName)                                                       \
    void Name(const char* format, ...)                                                                       \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        RaiseFormatted(mono_get_corlib(), NameSpace, ClassName, format, args);                               \
    }

VELTO_DEFINE_RAISE(RaiseIndexOutOfRangeException, "System", "IndexOutOfRangeException")
VELTO_DEFINE_RAISE(RaiseNullReferenceException, "System", "NullReferenceException")
VELTO_DEFINE_RAISE(RaiseArgumentException, "System", "ArgumentException")
VELTO_DEFINE_RAISE(RaiseSecurityException, "System.Security", "SecurityException")
#undef VELTO_DEFINE_RAISE

void RaiseNullReferenceExceptionNoMessage()
{
    RaiseFromImage(mono_get_corlib(), "System", "NullReferenceException", "");
}

// Comes back only with a non-null pointer, so a caller can use the result directly in an
// expression.
void* ThrowIfNullPointer(void* pointer)
{
    if (pointer == nullptr)
        RaiseNullReferenceException("(null)");
    return pointer;
}

void ExtractStringFromException(MonoObject* exception, ScriptingExceptionReport& report)
{
    // Reset first, so that each early return below leaves an empty report with line -1, whatever
    // the caller passed in.
    report = ScriptingExceptionReport();
    MonoManager* manager = GetMonoManagerIfExists();
    if (exception == nullptr || manager == nullptr ||
        manager->commonHandles.extractStringFromException == nullptr)
        return;

    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    // mono_runtime_invoke takes a reference argument as the object pointer itself, and an out
    // parameter as the address of the variable to fill.
    void* arguments[3] = {exception, &message, &stackTrace};
    MonoObject* raised = nullptr;
    // Passing &raised makes Mono hand back an exception thrown by the helper; with null there it
    // would unwind through this native frame.
    mono_runtime_invoke(manager->commonHandles.extractStringFromException->method, nullptr, arguments,
                        &raised);
    if (raised != nullptr)
    {
        // Names just the class of the second exception: reading that takes no further managed
        // call, which could throw again.
        const std::string text =
            "Couldn't extract exception string from exception (another exception of class '" +
            ClassNameOf(raised) + "' was thrown while processing the stack trace)";
        LogMessage(text.c_str(), 0, "", __LINE__, 1);
        return;
    }

    const std::string messageText = ScriptingStringToStdString(message);
    report.message.assign(messageText.c_str(), messageText.size());
    const std::string rawTrace = ScriptingStringToStdString(stackTrace);
    report.stackTrace.assign(rawTrace.c_str(), rawTrace.size());
    if (!report.stackTrace.empty())
    {
        // If the tidying fails, processedStackTrace stays empty, so the search finds no frame and
        // gives line -1 and no file. The raw trace is still kept for the log.
        PostprocessStacktrace(report.stackTrace.c_str(), report.processedStackTrace);
        FindFileAndLineInStackTrace(report.processedStackTrace, report.line, report.file);
    }
}

void PostprocessStacktrace(const char* text, core::string& output)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr || manager->commonHandles.postprocessStacktrace == nullptr)
        return;
    mono_bool strip = 1;
    // The string goes in as the object pointer, while the flag is a value type and goes in by
    // address.
    void* arguments[2] = {ScriptingStringNewOrEmpty(text), &strip};
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(manager->commonHandles.postprocessStacktrace->method, nullptr,
                                             arguments, &raised);
    if (raised != nullptr)
    {
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    const std::string processed = ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
    output.assign(processed.c_str(), processed.size());
}

namespace
{
// The "(at file:line" entry at or after `from`; false when there is none.
bool FindLocation(const core::string& trace, size_t from, size_t& next, core::string& file, int& line)
{
    // For "Run () (at Assets/A.cs:12)" the path starts 4 characters after the bracket and ends at
    // the colon, giving "Assets/A.cs". atoi stops at the closing bracket and gives 12. The next
    // search starts just after that colon.
    const size_t open = trace.find("(at ", from);
    if (open == core::string::npos)
        return false;
    const size_t fileStart = open + 4;
    const size_t colon = trace.find(':', fileStart);
    if (colon == core::string::npos)
        return false;
    file = trace.substr(fileStart, colon - fileStart);
    ConvertBackslashesToSlashes(file);
    line = std::atoi(trace.c_str() + colon + 1);
    next = colon + 1;
    return true;
}
} // namespace

void FindFileAndLineInStackTrace(const core::string& stackTrace, int& line, core::string& file)
{
    file.clear();
    line = -1;
    size_t next = 0;
    core::string firstFile;
    int firstLine = -1;
    if (!FindLocation(stackTrace, 0, next, firstFile, firstLine))
        return;
    file = firstFile;
    line = firstLine;
    // A project script's path is relative: prefer it over the absolute paths of engine sources.
    // An empty project folder matches nothing here, else every path would count as the project's.
    const core::string& project = ProjectFolder();
    // Tests whether the path begins with the project folder; a path shorter than the folder simply
    // compares unequal.
    const bool inProject = !project.empty() && file.compare(0, project.size(), project) == 0;
    // The first frame stands if it is in the project, relative or empty. The empty test must come
    // before file[0] is read.
    if (inProject || file.empty() || file[0] != '/')
        return;
    core::string candidate;
    int candidateLine = -1;
    while (FindLocation(stackTrace, next, next, candidate, candidateLine))
    {
        if (!candidate.empty() && candidate[0] != '/')
        {
            file = candidate;
            line = candidateLine;
            return;
        }
    }
}

// A null exception, or one whose text can't be extracted, still makes an entry, holding just the
// prefix if there is one. A null prefix counts as none.
void LogScriptingException(MonoObject* exception, int contextInstanceID, const char* prefix)
{
    ScriptingExceptionReport report;
    ExtractStringFromException(exception, report);
    core::string message = report.message;
    if (prefix != nullptr && prefix[0] != '\0')
        message = core::string(prefix) + message;
    // The processed trace goes before the raw one; both are core::string, so the compiler wouldn't
    // notice a swap.
    LogOutput(message.c_str(), report.processedStackTrace.c_str(), report.stackTrace.c_str(), 0,
              report.file.c_str(), report.line, kLogModeScriptingException, contextInstanceID, 0);
}
