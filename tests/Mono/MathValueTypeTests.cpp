// The script value types and Mathf, run as script code under the player's JIT options: each group of
// MathScripts.MathChecks returns a table of what script code computed against what is expected. The
// math internal calls are reached from the same tables; their layouts are checked against the
// engine's native types.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <iostream>
#include <string>
#include <vector>

#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
MonoMethod* ChecksMethod(const char* name, int parameterCount)
{
    MonoClass* klass = mono_test::GetLoadedMonoManager().FindClassInImages("MathScripts", "MathChecks");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
}

std::string ToStdString(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    char* utf8 = mono_string_to_utf8(text);
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

// The rows of one group, printed as they come; a managed exception fails the test.
std::vector<std::string> RunGroup(const char* group)
{
    std::vector<std::string> rows;
    MonoMethod* run = ChecksMethod("Run", 1);
    if (run == nullptr)
    {
        ADD_FAILURE() << "MathScripts.MathChecks.Run is missing";
        return rows;
    }
    void* arguments[] = {mono_string_new_wrapper(group)};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(run, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        MonoObject* inner = nullptr;
        ADD_FAILURE() << group << " raised " << ToStdString(mono_object_to_string(exception, &inner));
        return rows;
    }
    MonoArray* array = reinterpret_cast<MonoArray*>(result);
    const uintptr_t count = mono_array_length(array);
    for (uintptr_t i = 0; i < count; ++i)
        rows.push_back(ToStdString(mono_array_get(array, MonoString*, i)));
    return rows;
}

class MathValueTypeTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MathValueTypeTest, ScriptCodeGivesTheExpectedTable)
{
    const std::vector<std::string> rows = RunGroup(GetParam());
    EXPECT_FALSE(rows.empty());
    for (const std::string& row : rows)
    {
        std::cout << "  " << row << "\n";
        EXPECT_EQ(0u, row.rfind("ok", 0)) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, MathValueTypeTest,
                         ::testing::Values("Evaluation", "Mathf", "Native", "Vector2", "Vector3",
                                           "Quaternion", "Colour", "Rect", "Vector4AndPlane", "Matrix4x4",
                                           "BoundsAndRay"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

TEST(MathBindingTest, LookRotationOfZeroLogsOncePerCallAndGivesTheIdentity)
{
    MonoMethod* method = ChecksMethod("LookRotationOfZeroIsIdentity", 0);
    ASSERT_NE(nullptr, method);
    mono_test::MonoLogCapture capture;
    for (int call = 1; call <= 2; ++call)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
        ASSERT_EQ(nullptr, exception);
        EXPECT_TRUE(*static_cast<MonoBoolean*>(mono_object_unbox(result)));
        EXPECT_EQ(call, capture.CountLog(kLogTypeLog, "Look rotation viewing vector is zero"));
    }
    EXPECT_EQ(0, capture.CountLog(kLogTypeError, "Look rotation"));
}
} // namespace
