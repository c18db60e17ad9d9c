// Two built Players on 127.0.0.1, server and client, each with its own home, playing one scene
// whose script runs the session: the client joins, the two exchange RPCs, the server's move of the
// shared scene object reaches the client through its view, and the client leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "tests/network/LiveChild.h"
#include "tests/network/SessionSceneRun.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_SESSION_SCRIPTS_DLL)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class PlayerSessionRun : public net_test::SessionSceneRun
{
protected:
    void SetUp() override { BuildSessionScene("session-run"); }

    // Two Players, one sending a burst of byte-array RPCs (see SessionDemo's burst modes) to the
    // other, each way: every legal call arrives whole and in order, the link stays up, and the calls
    // past the largest fail, each with its error at the sender.
    // Runs the burst each way; the large calls that arrived each way must be within [least, most].
    void RunBurst(int burst, const std::string& mode, int least, int most)
    {
        for (const char* way : {"up", "down"})
        {
            auto side = [&](const std::string& role, int port)
            {
                std::vector<std::string> args = Side(role, port);
                std::ofstream(m_Folder + "/" + role + "/Documents/session.txt")
                    << role << " " << port << " burst " << burst << " " << way << " " << mode;
                // Frames enough for the burst however fast they go; the script's own bound ends a hang.
                args.back() = "100000000";
                return args;
            };
            int port = 0;
            std::string failed;
            const std::unique_ptr<net_test::LiveChild> started = net_test::StartOnFreePort(
                [&](int at) { return side("server", at); }, "session: server start NoError", port, failed);
            ASSERT_NE(nullptr, started) << failed;
            net_test::LiveChild& server = *started;
            const ChildRun client = test_support::RunChild(side("client", port));
            EXPECT_EQ(server.Finish(), 0) << way;
            EXPECT_EQ(client.status, 0) << way << client.output;
            const bool up = std::string(way) == "up";
            const std::string& sender = up ? client.output : server.output;
            const std::string& receiver = up ? server.output : client.output;
            const std::vector<std::string> received =
                LinesWith(receiver, "session: burst received " + std::to_string(burst) + " in order, ");
            ASSERT_EQ(received.size(), 1u) << way << "\nreceiver:\n" << receiver << "\nsender:\n" << sender;
            const int large = std::atoi(received[0].c_str());
            EXPECT_GE(large, least) << way << "\nreceiver:\n" << receiver << "\nsender:\n" << sender;
            EXPECT_LE(large, most) << way;
            EXPECT_TRUE(LinesWith(receiver, "session: burst broken").empty()) << way;
            EXPECT_EQ(LinesWith(sender, "session: burst sent").size(), 1u) << way << sender;
            // Each call past the largest fails at the sender (the repeats of the line are counted).
            EXPECT_NE(sender.find("Couldn't send RPC function 'Large'"), std::string::npos) << way << sender;
            EXPECT_TRUE(LinesWith(client.output, "session: disconnected LostConnection").empty()) << way;
            EXPECT_TRUE(LinesWith(server.output, "session: disconnected LostConnection").empty()) << way;
        }
    }
};
} // namespace

TEST_F(PlayerSessionRun, ClientJoinsTradesCallsSeesTheMoveAndLeaves)
{
    int port = 0;
    std::string failed;
    const std::unique_ptr<net_test::LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Side("server", at); }, "session: server start NoError", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    const ChildRun client = test_support::RunChild(Side("client", port));
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(client.status, 0) << client.output;

    // The server's notification comes inside InitializeServer; its own disconnect ends its session.
    const std::vector<std::string> serverLines = {
        "server initialized as player 0 view SceneID: 1 Level Prefix: 0",
        "server start NoError",
        "player 1 connected, 1 connection",
        "rpc Reply thanks from 1",
        "player 1 disconnected",
        "disconnected Disconnected",
    };
    EXPECT_EQ(LinesWith(server.output, "session: "), serverLines) << server.output;
    const std::vector<std::string> clientLines = {
        "client start NoError",      "connected as player 1 view SceneID: 1 Level Prefix: 0 mine False",
        "rpc Greet hello 7 from 0",  "synchronised (3.0, 4.0, 5.0)",
        "disconnected Disconnected",
    };
    EXPECT_EQ(LinesWith(client.output, "session: "), clientLines) << client.output;
}

