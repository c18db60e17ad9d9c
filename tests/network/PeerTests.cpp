// Two peers in one process on 127.0.0.1 (ports from binding port 0): the handshake and its
// replies, application packets, unconnected ping, remote procedure call packets, and a raw link
// that skips the handshake.
#include <gtest/gtest.h>

#include <chrono>
#include <enet/enet.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"

namespace
{
struct Seen
{
    std::vector<PeerPacket> packets;
    bool Has(int id) const
    {
        for (const PeerPacket& p : packets)
            if (!p.data.empty() && p.data[0] == id)
                return true;
        return false;
    }
};

// Services both peers until done() or the time runs out.
bool Pump(Peer& a, Seen& seenA, Peer& b, Seen& seenB, const std::function<bool()>& done, int timeoutMs = 3000)
{
    const uint64_t end = PeerTimeMs() + static_cast<uint64_t>(timeoutMs);
    while (PeerTimeMs() < end)
    {
        for (int side = 0; side < 2; ++side)
        {
            Peer& peer = side == 0 ? a : b;
            Seen& seen = side == 0 ? seenA : seenB;
            while (std::unique_ptr<PeerPacket> p = peer.Receive())
                seen.packets.push_back(*p);
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

struct Pair
{
    Peer server, client;
    Seen serverSeen, clientSeen;
    uint16_t port = 0;

    explicit Pair(int maxIncoming, const std::string& password = "")
    {
        EXPECT_TRUE(server.Startup(maxIncoming + 2, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(maxIncoming);
        server.SetIncomingPassword(password);
        EXPECT_TRUE(client.Startup(2, 0, "127.0.0.1"));
        port = server.GetBoundPort();
    }
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
    {
        return Pump(server, serverSeen, client, clientSeen, done, timeoutMs);
    }
};
} // namespace

// Ids are random per peer: none is 0 (no id) and peers made in a row differ.
TEST(Peer, IdsAreNonZeroAndDistinct)
{
    std::vector<uint64_t> ids;
    for (int i = 0; i < 16; ++i)
    {
        Peer peer;
        ASSERT_NE(0u, peer.GetGuid());
        for (uint64_t other : ids)
            EXPECT_NE(other, peer.GetGuid());
        ids.push_back(peer.GetGuid());
    }
}

TEST(Peer, HandshakeReplies)
{
    struct Case
    {
        int maxIncoming;
        const char* serverPassword;
        const char* clientPassword;
        int reply;
    };
    const Case cases[] = {
        {4, "", "", kIDConnectionRequestAccepted},
        {4, "secret", "secret", kIDConnectionRequestAccepted},
        {4, "secret", "wrong", kIDInvalidPassword},
        {4, "secret", "", kIDInvalidPassword},
        {0, "", "", kIDNoFreeIncomingConnections},
    };
    for (const Case& c : cases)
    {
        Pair pair(c.maxIncoming, c.serverPassword);
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, c.clientPassword));
        ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(c.reply); })) << c.reply;
        const bool accepted = c.reply == kIDConnectionRequestAccepted;
        pair.PumpUntil([&] { return !accepted || pair.serverSeen.Has(kIDNewIncomingConnection); }, 1000);
        EXPECT_EQ(pair.serverSeen.Has(kIDNewIncomingConnection), accepted) << c.reply;
        EXPECT_EQ(pair.server.GetConnectionCount(), accepted ? 1 : 0);
        // A refused client is not told the attempt failed as well.
        EXPECT_FALSE(pair.clientSeen.Has(kIDConnectionAttemptFailed));
    }
}

