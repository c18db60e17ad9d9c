// The share sheet's natives over this host's emulation: requests are kept and answered at the
// next run-loop turn, never inside the call, and not at all before system 6.0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Classes/SharingBridge.h"
#include "Classes/ShellStartup.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "tests/support/ChildRun.h"

// Declared by hand with C linkage, which carries no parameter types: if a signature here drifts
// from the bridge's, the linker will not notice.
extern "C" void _sharingShareItems(const char* items, const char* excludedActivityTypes);
extern "C" void _sharingSetPopoverPosition(float x, float y);

namespace
{
// The poster is a plain function with no context argument, so it needs a file-level list. SetUp
// and Turn clear it.
std::vector<std::pair<std::string, std::string>> s_Posts;

void RecordPost(const char* objectName, const char* methodName, const char* message)
{
    s_Posts.emplace_back(std::string(objectName) + "." + methodName, message);
}

class SharingBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupSandbox(m_Folder.path()));
        SetSystemVersionFlags("8.0");
        SetSharingBridgePoster(&RecordPost);
        // Drains requests an earlier test may have left, since the bridge's list outlives the
        // fixture.
        TakeShareRequests();
        s_Posts.clear();
    }

    void TearDown() override
    {
        SetSharingBridgePoster(nullptr);
        SetSystemVersionFlags("0");
    }

    // The posts of one run-loop turn.
    std::vector<std::pair<std::string, std::string>> Turn()
    {
        // Cleared first, so the result holds this turn's posts only; it is returned as a copy that
        // later turns can't change.
        s_Posts.clear();
        RunLoop::Main().RunOnce(kRunLoopDefaultMode, 0.0);
        return s_Posts;
    }

    // A member, so the folder exists before SetUp uses its path and lasts until after TearDown.
    test_support::TemporaryFolder m_Folder{"sharing-bridge"};
};

TEST_F(SharingBridgeTest, ARequestIsKeptAndAnsweredAtTheNextTurn)
{
    _sharingSetPopoverPosition(10.5f, 20.0f);
    _sharingShareItems("[\"hello\",\"https://example.org\",\"/no/such/picture.png\"]", nullptr);
    EXPECT_TRUE(s_Posts.empty());
    const std::vector<ShareRequest> requests = TakeShareRequests();
    ASSERT_EQ(1u, requests.size());
    // The kind comes from the text's form: the path counts as a file though nothing exists there.
    EXPECT_EQ((std::vector<std::string>{"text", "link", "file"}), requests[0].kinds);
    EXPECT_FALSE(requests[0].hasExcluded);
    EXPECT_EQ(10.5f, requests[0].popoverX);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"SharingManager.sharingFinishedWithActivityType", "copy"}};
    // The answer still comes although the request was already taken from the list, and the next
    // turn shows it comes once.
    EXPECT_EQ(expected, Turn());
    EXPECT_TRUE(Turn().empty());

    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the next request.
    std::ofstream(m_Folder.path() + "/Library/Sharing.json") << "{\"outcome\":\"cancel\"}";
    _sharingShareItems("[\"a\"]", "[\"mail\"]");
    EXPECT_EQ((std::vector<std::string>{"mail"}), TakeShareRequests().at(0).excludedActivityTypes);
    const std::vector<std::pair<std::string, std::string>> cancelled = {
        {"SharingManager.sharingCancelled", ""}};
    EXPECT_EQ(cancelled, Turn());
}

// A settings file that cannot be read (a folder in its place) ends nothing: the sheet answers with
// its default outcome.
TEST_F(SharingBridgeTest, SettingsThatCannotBeReadGiveTheDefaultOutcome)
{
    ASSERT_EQ(0, system(("mkdir -p '" + m_Folder.path() + "/Library/Sharing.json/inside'").c_str()));
    _sharingShareItems("[\"hello\"]", nullptr);
    TakeShareRequests();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"SharingManager.sharingFinishedWithActivityType", "copy"}};
    EXPECT_EQ(expected, Turn());
}

TEST_F(SharingBridgeTest, BeforeSystemSixOrWithBadItemsNothingAnswers)
{
    SetSystemVersionFlags("5.1");
    testing::internal::CaptureStdout();
    _sharingShareItems("[\"a\"]", nullptr);
    EXPECT_EQ("Not running on iOS 6 or later so sharing disabled\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(Turn().empty());

    // This version meets the message's "iOS 6 or later", so the silence below is due to the
    // arguments.
    SetSystemVersionFlags("6.0");
    // The cast gives the null the same type as the literals, which the braced list needs. The
    // others are an object, a non-string item and an unclosed array.
    for (const char* items : {"{}", "[1]", "[\"a\"", static_cast<const char*>(nullptr)})
        _sharingShareItems(items, nullptr);
    // Good items don't save a request whose excluded list is bad.
    _sharingShareItems("[\"a\"]", "[2]");
    EXPECT_TRUE(TakeShareRequests().empty());
    EXPECT_TRUE(Turn().empty());
}
} // namespace
