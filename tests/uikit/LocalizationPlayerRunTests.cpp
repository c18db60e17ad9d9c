// The built Player on a bundle of the localisation scene: the table comes from the scene's text asset
// through the engine's resources, the probe prints its texts before and after switching to French,
// and the choice is kept in the preferences under the sandbox, so a second run starts in French.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
using test_support::ChildRun;
using test_support::LinesWith;
using test_support::ReadAll;

class LocalizationPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("localization-run");
        BuildBundle(VELTO_UIKIT_TEST_CONTENT_DIR "/LocalizationScene", VELTO_ENGINE_DLL,
                    {VELTO_UIKIT_DLL, VELTO_LOCALIZATION_PROBE_DLL});
    }

    // The standard domain's binary plist under the sandbox.
    std::string Preferences() const
    {
        return ReadAll(Home() + "/Library/Preferences/com.velto.player.plist");
    }
};

TEST_F(LocalizationPlayerRun, PrintsTextsBeforeAndAfterSwitchingAndKeepsTheChoice)
{
    const ChildRun first = RunPlayer({"-batchmode", "--frames", "3"});
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_EQ((std::vector<std::string>{"heard English", "before English | Hello | Bye, then | missing",
                                        "heard French", "after French | Bonjour | A plus<LF>tard | missing"}),
              LinesWith(first.output, "loc: "))
        << first.output;
    const std::string preferences = Preferences();
    EXPECT_EQ(0u, preferences.find("bplist00")) << preferences.size();
    EXPECT_NE(std::string::npos, preferences.find("Language")) << preferences;
    EXPECT_NE(std::string::npos, preferences.find("French")) << preferences;
    EXPECT_EQ(std::string::npos, preferences.find("English")) << preferences;

    const ChildRun second = RunPlayer({"-batchmode", "--frames", "3"});
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ((std::vector<std::string>{"heard French", "before French | Bonjour | A plus<LF>tard | missing",
                                        "after French | Bonjour | A plus<LF>tard | missing"}),
              LinesWith(second.output, "loc: "))
        << second.output;
    EXPECT_EQ(std::string::npos, second.output.find("Exception")) << second.output;
}
// A stored choice that is a path, not a language of the table: a warning, and the table's default.
TEST_F(LocalizationPlayerRun, AStoredPathIsNoLanguage)
{
    ASSERT_EQ(0, system(("mkdir -p '" + Home() + "/Library/Preferences'").c_str()));
    std::ofstream(Home() + "/Library/Preferences/com.velto.player.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Language</key><string>../../Documents/texts</string></dict></plist>\n";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "3"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ((std::vector<std::string>{"heard English", "before English | Hello | Bye, then | missing",
                                        "heard French", "after French | Bonjour | A plus<LF>tard | missing"}),
              LinesWith(run.output, "loc: "))
        << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "stored language \"../../Documents/texts\" is not one"))
        << run.output;
}
} // namespace
