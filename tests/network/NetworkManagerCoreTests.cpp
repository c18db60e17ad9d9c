// The session over two peers in one process on 127.0.0.0/8: server start, client init, the
// failure paths of connecting, the server leaving, and hostile packets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"

namespace
{
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void Listen(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof text, format, args);
    Logged().push_back(text);
}

bool LoggedContains(const std::string& text)
{
    for (const std::string& line : Logged())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

struct Session
{
    NetworkManagerCore core;
    std::vector<std::string> notes;
    Session()
    {
        core.SetDebugLevel(2);
        core.SetBindAddress("127.0.0.1");
        core.SetNotifyHook([this](const char* message, bool hasArgument, int argument) {
            notes.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument) : message);
        });
    }
    bool Noted(const std::string& note) const
    {
        for (const std::string& n : notes)
            if (n == note)
                return true;
        return false;
    }
};

bool PumpUntil(std::vector<Session*> sessions, const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        for (Session* s : sessions)
            s->core.PumpFrame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

class NetworkSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Logged().clear();
        AddLogListener(&Listen);
    }
    void TearDown() override { ClearLogListeners(); }
};
} // namespace

TEST_F(NetworkSession, ClientJoinsAndSeesTheServerLeave)
{
    Session server, first, second;
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    EXPECT_EQ(server.core.GetPeer().GetSlotCount(), 6);
    EXPECT_EQ(server.core.GetPeer().GetMaximumIncomingConnections(), 4);
    EXPECT_TRUE(LoggedContains("Running as server. Player ID is 0."));
    EXPECT_TRUE(server.Noted("OnServerInitialized 0"));
    const int port = server.core.GetPeer().GetBoundPort();

    ASSERT_EQ(first.core.ConnectToSingleIP("127.0.0.1", port, 0, ""), 0);
    EXPECT_TRUE(LoggedContains("Running as client. No player ID set yet."));
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return first.Noted("OnConnectedToServer"); }, 5000));
    EXPECT_TRUE(LoggedContains("Network protocol version 1 connected"));
    EXPECT_TRUE(LoggedContains("Allocated 2 batches of size 50 for player 1"));
    EXPECT_TRUE(LoggedContains("Set player ID to 1\n"));
    EXPECT_TRUE(server.Noted("OnPlayerConnected 1"));
    EXPECT_EQ(first.core.GetPeerType(), kClient);
    EXPECT_EQ(first.core.GetPlayerIndex(), 1);
    EXPECT_EQ(first.core.GetOwnBatches().size(), 2u);
    ASSERT_EQ(server.core.GetPlayers().size(), 1u);
    EXPECT_EQ(server.core.GetPlayers()[0].initIndex, 0);

    // 101 view ids need a third batch.
    server.core.SetMinimumAllocatableViewIDs(101);
    ASSERT_EQ(second.core.ConnectToSingleIP("127.0.0.1", port, 0, ""), 0);
    ASSERT_TRUE(PumpUntil({&server, &second}, [&] { return second.Noted("OnConnectedToServer"); }, 5000));
    EXPECT_TRUE(LoggedContains("Allocated 3 batches of size 50 for player 2"));
    EXPECT_EQ(second.core.GetOwnBatches().size(), 3u);

    // A client leaving frees its init index for the next one.
    second.core.Disconnect(200, true);
    EXPECT_TRUE(second.Noted("OnDisconnectedFromServer 19"));
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.Noted("OnPlayerDisconnected 2"); }, 3000));
    EXPECT_TRUE(LoggedContains("A client has disconnected from this server. Player ID 2, IP 127.0.0.1:"));
    EXPECT_EQ(server.core.GetPlayers().size(), 1u);

    server.core.Disconnect(200, true);
    ASSERT_TRUE(PumpUntil({&first}, [&] { return first.Noted("OnDisconnectedFromServer 19"); }, 3000));
    EXPECT_TRUE(LoggedContains("The server has disconnected from the client. Most likely the server has shut down."));
    EXPECT_EQ(first.core.GetPeerType(), kDisconnected);
    EXPECT_TRUE(first.core.GetPlayers().empty());

    // Disconnecting while disconnected notifies nobody.
    const size_t notes = first.notes.size();
    first.core.Disconnect(0, true);
    EXPECT_EQ(first.notes.size(), notes);
}

TEST_F(NetworkSession, SecondServerOnTheSamePortFails)
{
    Session a, b;
    ASSERT_EQ(a.core.InitializeServer(2, 0, false), 0);
    EXPECT_EQ(b.core.InitializeServer(2, a.core.GetPeer().GetBoundPort(), false), -2);
    EXPECT_TRUE(LoggedContains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(b.core.GetPeerType(), kDisconnected);
}

TEST_F(NetworkSession, ConnectFailures)
{
    Session probe, direct, several;
    ASSERT_EQ(probe.core.InitializeServer(1, 0, false), 0);
    const int deadPort = probe.core.GetPeer().GetBoundPort();
    probe.core.Disconnect(0, true);

    EXPECT_EQ(several.core.ConnectToIPs({}, deadPort, 0, ""), -4);
    EXPECT_TRUE(LoggedContains("Empty host IP list given in Connect\n"));

    ASSERT_EQ(direct.core.ConnectToSingleIP("127.0.0.1", deadPort, 0, ""), 0);
    ASSERT_EQ(several.core.ConnectToIPs({"127.0.0.2", "", "127.0.0.3"}, deadPort, 0, ""), 0);
    ASSERT_TRUE(PumpUntil({&direct, &several},
                          [&] { return direct.Noted("OnFailedToConnect 15") && several.Noted("OnFailedToConnect -5"); },
                          12000));
    EXPECT_TRUE(LoggedContains("The connection request to 127.0.0.1:" + std::to_string(deadPort) +
                               " failed. Are you sure the server can be connected to?"));
    EXPECT_TRUE(LoggedContains("Unable to connect internally to NAT target(s), no response."));
}

TEST_F(NetworkSession, HostilePacketsAreRefused)
{
    Session client;
    PeerPacket init;
    BitStream body;
    body.WriteU8(kNetMsgClientInit);
    body.WriteI32(1);
    body.WriteI32(0);
    body.WriteI32(1);
    body.WriteU32(0); // batch size 0
    body.WriteU32(2);
    body.WriteU32(0);
    body.WriteU32(1);
    init.data.assign(body.GetData(), body.GetData() + body.GetNumberOfBytesUsed());
    client.core.HandlePacket(init);
    EXPECT_EQ(client.core.GetPeerType(), kDisconnected);
    EXPECT_FALSE(client.Noted("OnConnectedToServer"));
    EXPECT_TRUE(LoggedContains("Invalid client init message from"));

    // Remote texts are arguments, never formats.
    BitStream payload;
    BitStream rpc;
    Peer::WriteRPCPacket(rpc, "%n%s%x", payload, false, 0);
    PeerPacket call;
    call.data.assign(rpc.GetData(), rpc.GetData() + rpc.GetNumberOfBytesUsed());
    client.core.HandlePacket(call);
    EXPECT_TRUE(LoggedContains("Unknown remote procedure call %n%s%x"));

    PeerPacket unknown;
    unknown.data = {70, 1, 2};
    client.core.HandlePacket(unknown);
    EXPECT_TRUE(LoggedContains("Unhandled message 70 from 0.0.0.0:0"));
}
