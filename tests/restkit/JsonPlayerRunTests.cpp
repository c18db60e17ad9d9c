// The built Player runs a scene whose script decodes a bridge-style payload, prints the decoded
// tree, re-encodes it and logs it indented, then refuses deep, self-referencing and non-finite
// values without ending the run.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#if defined(VELTO_RESTKIT_SCENES_DLL)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class JsonPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("restkit-run");
        BuildBundle(VELTO_RESTKIT_CONTENT_DIR "/JsonScene", VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_RESTKIT_SCENES_DLL});
    }
};
} // namespace

TEST_F(JsonPlayerRun, APayloadIsDecodedPrintedReencodedAndLoggedIndented)
{
    const ChildRun run = RunPlayer({"--frames", "2"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> expected = {
        "map of 4",
        "  players = list of 2",
        "    [0] = map of 3",
        "      playerId = String G:1",
        "      alias = String Ann \xc3\xa9",
        "      isFriend = Boolean True",
        "    [1] = map of 3",
        "      playerId = String G:2",
        "      alias = String Bo",
        "      isFriend = Boolean False",
        "  count = Int64 2",
        "  ratio = Double 0.5",
        "  next = null",
        "encoded {\"players\":[{\"playerId\":\"G:1\",\"alias\":\"Ann \xc3\xa9\",\"isFriend\":true},"
        "{\"playerId\":\"G:2\",\"alias\":\"Bo\",\"isFriend\":false}],\"count\":2,\"ratio\":0.5,\"next\":"
        "null}",
        "same text True",
        "deep text refused",
        "self reference refused",
        "not a number refused",
        "error code -1 message m",
        "done",
    };
    EXPECT_EQ(expected, LinesWith(run.output, "json: ")) << run.output;
    // The indented log: one member per line, arrays on one line.
    EXPECT_NE(std::string::npos,
              run.output.find("\t\"players\": [\n\t\t{\n\t\t\t\"playerId\": \"G:1\", \t\t\t\n"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\t\"ratio\": 0.5, \t\n")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "JSON decode failed: ")) << run.output;
    EXPECT_EQ(2u, test_support::CountOf(run.output, "JSON encode failed")) << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Exception")) << run.output;
}
#endif
