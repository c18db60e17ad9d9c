// The script value types and Mathf, run as script code under the player's JIT options: each group of
// MathScripts.MathChecks returns a table of what script code computed against what is expected. The
// math internal calls are reached from the same tables; their layouts are checked against the
// engine's native types.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
MonoMethod* ChecksMethod(const char* name, int parameterCount)
{
    MonoClass* klass = mono_test::GetLoadedMonoManager().FindClassInImages("MathScripts", "MathChecks");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
}

class MathValueTypeTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MathValueTypeTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("MathScripts", "MathChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, MathValueTypeTest,
                         ::testing::Values("Evaluation", "Mathf", "Native", "Vector2", "Vector3",
                                           "Quaternion", "Colour", "Rect", "Vector4AndPlane", "Matrix4x4",
                                           "BoundsAndRay", "Reflection"),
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

#include <gtest/gtest-spi.h>

// A group that raises is one failure naming the exception, not a crash of the test process.
TEST(ManagedCheckGroupTest, AGroupThatRaisesIsReportedAsAFailure)
{
    EXPECT_NONFATAL_FAILURE(mono_test::RunManagedCheckGroup("MathScripts", "MathChecks", "NoSuchGroup"),
                            "no such group: NoSuchGroup");
}
