// The JSON kit's script classes, run as script code under the player's JIT options: each group of
// RestKitScripts.RestKitChecks returns a table of what script code computed against what is expected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/support/ChildRun.h"

namespace
{
using test_support::ChildRun;

class RestKitScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(RestKitScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("RestKitScripts", "RestKitChecks", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Groups, RestKitScriptTest,
                         ::testing::Values("Reading", "Lenient", "Writing", "Limits", "Formatter", "Facade",
                                           "Convert", "Records", "MappedWriting", "TypeTests", "Cache",
                                           "ServiceError", "Secondary", "Decoders", "OAuthSigning",
                                           "OAuthUtilities", "RestRedaction"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Outside text (bridge payloads, server bodies) from the seed corpus: no reader raises or exhausts
// the stack, and each malformed text gives one decode-failure entry.
TEST(RestKitCorpusTest, EverySeedIsReadWithoutRaising)
{
    setenv("VELTO_RESTKIT_CORPUS", VELTO_RESTKIT_CORPUS_DIR, 1);
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("RestKitScripts", "RestKitChecks", "Corpus"));
}

// Independent references: python's json reads back what the kit writes of 300 random documents
// and a table of hand-picked and malformed ones; an RFC 5849 signer over python's hmac signs a
// table of requests, form bodies included.
ChildRun Python(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"/usr/bin/python3"};
    all.insert(all.end(), args.begin(), args.end());
    return test_support::RunChild(all);
}

TEST(RestKitReferenceTest, WhatTheKitWritesIsWhatPythonsJsonReads)
{
    test_support::TemporaryFolder folder("restkit-json");
    const std::string script = VELTO_RESTKIT_REFERENCES_DIR "/json_reference.py";
    const std::string cases = folder.path() + "/cases";
    const std::string results = folder.path() + "/results";
    const ChildRun made = Python({script, "cases", cases});
    ASSERT_EQ(0, made.status) << made.output;
    setenv("VELTO_JSON_CASES", cases.c_str(), 1);
    setenv("VELTO_JSON_RESULTS", results.c_str(), 1);
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("RestKitScripts", "RestKitChecks", "JsonReference"));
    const ChildRun checked = Python({script, "check", cases, results});
    EXPECT_EQ(0, checked.status);
    EXPECT_EQ("checked 332\n", checked.output);
}

TEST(RestKitReferenceTest, SignaturesMatchAnRfcSigner)
{
    test_support::TemporaryFolder folder("restkit-oauth");
    const std::string cases = folder.path() + "/cases";
    const ChildRun made = Python({VELTO_RESTKIT_REFERENCES_DIR "/oauth_reference.py", cases});
    ASSERT_EQ(0, made.status) << made.output;
    setenv("VELTO_OAUTH_CASES", cases.c_str(), 1);
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("RestKitScripts", "RestKitChecks", "OAuthReference"));
}

TEST(RestKitModuleTest, TheKitLoadsAfterTheEngineModule)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult())
        << mono_test::GetStartupConsoleText().c_str();
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "JsonTokenCodec"));
}
} // namespace
