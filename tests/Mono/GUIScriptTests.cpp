// The managed GUI foundation (events and key strings, styles and offsets, contents, skins and the
// utility's begin/end rules) run as script code: each group of GUIFoundationScripts.GUIChecks returns a table
// of what script code computed against what is expected.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"

namespace
{
class GUIScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GUIScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::MonoLogCapture log;
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("GUIFoundationScripts", "GUIChecks", GetParam()));
    if (std::string(GetParam()) == "Skins")
    {
        // The unknown name, the skin and the event type are in the one warning.
        EXPECT_EQ(log.CountConsole("Unable to find style 'nope'"), 1) << log.console();
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, GUIScriptTest,
                         ::testing::Values("Events", "Styles", "Contents", "Skins", "Utility", "Layout",
                                           "LayoutPasses"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
