// The built Player runs a scene that drives the Twitter facade: the emulation's answers come back
// through the shell's message queue to TwitterManager, and the facade keeps the login's name.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#if defined(VELTO_SERVICES_SCENES_DLL)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class TwitterPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("services-run", "Library");
        BuildBundle(VELTO_SERVICES_CONTENT_DIR "/TwitterScene", VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_PLUGINS_DLL, VELTO_SERVICES_SCENES_DLL});
    }
};
} // namespace

TEST_F(TwitterPlayerRun, TheEmulationAnswersThroughTheMessageQueueAndTheFacadeKeepsTheName)
{
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "30"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> expected = {
        "before login 'null'",
        "request failed: User is not logged in",
        "logged in emulated_user, facade emulated_user",
        "posted hello to 1.1/statuses/update.json",
        "after logout facade emulated_user, logged in False",
        "sheet posted True",
    };
    EXPECT_EQ(expected, LinesWith(run.output, "tw: ")) << run.output;
    EXPECT_EQ(1u,
              test_support::CountOf(run.output, "image file does not exist at path: /nonexistent/shot.png"))
        << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "dummy")) << "the consumer credentials are never logged";
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Exception")) << run.output;
}
#endif