TEST(Peer, PacketsFlowAndDisconnectIsNotified)
{
    Pair pair(4);
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.serverSeen.Has(kIDNewIncomingConnection); }));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(kIDConnectionRequestAccepted); }));
    const SystemAddress clientAddress = pair.serverSeen.packets.back().sender;
    EXPECT_EQ(clientAddress.ToString(), "127.0.0.1:" + std::to_string(pair.client.GetBoundPort()));
    EXPECT_EQ(pair.serverSeen.packets.back().guid, pair.client.GetGuid());

    const uint8_t hello[] = {131, 0, 0, 0, 1};
    SystemAddress serverAddress;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", pair.port, serverAddress));
    ASSERT_TRUE(pair.client.Send(hello, sizeof hello, kReliableOrdered, serverAddress, false));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.serverSeen.Has(131); }));
    EXPECT_EQ(pair.serverSeen.packets.back().data, std::vector<uint8_t>(hello, hello + sizeof hello));

    // Connecting again from the same peer: already connected.
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(kIDAlreadyConnected); }));

    // A packet sent just before shutting down still arrives, ahead of the goodbye, when the other
    // side keeps servicing meanwhile (as a separate process does).
    const uint8_t last[] = {132, 7};
    ASSERT_TRUE(pair.client.Send(last, sizeof last, kReliableOrdered, serverAddress, false));
    std::thread serverSide([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!pair.serverSeen.Has(kIDDisconnectionNotification) && std::chrono::steady_clock::now() < end)
        {
            while (std::unique_ptr<PeerPacket> p = pair.server.Receive())
                pair.serverSeen.packets.push_back(*p);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    pair.client.Shutdown(1000);
    serverSide.join();
    EXPECT_FALSE(pair.client.IsActive());
    ASSERT_TRUE(pair.serverSeen.Has(kIDDisconnectionNotification));
    EXPECT_EQ(pair.server.GetConnectionCount(), 0);
    ASSERT_TRUE(pair.serverSeen.Has(132));
    EXPECT_EQ(pair.serverSeen.packets.back().data[0], kIDDisconnectionNotification);
}

TEST(Peer, NobodyListeningFailsTheAttempt)
{
    Peer unused;
    ASSERT_TRUE(unused.Startup(1, 0, "127.0.0.1"));
    const uint16_t deadPort = unused.GetBoundPort();
    unused.Shutdown(0);
    Pair pair(1);
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", deadPort, "", 2, 100));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(kIDConnectionAttemptFailed); }, 8000));
    EXPECT_EQ(pair.clientSeen.packets.back().sender.ToString(), "127.0.0.1:" + std::to_string(deadPort));
    EXPECT_FALSE(pair.client.Connect("", deadPort, ""));
}

TEST(Peer, UnconnectedPingIsAnswered)
{
    Pair pair(1);
    ASSERT_TRUE(pair.client.Ping("127.0.0.1", pair.port));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(kIDPong); }));
    EXPECT_EQ(pair.clientSeen.packets.back().sender.port, pair.port);
    EXPECT_EQ(pair.server.GetConnectionCount(), 0);
}

