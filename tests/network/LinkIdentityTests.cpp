// A link is known by itself, not by its address and port: a client that comes back on the port of a
// link the server still holds open (its process killed and started again, or its own side gave the
// link up and dialled again) is heard as the old link's loss and then the new link, in that order,
// whether the old link's loss would have come before the new connect (a crash) or after it. Peers
// and sessions on 127.0.0.1, on a held clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"
#include "tests/network/LiveChild.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/network/PeerTestTiming.h"

namespace link_identity
{
struct Heard
{
    uint8_t id = 0;
    uint64_t guid = 0;
    std::vector<uint8_t> data;
};

// Reads every packet the peer has into `heard` (connection events, and messages of the address).
void Read(Peer& peer, std::vector<Heard>& heard, const SystemAddress& of)
{
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
        if (!p->data.empty() && (p->local || p->sender == of))
            heard.push_back({p->data[0], p->guid, p->data});
}

int Count(const std::vector<Heard>& heard, uint8_t id)
{
    int n = 0;
    for (const Heard& h : heard)
        n += h.id == id;
    return n;
}

// Pumps until done() with the held clock standing still (bounded on the steady clock against a hang):
// a handshake needs no timer, and no link can be given up meanwhile, so the new connect comes before
// the old link's loss whatever the machine's speed.
bool PumpStill(const std::function<void()>& pump, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end)
        pump();
    return done();
}

// How the client at the port goes: its process killed and started again (a new peer, a new guid), or
// its own side gave the link up and dials again (the same peer and guid); and whether the server hears
// the old link's loss before the new connect or not.
struct Case
{
    bool restarted;
    bool lossFirst;
};
} // namespace link_identity

// A server of one player slot, which the old link holds: the new link from its port takes the slot,
// the old link is heard lost before the new one is heard, what the server held back for the old link
// (a large message it never read) is not the new link's, a message to the address reaches the new
// link once, and 60 s later the server has heard nothing more of either and the new link stays.
TEST(LinkIdentity, ANewLinkFromAnOpenLinksPortEndsTheOldOneFirst)
{
    for (const link_identity::Case c : {link_identity::Case{true, false}, link_identity::Case{false, false},
                                        link_identity::Case{true, true}, link_identity::Case{false, true}})
    {
        SCOPED_TRACE(std::string(c.restarted ? "restarted" : "dialled again") +
                     (c.lossFirst ? ", the old link's loss first" : ", the new connect first"));
        net_test::HeldLinkClock clock(1);
        Peer server;
        ASSERT_TRUE(server.Startup(3, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(1);
        SystemAddress to;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), to));
        std::unique_ptr<Peer> client(new Peer);
        ASSERT_TRUE(client->Startup(1, 0, "127.0.0.1", false));
        SystemAddress at;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", client->GetBoundPort(), at));
        std::vector<link_identity::Heard> onServer, onClient;
        auto pump = [&]
        {
            link_identity::Read(server, onServer, at);
            link_identity::Read(*client, onClient, to);
        };
        ASSERT_TRUE(client->Connect("127.0.0.1", to.port, ""));
        ASSERT_TRUE(net_test::PumpUntil(
            pump, [&] { return link_identity::Count(onServer, kIDNewIncomingConnection) == 1; }));
        const uint64_t oldGuid = client->GetGuid();
        // The old link holds a large message back it never reads.
        const std::vector<uint8_t> large(kSlicedFrom * 3, 7);
        ASSERT_TRUE(server.Send(large.data(), large.size(), kReliableOrdered, at, false));
        server.Flush();
        ASSERT_GT(server.GetPendingSends(at), 0u);

        // The client's side ends without a word.
        client->CloseConnection(to, false);
        if (c.restarted)
        {
            client->Shutdown(0);
            client.reset(new Peer);
            ASSERT_TRUE(client->Startup(1, at.port, "127.0.0.1", false));
        }
        if (c.lossFirst)
        {
            ASSERT_TRUE(net_test::PumpUntil(
                pump, [&] { return link_identity::Count(onServer, kIDConnectionLost) == 1; }));
        }
        onServer.clear();
        onClient.clear();
        ASSERT_TRUE(client->Connect("127.0.0.1", to.port, ""));
        ASSERT_TRUE(link_identity::PumpStill(pump, [&] { return client->IsConnected(to); }))
            << link_identity::Count(onClient, kIDNoFreeIncomingConnections) << " refusals, "
            << link_identity::Count(onClient, kIDAlreadyConnected) << " already connected";
        ASSERT_TRUE(link_identity::PumpStill(
            pump, [&] { return link_identity::Count(onServer, kIDNewIncomingConnection) == 1; }));
        // The old link's loss is heard once, and before the new link.
        ASSERT_FALSE(onServer.empty());
        if (!c.lossFirst)
        {
            ASSERT_EQ(onServer.size(), 2u);
            EXPECT_EQ(onServer[0].id, kIDConnectionLost);
            EXPECT_EQ(onServer[0].guid, oldGuid);
        }
        EXPECT_EQ(onServer.back().id, kIDNewIncomingConnection);
        EXPECT_EQ(onServer.back().guid, client->GetGuid());
        EXPECT_EQ(server.GetConnectionCount(), 1);
        // What was held back for the old link is not the new one's: the new one's verdict is all it
        // waits for.
        EXPECT_TRUE(link_identity::PumpStill(pump, [&] { return server.GetPendingSends(at) == 0; }));
        EXPECT_EQ(server.GetPendingSendsOfAll().size(), 1u);
        EXPECT_EQ(server.GetPendingSendsOfAll().begin()->second.pieces, 0u);

        const uint8_t hello[] = {230, 1, 2, 3};
        ASSERT_TRUE(server.Send(hello, sizeof hello, kReliableOrdered, at, false));
        ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return link_identity::Count(onClient, 230) == 1; }))
            << server.GetPendingSends(at) << " pending, " << onClient.size() << " heard, "
            << client->IsConnected(to) << " " << server.IsConnected(at) << " "
            << net_test::HeldLinkClock::WaitMs();
        onServer.clear();
        // 60 s on, nothing more of either link has been heard, and the new one stays.
        const uint64_t end = net_test::HeldLinkClock::WaitMs() + 60000;
        net_test::PumpUntil(
            pump, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 70000);
        EXPECT_TRUE(onServer.empty()) << int(onServer.front().id);
        EXPECT_TRUE(client->IsConnected(to));
        EXPECT_TRUE(server.IsConnected(at));
        EXPECT_EQ(link_identity::Count(onClient, 230), 1);
        for (const link_identity::Heard& h : onClient)
            EXPECT_NE(h.data.size(), large.size());
    }
}

