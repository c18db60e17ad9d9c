// The UI toolkit's script classes, run as script code under the player's JIT options: each group of
// UIKitScripts.UIKitChecks returns a table of what script code computed against what is expected.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
class UIKitScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(UIKitScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, UIKitScriptTest, ::testing::Values("GrowList"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

TEST(UIKitModuleTest, TheToolkitLoadsAfterTheEngineModule)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult()) << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "GrowList`1"));
}
} // namespace