TEST(Peer, LinkWithoutHandshakeIsIgnoredThenDropped)
{
    Pair pair(4);
    std::vector<std::string> lines;
    pair.server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    pair.server.SetHandshakeTimeout(500);
    ENetHost* raw = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = pair.port;
    ENetPeer* link = enet_host_connect(raw, &address, 2, 0);
    bool connected = false;
    bool dropped = false;
    const uint8_t state[] = {127, 0x40, 0x01};
    const uint64_t end = PeerTimeMs() + 3000;
    while (PeerTimeMs() < end && !dropped)
    {
        ENetEvent event;
        while (enet_host_service(raw, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                connected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                dropped = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (connected && !dropped)
            enet_peer_send(link, 0, enet_packet_create(state, sizeof state, ENET_PACKET_FLAG_RELIABLE));
        while (std::unique_ptr<PeerPacket> p = pair.server.Receive())
            pair.serverSeen.packets.push_back(*p);
    }
    EXPECT_TRUE(connected);
    EXPECT_TRUE(pair.serverSeen.packets.empty());
    // The half-open link is not kept: it is dropped with one line once the handshake is overdue.
    EXPECT_TRUE(dropped);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("Dropped the link with 127.0.0.1:"), 0u) << lines[0];
    enet_host_destroy(raw);
}

// Wrong passwords are logged with the address (never the password); after a few the address is
// refused for a while, even with the right one, and other addresses are not.
TEST(Peer, WrongPasswordsAreLoggedThenTheAddressIsRefused)
{
    Pair pair(4, "secret");
    std::vector<std::string> lines;
    pair.server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    auto attempt = [&](const char* from, const char* password) {
        Peer client;
        Seen seen;
        EXPECT_TRUE(client.Startup(1, 0, from));
        EXPECT_TRUE(client.Connect("127.0.0.1", pair.port, password));
        Pump(pair.server, pair.serverSeen, client, seen, [&] {
            return seen.Has(kIDInvalidPassword) || seen.Has(kIDConnectionRequestAccepted) ||
                   seen.Has(kIDConnectionAttemptFailed);
        });
        return seen.Has(kIDConnectionRequestAccepted) ? kIDConnectionRequestAccepted
                                                      : seen.Has(kIDInvalidPassword) ? kIDInvalidPassword : -1;
    };
    for (int i = 0; i < kPasswordFailuresAllowed; ++i)
        EXPECT_EQ(attempt("127.0.0.1", "guess-word"), kIDInvalidPassword);
    int refusals = 0;
    for (const std::string& line : lines)
    {
        refusals += line.find("Refused the connection from 127.0.0.1:") == 0 &&
                    line.find(": wrong password") != std::string::npos;
        EXPECT_EQ(line.find("guess"), std::string::npos) << line;
    }
    EXPECT_EQ(refusals, kPasswordFailuresAllowed);
    EXPECT_EQ(lines.back(), "Refusing connections from 127.0.0.1 for 30 s after 5 wrong passwords");
    // Blocked: the right password is refused too, and the refusal is not counted again.
    const size_t before = lines.size();
    EXPECT_EQ(attempt("127.0.0.1", "secret"), kIDInvalidPassword);
    EXPECT_EQ(lines.size(), before);
    EXPECT_EQ(attempt("127.0.0.2", "secret"), kIDConnectionRequestAccepted);
}

// Links that never answer the challenge use handshake connections of their own, a few per address:
// they keep no good client out of the player slots.
TEST(Peer, UnansweredLinksHoldNoPlayerSlot)
{
    Pair pair(1);
    std::vector<std::string> lines;
    pair.server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    ENetAddress bind;
    enet_address_set_host_ip(&bind, "127.0.0.2");
    bind.port = 0;
    ENetAddress server;
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = pair.port;
    std::vector<ENetHost*> raws;
    for (int i = 0; i < 8; ++i)
    {
        raws.push_back(enet_host_create(&bind, 1, 2, 0, 0));
        ASSERT_NE(raws.back(), nullptr);
        enet_host_connect(raws.back(), &server, 2, 0);
    }
    int refused = 0;
    auto serviceRaws = [&] {
        for (ENetHost* raw : raws)
        {
            ENetEvent event;
            while (enet_host_service(raw, &event, 0) > 0)
            {
                refused += event.type == ENET_EVENT_TYPE_DISCONNECT;
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            }
        }
    };
    const uint64_t end = PeerTimeMs() + 2000;
    while (PeerTimeMs() < end && refused < 8 - kUnansweredLinksPerAddress)
    {
        serviceRaws();
        while (std::unique_ptr<PeerPacket> p = pair.server.Receive())
            pair.serverSeen.packets.push_back(*p);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(refused, 8 - kUnansweredLinksPerAddress);
    int logged = 0;
    for (const std::string& line : lines)
        logged += line.find("Refused a link from 127.0.0.2:") == 0;
    EXPECT_EQ(logged, 8 - kUnansweredLinksPerAddress);

    // The good client joins while the unanswered links are still open.
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
    ASSERT_TRUE(pair.PumpUntil([&] {
        serviceRaws();
        return pair.clientSeen.Has(kIDConnectionRequestAccepted) || pair.clientSeen.Has(kIDNoFreeIncomingConnections);
    }));
    EXPECT_TRUE(pair.clientSeen.Has(kIDConnectionRequestAccepted));
    EXPECT_EQ(refused, 8 - kUnansweredLinksPerAddress);
    for (ENetHost* raw : raws)
        enet_host_destroy(raw);
}

TEST(Peer, RemoteProcedureCallPackets)
{
    Peer peer;
    SystemAddress from;
    uint64_t gotTime = 0;
    uint32_t gotValue = 0;
    peer.RegisterRPC("__RPCReceiveViewIDBatch", [&](BitStream& payload, const SystemAddress&, uint64_t time) {
        gotTime = time;
        payload.ReadU32(gotValue);
    });
    BitStream payload;
    payload.WriteU32(7);
    payload.WriteBit(true); // odd bit counts survive
    BitStream packet;
    Peer::WriteRPCPacket(packet, "__RPCReceiveViewIDBatch", payload, true, 1234);
    EXPECT_EQ(peer.HandleRPCPacket(packet.GetData(), packet.GetNumberOfBytesUsed(), from), "");
    EXPECT_EQ(gotValue, 7u);
    EXPECT_EQ(gotTime, 1234u);

    BitStream unknown;
    Peer::WriteRPCPacket(unknown, "Nope", payload, false, 0);
    EXPECT_EQ(peer.HandleRPCPacket(unknown.GetData(), unknown.GetNumberOfBytesUsed(), from),
              "Unknown remote procedure call Nope");
    // Every cut of a valid packet is refused without running the handler.
    gotValue = 0;
    for (size_t length = 0; length + 1 < packet.GetNumberOfBytesUsed(); ++length)
        EXPECT_EQ(peer.HandleRPCPacket(packet.GetData(), length, from), "Malformed remote procedure call packet")
            << length;
    EXPECT_EQ(gotValue, 0u);
}