namespace link_identity
{
struct PlayerSession
{
    NetworkManagerCore core;
    std::vector<std::string> notes;
    PlayerSession()
    {
        core.SetBindAddress("127.0.0.1");
        core.SetNotifyHook(
            [this](const char* message, bool hasArgument, int argument) {
                notes.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument)
                                            : message);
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
} // namespace link_identity

// A game host's player whose process is killed and started again on its port joins again as a new
// player, and the old one is disconnected first, in either order of its link's loss and the new
// connect; the host's players hold the new one alone.
TEST(LinkIdentity, AGameHostsPlayerBackOnItsPortJoinsAsANewPlayer)
{
    for (const bool lossFirst : {false, true})
    {
        SCOPED_TRACE(lossFirst ? "the old link's loss first" : "the new connect first");
        LogListenerCapture log;
        net_test::HeldLinkClock clock(1);
        link_identity::PlayerSession server;
        ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
        const int port = server.core.GetPeer().GetBoundPort();
        std::unique_ptr<link_identity::PlayerSession> player(new link_identity::PlayerSession);
        ASSERT_EQ(player->core.ConnectToSingleIP("127.0.0.1", port, 0, ""), 0);
        const int playerPort = player->core.GetPeer().GetBoundPort();
        auto pump = [&]
        {
            server.core.PumpFrame();
            player->core.PumpFrame();
        };
        ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return player->Noted("OnConnectedToServer"); }));
        ASSERT_TRUE(server.Noted("OnPlayerConnected 1"));

        SystemAddress serverAt;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(port), serverAt));
        player->core.GetPeer().CloseConnection(serverAt, false);
        player.reset(new link_identity::PlayerSession);
        if (lossFirst)
        {
            ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return server.Noted("OnPlayerDisconnected 1"); }));
        }
        ASSERT_EQ(player->core.ConnectToSingleIP("127.0.0.1", port, playerPort, ""), 0);
        ASSERT_EQ(player->core.GetPeer().GetBoundPort(), playerPort);
        ASSERT_TRUE(link_identity::PumpStill(pump, [&] { return player->Noted("OnConnectedToServer"); }));
        EXPECT_EQ(player->core.GetPlayerIndex(), 2);
        ASSERT_TRUE(server.Noted("OnPlayerDisconnected 1"));
        ASSERT_TRUE(server.Noted("OnPlayerConnected 2"));
        // The new player was taken at once: its requests were never refused as the old player's.
        EXPECT_FALSE(log.Contains("Refused message 131"));
        EXPECT_FALSE(log.Contains("Refused a second client init request"));
        ASSERT_EQ(server.core.GetPlayers().size(), 1u);
        EXPECT_EQ(server.core.GetPlayers()[0].playerIndex, 2);
        EXPECT_EQ(server.core.GetPlayers()[0].address.port, playerPort);
        // Nothing more comes of the old link.
        const size_t notes = server.notes.size();
        const uint64_t end = net_test::HeldLinkClock::WaitMs() + 60000;
        net_test::PumpUntil(
            pump, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 70000);
        EXPECT_EQ(server.notes.size(), notes);
        EXPECT_EQ(server.core.GetPlayers().size(), 1u);
        EXPECT_TRUE(player->core.GetPeerType() == kClient);
    }
}
