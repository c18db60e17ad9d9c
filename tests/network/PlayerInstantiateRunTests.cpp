// Network instantiation of a prefab that content registers with the network manager: three
// built Players on 127.0.0.1 (a server, a client and a late joiner) see the ship made on each;
// and the warnings for a prefab map that names a scene object or nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/network/LiveChild.h"
#include "tests/network/SessionSceneRun.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_SESSION_SCRIPTS_DLL)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
// Fixture for both tests. Each calls MakeSandbox first, then Build, and only then starts a Player,
// because the paths Build passes on lie under m_Folder.
class PlayerInstantiateRun : public net_test::SessionSceneRun
{
protected:
    // The build's messages: the bundle's build again, its warnings on the output.
    ChildRun Build(const std::string& scene)
    {
        // The content is built twice: this call gives nothing back here, so the builder runs again
        // below with its output captured. The status and warnings the tests check are those of the
        // second run.
        BuildBundle(scene, VELTO_ENGINE_DLL, {VELTO_SESSION_SCRIPTS_DLL});
        const std::string player = VELTO_PLAYER_PATH;
        // The fonts folder is found beside the Player: "/a/b/Player" is cut at its last slash to
        // "/a/b", giving "/a/b/System/Library/Fonts". A path with no slash would be kept whole, so
        // VELTO_PLAYER_PATH needs one.
        return test_support::RunChild({VELTO_CONTENTBUILDER_PATH, m_Folder + "/content",
                                       m_Folder + "/bundle/Data",
                                       player.substr(0, player.rfind('/')) + "/System/Library/Fonts"});
    }
};
} // namespace

TEST_F(PlayerInstantiateRun, ServerInstantiatesClientAndLateJoinerReceive)
{
    MakeSandbox("instantiate-run");
    const ChildRun built = Build(VELTO_NETWORK_TEST_CONTENT_DIR "/InstantiateScene");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_TRUE(LinesWith(built.output, "warning: ").empty()) << built.output;

    int port = 0;
    std::string failed;
    // The server's arguments come from a lambda because the port is settled only as ports are
    // tried. The one that took is left in `port`, which both joiners dial.
    const std::unique_ptr<net_test::LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Side("server", at); }, "instantiate: server start NoError", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    net_test::LiveChild client(Side("client", port));
    // Waiting here fixes the join order: the client is in and has its ship before the late joiner
    // starts, so the server's log can be checked for player 1, then player 2.
    ASSERT_TRUE(client.WaitFor("instantiate: Ship(Clone) from player 0")) << client.output;
    // The late joiner gets the ship from the server's buffer, and leaves; the server then ends.
    const ChildRun late = test_support::RunChild(Side("late", port));
    EXPECT_EQ(late.status, 0) << late.output;
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(client.Finish(), 0);

    const std::string ship = "Ship(Clone) from player ";
    const std::string where = " view AllocatedID: 1 at (1.0, 2.0, 3.0)";
    net_test::ExpectInOrder(server.output,
                            {"instantiate: player 1 connected", "instantiate: instantiated True",
                             "instantiate: player 2 connected", "instantiate: player 2 disconnected"});
    // Exactly one line is asserted before [0] is read. A second ship on the server would fail here
    // too.
    ASSERT_EQ(LinesWith(server.output, "instantiate: " + ship).size(), 1u) << server.output;
    EXPECT_NE(LinesWith(server.output, "instantiate: " + ship)[0].find(where), std::string::npos);
    // LinesWith yields the text after the prefix, so the full line "instantiate: Ship(Clone) from
    // player 0 view AllocatedID: 1 at (1.0, 2.0, 3.0)" is compared from its "0" on.
    EXPECT_EQ(LinesWith(client.output, "instantiate: " + ship), std::vector<std::string>{"0" + where})
        << client.output;
    EXPECT_EQ(LinesWith(late.output, "instantiate: " + ship), std::vector<std::string>{"0" + where})
        << late.output;
    EXPECT_EQ(server.output.find("must be a prefab"), std::string::npos) << server.output;
}

TEST_F(PlayerInstantiateRun, PrefabEntriesThePlayerCannotUseAreWarnedOf)
{
    MakeSandbox("prefab-map");
    const ChildRun built = Build(VELTO_NETWORK_TEST_CONTENT_DIR "/PrefabMapScene");
    ASSERT_EQ(built.status, 0) << built.output;
    const std::vector<std::string> warnings = LinesWith(built.output, "warning: ");
    // This must stop the test on any other count, since both entries are indexed below.
    ASSERT_EQ(warnings.size(), 2u) << built.output;
    EXPECT_NE(
        warnings[0].find("m_AssetToPrefab entry 0: the prefab is an object of the scene file \"mainData\""),
        std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("m_AssetToPrefab entry 1: names no prefab"), std::string::npos) << warnings[1];

    // Bad entries fail neither the build nor the run: the Player still exits with 0 and only logs
    // the message.
    const ChildRun run = RunPlayer({"--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("The network prefab 00000005000000060000000700000008 names no object; "
                              "Network.Instantiate can not use it"),
              std::string::npos)
        << run.output;
}
#endif