// 150 calls at and just under the largest byte array an RPC carries, 15 a frame for ten frames in
// a row, each followed by a small RPC, with one past the largest every fourth: the sender holds back
// what the other side cannot take yet and hands it over as the link drains.
TEST_F(PlayerSessionRun, ABurstAtTheLargestSizeArrivesInOrderEachWay)
{
    RunBurst(150, "frames", 150, 150);
}

// 150 calls at and just under the largest in one frame: packing them (150 MiB) took 9 to 17 s in a
// sanitizer build on two busy cores, longer than ENet lets a link go silent; the sender's sends
// service its socket meanwhile, so the link stays however long the frame runs.
TEST_F(PlayerSessionRun, ABurstInOneFrameAtTheLargestSizeArrivesInOrderEachWay)
{
    RunBurst(150, "whole", 150, 150);
}

// 51 calls in one frame, of 1 048 530 bytes on, one more each, each followed by a small RPC: those
// within the largest (at least the 15 up to 1 048 544 bytes) and all 51 small ones arrive in order,
// the rest fail at the sender.
TEST_F(PlayerSessionRun, ABurstInOneFrameAcrossTheLargestSizeArrivesInOrderEachWay)
{
    RunBurst(51, "once", 15, 50);
}

// A server Player's script that handles its network log lines by sending: two strangers dial it with
// a wrong password while a client is joined; the peer's lines about them reach the script's log
// callback once the socket's service is done, so the calls it makes from there reach the client and
// its disconnect after the second ends the session cleanly (from inside the service, the peer was
// shut down under the datagram it was judging).
TEST_F(PlayerSessionRun, AScriptSendsFromItsLogCallbackWhatThePeerWrote)
{
    auto side = [&](const std::string& role, int port)
    {
        std::vector<std::string> args = Side(role, port);
        std::ofstream(m_Folder + "/" + role + "/Documents/session.txt") << role << " " << port << " relaylog";
        return args;
    };
    int port = 0;
    std::string failed;
    const std::unique_ptr<net_test::LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return side("server", at); }, "session: server start NoError", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    net_test::LiveChild client(side("client", port));
    ASSERT_TRUE(server.WaitFor("session: player 1 connected")) << server.output;
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
    {
        Peer stranger;
        ASSERT_TRUE(stranger.Startup(1, 0, from, false));
        ASSERT_TRUE(stranger.Connect("127.0.0.1", static_cast<uint16_t>(port), "wrong"));
        bool refused = false;
        for (int i = 0; i < 60000 && !refused; ++i)
        {
            while (std::unique_ptr<PeerPacket> p = stranger.Receive())
                refused |= !p->data.empty() && p->data[0] == kIDInvalidPassword;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(refused) << from;
    }
    EXPECT_EQ(client.Finish(), 0);
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(LinesWith(server.output, "session: log relayed").size(), 2u) << server.output;
    EXPECT_EQ(LinesWith(server.output, "session: disconnected Disconnected").size(), 1u) << server.output;
    EXPECT_EQ(LinesWith(client.output, "session: disconnected").size(), 1u) << client.output;
    const std::vector<std::string> heard = LinesWith(client.output, "session: heard ");
    ASSERT_EQ(heard.size(), 2u) << client.output;
    EXPECT_NE(heard[0].find("Refused the connection from 127.0.0.2:"), std::string::npos) << heard[0];
    EXPECT_NE(heard[1].find("Refused the connection from 127.0.0.3:"), std::string::npos) << heard[1];
}
#endif
