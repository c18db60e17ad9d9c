// The canvas UI's script face: RectTransform, Canvas, CanvasGroup, CanvasRenderer and
// RectTransformUtility from script code over the native canvas classes. The geometry and property
// checks run as tables of CanvasScripts.CanvasChecks; the vertex submission is driven from here so
// that the native vertex count and the log can be read after each call.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/gui/canvas/CanvasRenderer.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
class CanvasScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(CanvasScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("CanvasScripts", "CanvasChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, CanvasScriptTest,
                         ::testing::Values("RectTransform", "Utility", "Canvas", "Events", "Vertices"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

MonoMethod* ChecksMethod(const char* name, int parameterCount)
{
    MonoClass* klass = mono_test::GetLoadedMonoManager().FindClassInImages("CanvasScripts", "CanvasChecks");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
}

MonoObject* Invoke(const char* name, std::initializer_list<void*> arguments)
{
    MonoMethod* method = ChecksMethod(name, int(arguments.size()));
    EXPECT_NE(nullptr, method) << name;
    if (method == nullptr)
        return nullptr;
    void* values[4] = {};
    int i = 0;
    for (void* argument : arguments)
        values[i++] = argument;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, values, &exception);
    EXPECT_EQ(nullptr, exception) << name;
    return result;
}

TEST(CanvasScriptLogTest, AShortCornerArrayLogsOneErrorPerCallAndWritesNothing)
{
    mono_test::MonoLogCapture capture;
    MonoObject* result = Invoke("FillShortCornerArray", {});
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(*static_cast<MonoBoolean*>(mono_object_unbox(result)));
    // One for the 3-element array, one for the null array of FillWorldCorners.
    EXPECT_EQ(2, capture.CountLog(kLogTypeError, "needs an array of at least 4 elements"));
}

class CanvasVertexSubmission : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Wrapper = Invoke("MakeRenderer", {});
        ASSERT_NE(nullptr, m_Wrapper);
        m_Renderer = ScriptingObjectToObjectOf<CanvasRenderer>(m_Wrapper);
        ASSERT_NE(nullptr, m_Renderer);
    }
    void TearDown() override
    {
        if (m_Wrapper != nullptr)
            Invoke("DestroyRenderer", {m_Wrapper});
    }
    int SubmitList(int count)
    {
        MonoObject* left = Invoke("SubmitList", {m_Wrapper, &count});
        return left != nullptr ? *static_cast<int*>(mono_object_unbox(left)) : -1;
    }
    void SubmitArray(int length, int size) { Invoke("SubmitArray", {m_Wrapper, &length, &size}); }

    MonoObject* m_Wrapper = nullptr;
    CanvasRenderer* m_Renderer = nullptr;
};

TEST_F(CanvasVertexSubmission, OverTheLimitWarnsOnceAndEmptiesTheListAndTheElement)
{
    mono_test::MonoLogCapture capture;
    EXPECT_EQ(65535, SubmitList(65535));
    EXPECT_EQ(65535, m_Renderer->GetVertexCount());
    EXPECT_EQ(0, capture.CountLog(kLogTypeWarning, "65535"));
    EXPECT_EQ(0, SubmitList(65536));
    EXPECT_EQ(0, m_Renderer->GetVertexCount());
    EXPECT_EQ(1, capture.CountLog(kLogTypeWarning, "exceeds 65535"));

    SubmitArray(4, 4);
    EXPECT_EQ(4, m_Renderer->GetVertexCount());
    SubmitArray(70000, 65536);
    EXPECT_EQ(0, m_Renderer->GetVertexCount());
    EXPECT_EQ(2, capture.CountLog(kLogTypeWarning, "exceeds 65535"));
}

// A negative size gives no vertices and a null array clears, as a null list does; a size past
// the array's end takes the whole array.
TEST_F(CanvasVertexSubmission, ArraySizeIsClampedAndANullArrayClears)
{
    struct Case
    {
        int length; // -1: a null array
        int size;
        int expected;
    };
    const Case cases[] = {{4, 4, 4}, {4, 2, 2},  {4, 9, 4}, {4, -3, 0},
                          {4, 4, 4}, {-1, 4, 0}, {4, 3, 3}, {-1, -1, 0}};
    for (const Case& c : cases)
    {
        SubmitArray(c.length, c.size);
        EXPECT_EQ(c.expected, m_Renderer->GetVertexCount()) << c.length << " " << c.size;
    }
    SubmitList(5);
    EXPECT_EQ(5, m_Renderer->GetVertexCount());
    Invoke("SubmitNullList", {m_Wrapper});
    EXPECT_EQ(0, m_Renderer->GetVertexCount());
}
} // namespace
