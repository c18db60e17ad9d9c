// The JSON kit's script classes, run as script code under the player's JIT options: each group of
// RestKitScripts.RestKitChecks returns a table of what script code computed against what is expected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
class RestKitScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(RestKitScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("RestKitScripts", "RestKitChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, RestKitScriptTest,
                         ::testing::Values("Reading", "Lenient", "Writing", "Limits", "Formatter", "Facade", "Convert",
                                           "Records", "MappedWriting", "TypeTests", "Cache", "ServiceError",
                                           "Secondary", "Decoders", "OAuthSigning", "OAuthUtilities",
                                           "RestRedaction"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Outside text (bridge payloads, server bodies) from the seed corpus: no reader raises or exhausts
// the stack, and each malformed text gives one decode-failure entry.
TEST(RestKitCorpusTest, EverySeedIsReadWithoutRaising)
{
    setenv("VELTO_RESTKIT_CORPUS", VELTO_RESTKIT_CORPUS_DIR, 1);
    mono_test::ExpectAllChecksPass(mono_test::RunManagedCheckGroup("RestKitScripts", "RestKitChecks", "Corpus"));
}

TEST(RestKitModuleTest, TheKitLoadsAfterTheEngineModule)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult()) << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "JsonTokenCodec"));
}
} // namespace
