// The share sheet's scripts in the built Player: the emulation answers on a later frame, and on
// a system before 6.0 it only logs.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#if defined(VELTO_SERVICES_SCENES_DLL)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
// Each test gets a new sandbox and a bundle built from SharingScene before its body runs, so a
// test only has to start the Player.
class SharingPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("sharing-run", "Library");
        BuildBundle(VELTO_SERVICES_CONTENT_DIR "/SharingScene", VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_PLUGINS_DLL, VELTO_SERVICES_SCENES_DLL});
    }
};
} // namespace

TEST_F(SharingPlayerRun, TheSheetAnswersLaterAndNotAtAllBeforeSystemSix)
{
    // The scene asks at frame 2, so ten frames leave room for an answer that comes on a later
    // frame.
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "10", "--system-version", "8.0"});
    ASSERT_EQ(0, run.status) << run.output;
    // The whole list is compared, so an extra, missing or reordered "share: " line fails the test
    // too.
    EXPECT_EQ((std::vector<std::string>{"asked at frame 2", "finished copy"}),
              LinesWith(run.output, "share: "))
        << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "Share sheet (emulated): 3 items (text, link, file)\n"))
        << run.output;

    // Same sandbox and bundle, with only the reported system version changed. The missing
    // "finished copy" line shows that no answer came in the remaining frames.
    const ChildRun old = RunPlayer({"-batchmode", "--frames", "10", "--system-version", "5.1"});
    ASSERT_EQ(0, old.status) << old.output;
    EXPECT_EQ(std::vector<std::string>{"asked at frame 2"}, LinesWith(old.output, "share: ")) << old.output;
    EXPECT_EQ(1u, test_support::CountOf(old.output, "Not running on iOS 6 or later so sharing disabled\n"))
        << old.output;
}
#endif
