// The text editing model from script code: word boundaries, editing operations and the pasteboard
// stand-in, as tables of GUIScripts.GUIChecks. An operation with no implementation logs its value.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"

namespace
{
class TextEditorScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(TextEditorScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("GUIScripts", "GUIChecks", GetParam()));
    if (std::string(GetParam()) == "Editing")
    {
        EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "Text edit operation not available: 8"));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, TextEditorScriptTest,
                         ::testing::Values("WordBoundaries", "Editing", "Pasteboard", "Slider"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
