/*
 * Calls a static managed Run method by reflection and turns the string array it returns into rows
 * that gtest can judge. Failures on the way are recorded as non-fatal ones and give an empty
 * table, which ExpectAllChecksPass rejects as well.
 */
#include "tests/Mono/support/ManagedCheckGroup.h"

#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <iostream>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace mono_test
{
namespace
{
std::string ToStdString(MonoString* text)
{
    // A null row becomes an empty string, which lacks the "ok" prefix and so fails its check.
    if (text == nullptr)
        return std::string();
    // The runtime allocates this buffer for the caller, so it is copied and then released with
    // mono_free.
    char* utf8 = mono_string_to_utf8(text);
    std::string result(utf8);
    mono_free(utf8);
    return result;
}
} // namespace

std::vector<std::string> RunManagedCheckGroup(const char* nameSpace, const char* className, const char* group)
{
    std::vector<std::string> rows;
    MonoClass* klass = GetLoadedMonoManager().FindClassInImages(nameSpace, className);
    MonoMethod* run = klass != nullptr ? mono_class_get_method_from_name(klass, "Run", 1) : nullptr;
    if (run == nullptr)
    {
        ADD_FAILURE() << nameSpace << "." << className << ".Run is missing";
        return rows;
    }
    void* arguments[] = {mono_string_new_wrapper(group)};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(run, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        // Through the engine's own exception text, as the player logs a script's exception.
        ScriptingExceptionReport report;
        ExtractStringFromException(exception, report);
        ADD_FAILURE() << group << " raised " << report.message.c_str() << "\n"
                      << report.processedStackTrace.c_str();
        return rows;
    }
    MonoArray* array = reinterpret_cast<MonoArray*>(result);
    const uintptr_t count = mono_array_length(array);
    for (uintptr_t i = 0; i < count; ++i)
        rows.push_back(ToStdString(mono_array_get(array, MonoString*, i)));
    return rows;
}

void ExpectAllChecksPass(const std::vector<std::string>& rows)
{
    EXPECT_FALSE(rows.empty());
    for (const std::string& row : rows)
    {
        std::cout << "  " << row << "\n";
        // rfind with position 0 can match only at the start: "ok parse" gives 0, while "FAIL ok"
        // gives npos and fails.
        EXPECT_EQ(0u, row.rfind("ok", 0)) << row;
    }
}
} // namespace mono_test
