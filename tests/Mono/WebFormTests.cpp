// The web form, the URL and quoted-printable transcoder and the argument check of event calls, run
// as script code: each group of WebScripts.WebChecks returns a table of computed against expected.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"

namespace
{
class WebScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(WebScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("WebScripts", "WebChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, WebScriptTest,
                         ::testing::Values("Form", "Multipart", "Transcoder", "ArgumentCheck"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace
