// Two peers in one process on 127.0.0.1 (ports from binding port 0): the handshake and its
// replies, application packets, unconnected ping, remote procedure call packets, and a raw link
// that skips the handshake.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <enet/enet.h>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Host/peerkit/StrangerTables.h"

namespace
{
struct Seen
{
    std::vector<PeerPacket> packets;
    // How far a burst's check has come (see BurstOrder).
    size_t checked = 0;
    uint32_t next = 0;
    bool Has(int id) const
    {
        for (const PeerPacket& p : packets)
            if (!p.data.empty() && p.data[0] == id)
                return true;
        return false;
    }
};

// Services both peers until done() or the time runs out; a bound of its own is for a wait that may
// rightly end undone, the default only fails a wait that would otherwise hang.
bool Pump(Peer& a, Seen& seenA, Peer& b, Seen& seenB, const std::function<bool()>& done,
          int timeoutMs = 60000)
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
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        return Pump(server, serverSeen, client, clientSeen, done, timeoutMs);
    }
};

// A server and clients linked to it from loopback, each peer taking messages of `bytes`, and a
// message of that size whose every byte depends on its place.
struct Fan
{
    Peer server;
    std::vector<std::unique_ptr<Peer>> clients;
    std::vector<Seen> seen;
    std::vector<uint8_t> bytes;
    // Called at each pump, after the peers are serviced.
    std::function<void()> each;

    Fan(int count, size_t messageBytes) : seen(static_cast<size_t>(count)), bytes(messageBytes)
    {
        EXPECT_TRUE(server.Startup(count + 2, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(count);
        server.SetMessageLimits(messageBytes, messageBytes, messageBytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 131 + i / 977);
        bytes[0] = 150;
    }
    bool Link()
    {
        for (size_t i = 0; i < seen.size(); ++i)
        {
            clients.emplace_back(new Peer);
            clients.back()->Startup(2, 0, "127.0.0.1");
            clients.back()->SetMessageLimits(bytes.size(), bytes.size(), bytes.size());
            clients.back()->Connect("127.0.0.1", server.GetBoundPort(), "");
            const uint64_t end = PeerTimeMs() + 20000;
            while (server.GetConnectionCount() <= static_cast<int>(i) && PeerTimeMs() < end)
                Pump(true);
            if (server.GetConnectionCount() != static_cast<int>(i) + 1)
                return false;
        }
        return true;
    }
    void Pump(bool clientsRead)
    {
        while (server.Receive())
        {
        }
        for (size_t i = 0; clientsRead && i < clients.size(); ++i)
            while (std::unique_ptr<PeerPacket> p = clients[i]->Receive())
                seen[i].packets.push_back(*p);
        if (each)
            each();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool Whole(size_t c) const
    {
        for (const PeerPacket& p : seen[c].packets)
            if (!p.local && p.data == bytes)
                return true;
        return false;
    }
    bool All() const
    {
        for (size_t c = 0; c < seen.size(); ++c)
            if (!Whole(c))
                return false;
        return true;
    }
    // Until every client has the message whole, or the time runs out.
    bool PumpUntilAll(int timeoutMs = 60000)
    {
        const uint64_t end = PeerTimeMs() + static_cast<uint64_t>(timeoutMs);
        while (!All() && PeerTimeMs() < end)
            Pump(true);
        return All();
    }
};
} // namespace

// A peer that takes no incoming links (a client) makes its ENet host of its slots and the few for
// goodbyes, not of the links under way a server holds (each of which ENet walks at every service):
// it joins a server as any client does, and a dialler is told it is full. A server's host may hold
// its slots and the links under way, and counts (walks) only a few while they are not in use.
TEST(Peer, AClientHoldsOnlyItsSlots)
{
    Pair pair(4);
    EXPECT_EQ(pair.server.GetPeerLimit(), 6 + kGoodbyeSlots + kLinksUnderWay);
    EXPECT_EQ(pair.server.GetPeerCount(), kPeersCountedAtLeast);
    EXPECT_EQ(pair.server.GetLinkLimit(), kLinksUnderWay);
    Peer client;
    ASSERT_TRUE(client.Startup(2, 0, "127.0.0.1", false));
    EXPECT_EQ(client.GetPeerLimit(), 2 + kGoodbyeSlots);
    EXPECT_EQ(client.GetPeerCount(), 2 + kGoodbyeSlots);
    EXPECT_EQ(client.GetLinkLimit(), 0);
    client.SetMaximumIncomingConnections(4);
    Seen seen, dialled;
    ASSERT_TRUE(client.Connect("127.0.0.1", pair.port, ""));
    ASSERT_TRUE(Pump(pair.server, pair.serverSeen, client, seen,
                     [&] { return seen.Has(kIDConnectionRequestAccepted); }));
    Peer dialler;
    ASSERT_TRUE(dialler.Startup(2, 0, "127.0.0.1", false));
    ASSERT_TRUE(dialler.Connect("127.0.0.1", client.GetBoundPort(), ""));
    ASSERT_TRUE(Pump(client, seen, dialler, dialled,
                     [&] {
                         return dialled.Has(kIDNoFreeIncomingConnections) ||
                                dialled.Has(kIDConnectionAttemptFailed);
                     }));
    EXPECT_TRUE(dialled.Has(kIDNoFreeIncomingConnections));
    EXPECT_EQ(client.GetConnectionCount(), 1);
}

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
        {4, "", "", kIDConnectionRequestAccepted},  {4, "secret", "secret", kIDConnectionRequestAccepted},
        {4, "secret", "wrong", kIDInvalidPassword}, {4, "secret", "", kIDInvalidPassword},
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
    std::thread serverSide(
        [&]
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!pair.serverSeen.Has(kIDDisconnectionNotification) &&
                   std::chrono::steady_clock::now() < end)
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

// The port is held by a socket of the test's own that never reads, so no other process can take it
// and answer between (a port freed to stand for nobody could be).
TEST(Peer, NobodyListeningFailsTheAttempt)
{
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length));
    const uint16_t deadPort = ntohs(address.sin_port);
    Peer other;
    EXPECT_FALSE(other.Startup(1, deadPort, "127.0.0.1")) << "another peer took the port";
    Pair pair(1);
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", deadPort, "", 2, 100));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(kIDConnectionAttemptFailed); }));
    EXPECT_EQ(pair.clientSeen.packets.back().sender.ToString(), "127.0.0.1:" + std::to_string(deadPort));
    EXPECT_FALSE(pair.client.Connect("", deadPort, ""));
    close(silent);
}

TEST(Peer, UnconnectedPingIsAnswered)
{
    Pair pair(1);
    ASSERT_TRUE(pair.client.Ping("127.0.0.1", pair.port));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(kIDPong); }));
    EXPECT_EQ(pair.clientSeen.packets.back().sender.port, pair.port);
    EXPECT_EQ(pair.server.GetConnectionCount(), 0);
}

// Wrong passwords are logged with the address (never the password); after a few the address is
// refused for a while, even with the right one, and other addresses are not.
TEST(Peer, WrongPasswordsAreLoggedThenTheAddressIsRefused)
{
    Pair pair(4, "secret");
    std::vector<std::string> lines;
    pair.server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    auto attempt = [&](const char* from, const char* password)
    {
        Peer client;
        Seen seen;
        EXPECT_TRUE(client.Startup(1, 0, from));
        EXPECT_TRUE(client.Connect("127.0.0.1", pair.port, password));
        Pump(pair.server, pair.serverSeen, client, seen,
             [&]
             {
                 return seen.Has(kIDInvalidPassword) || seen.Has(kIDConnectionRequestAccepted) ||
                        seen.Has(kIDConnectionAttemptFailed);
             });
        return seen.Has(kIDConnectionRequestAccepted) ? kIDConnectionRequestAccepted
               : seen.Has(kIDInvalidPassword)         ? kIDInvalidPassword
                                                      : -1;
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

// Silent links from many addresses: raw ENet links that never answer the challenge (four per
// address) and clients that answer a wrong password and vanish without a goodbye. Neither gets a
// connection of the server's, so players from other addresses still join every slot, and the
// server hears nothing of them.
TEST(Peer, SilentLinksFromManyAddressesLeaveTheSlotsToPlayers)
{
    const int kSlots = 8;
    Pair pair(kSlots, "secret");
    ENetAddress server;
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = pair.port;
    std::vector<ENetHost*> raws;
    for (int i = 0; i < 40; ++i)
    {
        ENetAddress bind;
        enet_address_set_host_ip(&bind, ("127.0.0." + std::to_string(10 + i)).c_str());
        bind.port = 0;
        raws.push_back(enet_host_create(&bind, 4, 2, 0, 0));
        ASSERT_NE(raws.back(), nullptr);
        for (int link = 0; link < 4; ++link)
            enet_host_connect(raws.back(), &server, 2, 0);
    }
    std::vector<std::unique_ptr<Peer>> guessers;
    for (int i = 0; i < 30; ++i)
    {
        guessers.emplace_back(new Peer);
        ASSERT_TRUE(guessers.back()->Startup(1, 0, "127.0.0." + std::to_string(60 + i)));
        ASSERT_TRUE(guessers.back()->Connect("127.0.0.1", pair.port, "guess"));
    }
    int rawConnected = 0;
    auto serviceAttackers = [&]
    {
        for (ENetHost* raw : raws)
        {
            ENetEvent event;
            while (enet_host_service(raw, &event, 0) > 0)
            {
                rawConnected += event.type == ENET_EVENT_TYPE_CONNECT;
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            }
        }
        // A guesser that has its verdict is gone at once, acknowledging nothing.
        for (auto& g : guessers)
            while (std::unique_ptr<PeerPacket> p = g->Receive())
                if (p->data[0] == kIDInvalidPassword)
                {
                    g.reset(new Peer);
                    break;
                }
    };
    Seen ignored;
    Peer idle;
    Pump(
        pair.server, pair.serverSeen, idle, ignored,
        [&]
        {
            serviceAttackers();
            return false;
        },
        500);

    std::vector<std::unique_ptr<Peer>> players;
    std::vector<Seen> seen(kSlots);
    for (int i = 0; i < kSlots; ++i)
    {
        players.emplace_back(new Peer);
        ASSERT_TRUE(players.back()->Startup(1, 0, "127.0.0." + std::to_string(200 + i)));
        ASSERT_TRUE(players.back()->Connect("127.0.0.1", pair.port, "secret"));
    }
    auto settled = [&](int id)
    {
        int n = 0;
        for (const Seen& s : seen)
            n += s.Has(id) || s.Has(kIDConnectionAttemptFailed) || s.Has(kIDNoFreeIncomingConnections);
        return n;
    };
    Pump(pair.server, pair.serverSeen, idle, ignored,
         [&]
         {
             serviceAttackers();
             for (int i = 0; i < kSlots; ++i)
                 while (std::unique_ptr<PeerPacket> p = players[i]->Receive())
                     seen[i].packets.push_back(*p);
             return settled(kIDConnectionRequestAccepted) == kSlots;
         });
    for (int i = 0; i < kSlots; ++i)
        EXPECT_TRUE(seen[i].Has(kIDConnectionRequestAccepted)) << "player " << i;
    EXPECT_EQ(pair.server.GetConnectionCount(), kSlots);
    EXPECT_EQ(rawConnected, 0);
    for (const PeerPacket& p : pair.serverSeen.packets)
        EXPECT_EQ(p.data[0], kIDNewIncomingConnection);
    for (ENetHost* raw : raws)
        enet_host_destroy(raw);
}

// Players behind one address (one NAT) join at the same moment: none is taken for a silent link.
TEST(Peer, ManyJoinAtOnceFromOneAddress)
{
    const int kPlayers = 200;
    Pair pair(kPlayers);
    std::vector<std::unique_ptr<Peer>> players;
    std::vector<Seen> seen(kPlayers);
    for (int i = 0; i < kPlayers; ++i)
    {
        players.emplace_back(new Peer);
        ASSERT_TRUE(players.back()->Startup(1, 0, "127.0.0.1"));
        ASSERT_TRUE(players.back()->Connect("127.0.0.1", pair.port, ""));
    }
    int accepted = 0;
    Seen ignored;
    Peer idle;
    Pump(pair.server, pair.serverSeen, idle, ignored,
         [&]
         {
             accepted = 0;
             for (int i = 0; i < kPlayers; ++i)
             {
                 while (std::unique_ptr<PeerPacket> p = players[i]->Receive())
                     seen[i].packets.push_back(*p);
                 accepted += seen[i].Has(kIDConnectionRequestAccepted);
             }
             return accepted == kPlayers;
         });
    EXPECT_EQ(accepted, kPlayers);
    EXPECT_EQ(pair.server.GetConnectionCount(), kPlayers);
}

TEST(Peer, RemoteProcedureCallPackets)
{
    Peer peer;
    SystemAddress from;
    uint64_t gotTime = 0;
    uint32_t gotValue = 0;
    peer.RegisterRPC("__RPCReceiveViewIDBatch",
                     [&](BitStream& payload, const SystemAddress&, uint64_t time)
                     {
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
        EXPECT_EQ(peer.HandleRPCPacket(packet.GetData(), length, from),
                  "Malformed remote procedure call packet")
            << length;
    EXPECT_EQ(gotValue, 0u);
}

namespace
{
// A burst's message i: at the largest size a peer takes, its index and a pattern of it; the small
// one after it carries the index alone.
std::vector<uint8_t> BurstMessage(uint32_t i, bool large)
{
    std::vector<uint8_t> bytes(large ? kMessageBytes : 5, static_cast<uint8_t>(i * 7 + 3));
    bytes[0] = large ? 200 : 201;
    for (int b = 0; b < 4; ++b)
        bytes[1 + b] = static_cast<uint8_t>(i >> (8 * b));
    return bytes;
}

// Whether bytes are the burst's message i (of size bytes, the large ones cut to it), checked
// without building it: a pump's check of everything arrived stays cheap in a sanitizer build.
bool IsBurstMessage(const std::vector<uint8_t>& bytes, uint32_t i, bool large, size_t size = 0)
{
    if (bytes.size() != (size != 0 ? size : large ? kMessageBytes : 5) || bytes[0] != (large ? 200 : 201))
        return false;
    for (int b = 0; b < 4; ++b)
        if (bytes[1 + b] != static_cast<uint8_t>(i >> (8 * b)))
            return false;
    return bytes.size() == 5 || (bytes[5] == static_cast<uint8_t>(i * 7 + 3) &&
                                 std::memcmp(bytes.data() + 5, bytes.data() + 6, bytes.size() - 6) == 0);
}

// The order and content of what arrived from a burst: "" when it is large 0, small 0, large 1 ...
// (without the small ones: large 0, large 1 ...). What was checked is kept in the Seen, so each
// message is checked once however often this is asked.
std::string BurstOrder(Seen& seen, uint32_t count, bool small = true)
{
    const uint32_t each = small ? 2 : 1;
    if (seen.checked > seen.packets.size())
        seen.checked = seen.next = 0;
    for (; seen.checked < seen.packets.size(); ++seen.checked)
    {
        const PeerPacket& p = seen.packets[seen.checked];
        if (p.local)
            continue;
        if (seen.next >= each * count)
            return "more than sent";
        const bool large = seen.next % each == 0;
        if (!IsBurstMessage(p.data, seen.next / each, large))
            return "message " + std::to_string(seen.next) + " of " + std::to_string(p.data.size()) +
                   " bytes is not " + (large ? "large " : "small ") + std::to_string(seen.next / each);
        ++seen.next;
    }
    return seen.next == each * count ? "" : "only " + std::to_string(seen.next) + " arrived";
}
} // namespace

// Messages past 64 KiB go to ENet a slice at a time and are put together again: each arrives whole,
// in order with the small ones sent between them, whether its bytes are shared or its own. A link
// that announces a message larger than its peer takes, or one too small to be sliced, is lost.
TEST(Peer, LargeMessagesGoInSlicesAndArriveWhole)
{
    Pair pair(4);
    for (Peer* p : {&pair.server, &pair.client})
        p->SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.clientSeen.Has(kIDConnectionRequestAccepted); }));
    const SystemAddress server = pair.clientSeen.packets.back().sender;
    // Every byte depends on its place, so a slice out of place or twice shows.
    auto pattern = [](size_t size, int seed)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 131 + i / 977 + static_cast<size_t>(seed) * 7);
        bytes[0] = static_cast<uint8_t>(150 + seed);
        return bytes;
    };
    const std::vector<size_t> sizes = {64 * 1024 + 1, 5, 1300 * 1000, 5, 3 << 20, 64 * 1024};
    std::vector<std::vector<uint8_t>> sent;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        sent.push_back(pattern(sizes[i], static_cast<int>(i)));
        if (i == 2)
            ASSERT_TRUE(pair.client.SendShared(std::make_shared<const std::vector<uint8_t>>(sent.back()),
                                               kReliableOrdered, server));
        else
            ASSERT_TRUE(
                pair.client.Send(sent.back().data(), sent.back().size(), kReliableOrdered, server, false));
    }
    auto arrived = [&]
    {
        std::vector<const PeerPacket*> got;
        for (const PeerPacket& p : pair.serverSeen.packets)
            if (!p.local)
                got.push_back(&p);
        return got;
    };
    ASSERT_TRUE(pair.PumpUntil([&] { return arrived().size() >= sent.size(); }));
    const std::vector<const PeerPacket*> got = arrived();
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(got[i]->data == sent[i])
            << "message " << i << " of " << sent[i].size() << " bytes came as " << got[i]->data.size();
    EXPECT_TRUE(pair.client.IsConnected(server));

    // Announcements a link may not make: past what the peer takes, and within what goes whole.
    for (uint32_t announced : {uint32_t(5) << 20, uint32_t(1000)})
    {
        Pair bad(4);
        ASSERT_TRUE(bad.client.Connect("127.0.0.1", bad.port, ""));
        ASSERT_TRUE(bad.PumpUntil([&] { return bad.clientSeen.Has(kIDConnectionRequestAccepted); }));
        const uint8_t announce[6] = {0xF0,
                                     5,
                                     static_cast<uint8_t>(announced >> 24),
                                     static_cast<uint8_t>(announced >> 16),
                                     static_cast<uint8_t>(announced >> 8),
                                     static_cast<uint8_t>(announced)};
        ASSERT_TRUE(bad.client.Send(announce, sizeof announce, kReliableOrdered,
                                    bad.clientSeen.packets.back().sender, false));
        EXPECT_TRUE(bad.PumpUntil([&] { return bad.serverSeen.Has(kIDConnectionLost); }, 5000)) << announced;
    }
}

// A large message that reaches the front while those before it hold every slice's room starts once
// and goes on as room comes: reliable and unreliable messages around it, each way, arrive whole and
// in order, and nothing stays counted.
TEST(Peer, ASlicedMessageBehindOthersOnTheirWayArrivesWholeInOrder)
{
    for (int way = 0; way < 2; ++way)
    {
        SCOPED_TRACE(way == 0 ? "client sends" : "server sends");
        Pair pair(4);
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
        ASSERT_TRUE(pair.PumpUntil([&] { return pair.serverSeen.Has(kIDNewIncomingConnection); }));
        SystemAddress server;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", pair.port, server));
        Peer& sender = way == 0 ? pair.client : pair.server;
        const SystemAddress to = way == 0 ? server : pair.serverSeen.packets.back().sender;
        Seen& received = way == 0 ? pair.serverSeen : pair.clientSeen;
        Seen& sent = way == 0 ? pair.clientSeen : pair.serverSeen;
        received.packets.clear();
        // 60 000-byte messages go whole, three of them past the room slices have; then sliced ones,
        // with small unreliable ones between.
        struct Message
        {
            size_t size;
            PeerReliability reliability;
        };
        const Message messages[] = {
            {60000, kReliableOrdered},  {60000, kReliableOrdered},         {60000, kReliableOrdered},
            {100000, kReliableOrdered}, {7, kUnreliableSequenced},         {200000, kReliableOrdered},
            {8, kUnreliableSequenced},  {64 * 1024 + 1, kReliableOrdered}, {9, kReliableOrdered},
        };
        std::vector<std::vector<uint8_t>> bytes;
        for (const Message& m : messages)
        {
            std::vector<uint8_t> b(m.size);
            for (size_t i = 0; i < b.size(); ++i)
                b[i] = static_cast<uint8_t>(i * 131 + i / 977 + bytes.size() * 7);
            b[0] = static_cast<uint8_t>(150 + bytes.size());
            bytes.push_back(b);
            ASSERT_TRUE(sender.Send(b.data(), b.size(), m.reliability, to, false)) << bytes.size();
        }
        auto arrived = [&]
        {
            std::vector<const PeerPacket*> got;
            for (const PeerPacket& p : received.packets)
                if (!p.local)
                    got.push_back(&p);
            return got;
        };
        // The last one is reliable: once it is in, every one before it that arrives has.
        ASSERT_TRUE(pair.PumpUntil(
            [&]
            {
                const std::vector<const PeerPacket*> got = arrived();
                return (!got.empty() && got.back()->data == bytes.back()) ||
                       received.Has(kIDConnectionLost) || sent.Has(kIDConnectionLost);
            }));
        EXPECT_FALSE(received.Has(kIDConnectionLost));
        EXPECT_FALSE(sent.Has(kIDConnectionLost));
        // Unreliable ones may be lost, never reordered or merged.
        size_t next = 0;
        for (const PeerPacket* p : arrived())
        {
            while (next < bytes.size() && p->data != bytes[next] &&
                   messages[next].reliability == kUnreliableSequenced)
                ++next;
            ASSERT_LT(next, bytes.size()) << "a message of " << p->data.size() << " bytes no one sent";
            EXPECT_TRUE(p->data == bytes[next]) << "message " << next << " came as " << p->data.size();
            ++next;
        }
        EXPECT_EQ(next, bytes.size());
        ASSERT_TRUE(pair.PumpUntil([&] { return sender.GetQueuedSendBytes() == 0; }));
        EXPECT_EQ(0u, sender.GetPendingSends(to));
        EXPECT_TRUE(sender.IsConnected(to));
    }
}

// A large message broadcast to links that do not read yet is held once, its slices and every link
// sharing it, and each link then takes it whole.
TEST(Peer, ALargeMessageToManyLinksIsHeldOnce)
{
    const size_t kBytes = 4 << 20;
    Fan fan(4, kBytes);
    ASSERT_TRUE(fan.Link());
    // The heap in use, as the allocator counts it (large blocks apart).
    auto heap = []
    {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = heap();
    ASSERT_TRUE(fan.server.Send(fan.bytes.data(), fan.bytes.size(), kReliableOrdered, SystemAddress(), true));
    // Every link starts its slices.
    for (int i = 0; i < 20; ++i)
        fan.Pump(false);
    const size_t held = heap() - std::min(before, heap());
    EXPECT_LT(held, kBytes * 3 / 2) << held;
    fan.PumpUntilAll();
    for (size_t c = 0; c < fan.clients.size(); ++c)
        EXPECT_TRUE(fan.Whole(c)) << c;
}

// A sliced message's room starts small and grows only by what its link acknowledges, and only as far
// as the peer lets its links' rooms grow in all: links that do not read hold their first room each,
// however many; links that read grow, within the peer's room for growth, which comes back once
// their slices are all acknowledged. Every link then takes the message whole.
TEST(Peer, ASlicedMessagesRoomGrowsAsItIsReadWithinThePeersRoom)
{
    Fan fan(12, 1 << 20);
    Peer& server = fan.server;
    size_t grownMost = 0, roomMost = 0;
    fan.each = [&]
    {
        grownMost = std::max(grownMost, server.GetSliceGrowth());
        for (const auto& entry : server.GetPendingSendsOfAll())
            roomMost = std::max(roomMost, entry.second.room);
    };
    ASSERT_TRUE(fan.Link());
    // Unread, each link holds its first room's slices (a fragment is at most a kilobyte and a half):
    // nothing grows.
    ASSERT_TRUE(server.Send(fan.bytes.data(), fan.bytes.size(), kReliableOrdered, SystemAddress(), true));
    for (int i = 0; i < 50; ++i)
        fan.Pump(false);
    const size_t firstPieces = (kSlicesFirstHeld + kSliceBytes) / 1000 + 2;
    for (const auto& entry : server.GetPendingSendsOfAll())
    {
        EXPECT_LE(entry.second.handed, firstPieces);
        EXPECT_EQ(entry.second.room, kSlicesFirstHeld + kSliceBytes);
    }
    EXPECT_EQ(server.GetSliceGrowth(), 0u);
    // Read, with room for two links' growth in all.
    const size_t room = 2 * (kSlicesNearHeld - kSlicesFirstHeld);
    server.SetSliceGrowthRoom(room);
    EXPECT_EQ(server.GetSliceGrowthRoom(), room);
    EXPECT_TRUE(fan.PumpUntilAll());
    EXPECT_GT(grownMost, 0u);
    EXPECT_LE(grownMost, room);
    EXPECT_LE(roomMost, kSlicesNearHeld + kSliceBytes);
    for (int i = 0; i < 200 && server.GetSliceGrowth() > 0; ++i)
        fan.Pump(true);
    EXPECT_EQ(server.GetSliceGrowth(), 0u);
    EXPECT_EQ(server.GetSliceGrowthRoom(), room);
    // Unbounded, a reading link nearby grows to the most a link nearby holds (a far one's grows
    // further, see PeerFarLink).
    roomMost = 0;
    server.SetSliceGrowthRoom(SIZE_MAX);
    for (Seen& s : fan.seen)
        s.packets.clear();
    ASSERT_TRUE(server.Send(fan.bytes.data(), fan.bytes.size(), kReliableOrdered, SystemAddress(), true));
    EXPECT_TRUE(fan.PumpUntilAll());
    EXPECT_EQ(roomMost, kSlicesNearHeld + kSliceBytes);
}

// A link closed while its message is being sliced, the other side not reading, lets go at once of
// what it held: the message's shared bytes and the room its slices grew by, with a goodbye or
// without, however ENet frees what it had sent.
TEST(Peer, ALinkClosedMidSliceLetsGoOfItsMessageAndItsRoom)
{
    for (bool goodbye : {true, false})
    {
        SCOPED_TRACE(goodbye ? "goodbye" : "reset");
        Fan fan(2, 1 << 20);
        ASSERT_TRUE(fan.Link());
        const size_t room = kSlicesHeld - kSlicesFirstHeld;
        fan.server.SetSliceGrowthRoom(room);
        const SystemAddress to = fan.server.GetPendingSendsOfAll().begin()->first;
        auto shared = std::make_shared<const std::vector<uint8_t>>(fan.bytes);
        ASSERT_TRUE(fan.server.SendShared(shared, kReliableOrdered, to));
        for (int i = 0; i < 20; ++i)
            fan.Pump(false);
        ASSERT_GT(fan.server.GetPendingSends(to), 0u);
        fan.server.CloseConnection(to, goodbye);
        EXPECT_EQ(shared.use_count(), 1);
        EXPECT_EQ(fan.server.GetSliceGrowth(), 0u);
        for (int i = 0; i < 20; ++i)
            fan.Pump(false);
        EXPECT_EQ(fan.server.GetSliceGrowth(), 0u);
        EXPECT_EQ(fan.server.GetSliceGrowthRoom(), room);
    }
}

// What a link counts as acknowledged is what the other side took of its reliable messages, sliced
// or whole: nothing while it does not read, however many unreliable messages ENet sends it meanwhile.
TEST(Peer, ALinksAcknowledgedBytesAreWhatTheOtherSideTook)
{
    Fan fan(1, 1 << 20);
    ASSERT_TRUE(fan.Link());
    const SystemAddress to = fan.server.GetPendingSendsOfAll().begin()->first;
    const std::vector<uint8_t> small(1000, 3);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(fan.server.Send(small.data(), small.size(), kUnreliableSequenced, to, false));
    size_t reliable = 0;
    for (size_t bytes : {size_t(10), size_t(70000), size_t(1400)})
    {
        const std::vector<uint8_t> message(bytes, 5);
        ASSERT_TRUE(fan.server.Send(message.data(), message.size(), kReliableOrdered, to, false));
        reliable += bytes;
    }
    for (int i = 0; i < 20; ++i)
        fan.Pump(false);
    EXPECT_EQ(fan.server.GetPendingSendsOf(to).acknowledged, 0u);
    for (int i = 0; i < 5000 && fan.server.GetPendingSendsOf(to).acknowledged < reliable; ++i)
        fan.Pump(true);
    EXPECT_EQ(fan.server.GetPendingSendsOf(to).acknowledged, reliable);
}

// A burst of messages at the largest size, each followed by a small one, sent at once each way: the
// receiver takes one new message only while its link's messages hold less than its limit, so the
// sender holds the rest back and hands each over as the one before it is taken. Every message
// arrives, in order, and the link stays.
TEST(Peer, ABurstOfLargestMessagesArrivesWholeAndInOrderEachWay)
{
    const uint32_t kBurst = 150;
    for (int way = 0; way < 2; ++way)
    {
        Pair pair(4);
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
        ASSERT_TRUE(pair.PumpUntil([&] { return pair.serverSeen.Has(kIDNewIncomingConnection); }));
        Peer& sender = way == 0 ? pair.client : pair.server;
        Seen& received = way == 0 ? pair.serverSeen : pair.clientSeen;
        Seen& sent = way == 0 ? pair.clientSeen : pair.serverSeen;
        const SystemAddress to = way == 0 ? SystemAddress() : pair.serverSeen.packets.back().sender;
        SystemAddress serverAddress;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", pair.port, serverAddress));
        received.packets.clear();
        for (uint32_t i = 0; i < kBurst; ++i)
        {
            ASSERT_TRUE(sender.Send(BurstMessage(i, true).data(), kMessageBytes, kReliableOrdered,
                                    way == 0 ? serverAddress : to, false))
                << i;
            ASSERT_TRUE(sender.Send(BurstMessage(i, false).data(), 5, kReliableOrdered,
                                    way == 0 ? serverAddress : to, false))
                << i;
        }
        EXPECT_GT(sender.GetQueuedSendBytes(), kBurst * kMessageBytes);
        EXPECT_GT(sender.GetHeldSends(way == 0 ? serverAddress : to), 0u);
        size_t most = 0;
        const bool done = pair.PumpUntil(
            [&]
            {
                const SystemAddress link = way == 0 ? serverAddress : to;
                if (sender.IsConnected(link))
                    most =
                        std::max(most, way == 0 ? pair.server.GetReceivingBytes(pair.client.GetInternalID())
                                                : pair.client.GetReceivingBytes(serverAddress));
                return BurstOrder(received, kBurst).empty() || sent.Has(kIDConnectionLost) ||
                       received.Has(kIDConnectionLost);
            },
            600000);
        EXPECT_TRUE(done) << way;
        EXPECT_EQ("", BurstOrder(received, kBurst)) << way;
        EXPECT_FALSE(sent.Has(kIDConnectionLost)) << way;
        EXPECT_FALSE(received.Has(kIDConnectionLost)) << way;
        EXPECT_EQ(1, pair.server.GetConnectionCount()) << way;
        pair.PumpUntil([&] { return sender.GetQueuedSendBytes() == 0; });
        EXPECT_EQ(0u, sender.GetQueuedSendBytes()) << way;
        EXPECT_LE(most, kWaitingBytesPerLink + kMessageBytes) << way;
    }
}

// A frame that sends for longer than ENet lets a link go silent (about 5 s; a burst of large calls
// packed in one frame on a slow machine under the sanitizers): 40 messages at the largest size, one
// every 200 ms with no service of the sender between them, while the other side is serviced. The
// sender's sends service its socket, so the link stays and every message arrives in order, each way.
TEST(Peer, ALongFrameOfSendsKeepsTheLinkEachWay)
{
    const uint32_t kSends = 40;
    for (int way = 0; way < 2; ++way)
    {
        Pair pair(4);
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
        ASSERT_TRUE(pair.PumpUntil(
            [&]
            {
                return pair.serverSeen.Has(kIDNewIncomingConnection) &&
                       pair.clientSeen.Has(kIDConnectionRequestAccepted);
            }));
        Peer& sender = way == 0 ? pair.client : pair.server;
        Peer& receiver = way == 0 ? pair.server : pair.client;
        Seen& received = way == 0 ? pair.serverSeen : pair.clientSeen;
        Seen& sent = way == 0 ? pair.clientSeen : pair.serverSeen;
        SystemAddress serverAddress;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", pair.port, serverAddress));
        const SystemAddress to = way == 0 ? serverAddress : pair.serverSeen.packets.back().sender;
        received.packets.clear();
        // The frame: the sender is never serviced but by its own sends.
        for (uint32_t i = 0; i < kSends; ++i)
        {
            ASSERT_TRUE(sender.Send(BurstMessage(i, true).data(), kMessageBytes, kReliableOrdered, to, false))
                << i;
            ASSERT_TRUE(sender.Send(BurstMessage(i, false).data(), 5, kReliableOrdered, to, false)) << i;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (std::chrono::steady_clock::now() < until)
            {
                while (std::unique_ptr<PeerPacket> p = receiver.Receive())
                    received.packets.push_back(*p);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const bool done = pair.PumpUntil(
            [&]
            {
                return BurstOrder(received, kSends).empty() || sent.Has(kIDConnectionLost) ||
                       received.Has(kIDConnectionLost);
            },
            600000);
        EXPECT_TRUE(done) << way;
        EXPECT_EQ("", BurstOrder(received, kSends)) << way;
        EXPECT_FALSE(sent.Has(kIDConnectionLost)) << way;
        EXPECT_FALSE(received.Has(kIDConnectionLost)) << way;
        EXPECT_EQ(1, pair.server.GetConnectionCount()) << way;
    }
}

namespace
{
std::atomic<uint64_t> g_FrameClock{0};
uint64_t FrameClock()
{
    return g_FrameClock.load();
}
} // namespace

// The peer writes its lines through a hook, which the game turns into log lines a script may handle
// by sending, reading or shutting down; and since a long frame's sends service the socket, such a
// call could service the peer again while it was still handling the datagram the line was about.
// Two dialers with a wrong password have their answers waiting when the server is serviced, a frame
// (250 ms) after its last service; the hook sends, reads or shuts down. It is never called from
// inside a service: both lines come, one after the other, and the server is serviced once.
TEST(Peer, ItsLogHookMaySendReadOrShutDownWithoutServicingAgain)
{
    for (int call = 0; call < 3; ++call)
    {
        Peer server;
        ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(2);
        server.SetIncomingPassword("right");
        g_FrameClock = PeerTimeMs();
        SetPeerClock(FrameClock);
        Peer dialers[2];
        for (int d = 0; d < 2; ++d)
        {
            ASSERT_TRUE(dialers[d].Startup(2, 0, d == 0 ? "127.0.0.2" : "127.0.0.3", false));
            ASSERT_TRUE(dialers[d].Connect("127.0.0.1", server.GetBoundPort(), "wrong"));
        }
        // The hellos are answered, and the answers wait in the server's socket.
        ASSERT_TRUE(server.WaitForTraffic(5000));
        server.ServiceSocket();
        for (Peer& dialer : dialers)
        {
            ASSERT_TRUE(dialer.WaitForTraffic(5000));
            dialer.ServiceSocket();
        }
        ASSERT_TRUE(server.WaitForTraffic(5000));
        int depth = 0, deepest = 0, lines = 0;
        server.SetLogHook(
            [&](const std::string& line)
            {
                if (line.find("wrong password") == std::string::npos)
                    return;
                ++lines;
                deepest = std::max(deepest, ++depth);
                const uint8_t byte = 200;
                if (call == 0)
                    server.Send(&byte, 1, kReliableOrdered, SystemAddress(), true);
                else if (call == 1)
                    server.Receive();
                else
                    server.Shutdown(0);
                --depth;
            });
        g_FrameClock += kKeepAliveMs + 50;
        server.ServiceSocket();
        server.SetLogHook(nullptr);
        SetPeerClock(nullptr);
        EXPECT_EQ(2, lines) << call;
        EXPECT_EQ(1, deepest) << call;
        EXPECT_EQ(call != 2, server.IsActive()) << call;
    }
}

// Past the peer's send budget a message is refused at once and the link goes on: what was taken
// arrives in order, and once it has drained the peer sends again. Four messages at the largest size
// a pump, for 1 000 pumps, never hold more than the budget.
TEST(Peer, MessagesPastTheSendBudgetFailAndTheLinkStays)
{
    Pair pair(4);
    const size_t kBudget = 8 * kMessageBytes;
    pair.client.SetSendQueueLimit(kBudget);
    ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.serverSeen.Has(kIDNewIncomingConnection); }));
    SystemAddress server;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", pair.port, server));
    pair.serverSeen.packets.clear();
    uint32_t taken = 0;
    int refused = 0;
    size_t most = 0;
    for (int pump = 0; pump < 1000; ++pump)
    {
        for (int i = 0; i < 4; ++i)
        {
            const bool fits = pair.client.GetQueuedSendBytes() + kMessageBytes <= kBudget;
            EXPECT_EQ(fits, pair.client.Send(BurstMessage(taken, true).data(), kMessageBytes,
                                             kReliableOrdered, server, false));
            refused += fits ? 0 : 1;
            taken += fits ? 1 : 0;
        }
        most = std::max(most, pair.client.GetQueuedSendBytes());
        pair.PumpUntil([] { return true; });
    }
    EXPECT_GT(refused, 0);
    EXPECT_LE(most, kBudget);
    ASSERT_TRUE(pair.PumpUntil([&] { return BurstOrder(pair.serverSeen, taken, false).empty(); }));
    EXPECT_EQ("", BurstOrder(pair.serverSeen, taken, false));
    EXPECT_TRUE(pair.client.IsConnected(server));
    EXPECT_FALSE(pair.clientSeen.Has(kIDConnectionLost));
    ASSERT_TRUE(pair.PumpUntil([&] { return pair.client.GetQueuedSendBytes() == 0; }));
    EXPECT_TRUE(
        pair.client.Send(BurstMessage(taken, true).data(), kMessageBytes, kReliableOrdered, server, false));
}

// A link that goes while a burst is held back and on its way gives back its part of the send
// budget, whichever side ends it and however: nothing stays counted, and the next link sends.
TEST(Peer, ALinkThatGoesMidBurstGivesItsSendBudgetBack)
{
    struct Case
    {
        const char* what;
        bool senderCloses;
        bool notify;
    };
    const Case cases[] = {
        {"sender says goodbye", true, true},
        {"sender drops the link", true, false},
        {"receiver drops the link", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pair pair(4);
        ASSERT_TRUE(pair.client.Connect("127.0.0.1", pair.port, ""));
        ASSERT_TRUE(pair.PumpUntil([&] { return pair.serverSeen.Has(kIDNewIncomingConnection); }));
        SystemAddress server;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", pair.port, server));
        const SystemAddress client = pair.serverSeen.packets.back().sender;
        for (uint32_t i = 0; i < 40; ++i)
            ASSERT_TRUE(pair.client.Send(BurstMessage(i, true).data(), kMessageBytes, kReliableOrdered,
                                         server, false));
        // Some of it on its way, most held back.
        ASSERT_TRUE(pair.PumpUntil([&] { return pair.client.GetHeldSends(server) < 39; }));
        ASSERT_GT(pair.client.GetHeldSends(server), 0u);
        if (c.senderCloses)
            pair.client.CloseConnection(server, c.notify);
        else
            pair.server.CloseConnection(client, false);
        ASSERT_TRUE(pair.PumpUntil([&] { return pair.client.GetQueuedSendBytes() == 0; }, 30000))
            << pair.client.GetQueuedSendBytes();
        EXPECT_EQ(0u, pair.client.GetHeldSends(server));
        EXPECT_EQ(0u, pair.server.GetQueuedSendBytes());
    }
}

// A server's send budget is shared by its clients: one that takes nothing holds its share at most,
// and the others are sent theirs in full, a broadcast too (refused for the full one alone).
TEST(Peer, AClientThatTakesNothingLeavesTheOthersTheirSendBudget)
{
    const int kClients = 4;
    const size_t kBytes = 64 << 10, kBudget = 64 * kBytes;
    Peer server;
    ASSERT_TRUE(server.Startup(kClients + 2, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(kClients);
    server.SetSendQueueLimit(kBudget);
    std::vector<std::unique_ptr<Peer>> clients;
    std::vector<Seen> seen(kClients);
    Seen serverSeen;
    // Client 0 is serviced until it is connected, never after.
    auto pump = [&](int from)
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            serverSeen.packets.push_back(*p);
        for (size_t i = size_t(from); i < clients.size(); ++i)
            while (std::unique_ptr<PeerPacket> p = clients[i]->Receive())
                seen[i].packets.push_back(*p);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int i = 0; i < kClients; ++i)
    {
        clients.emplace_back(new Peer);
        ASSERT_TRUE(clients.back()->Startup(2, 0, "127.0.0.1"));
        ASSERT_TRUE(clients.back()->Connect("127.0.0.1", server.GetBoundPort(), ""));
        const uint64_t end = PeerTimeMs() + 20000;
        while (server.GetConnectionCount() <= i && PeerTimeMs() < end)
            pump(0);
        ASSERT_EQ(i + 1, server.GetConnectionCount());
    }
    std::vector<SystemAddress> addresses;
    for (const PeerPacket& p : serverSeen.packets)
        if (!p.data.empty() && p.data[0] == kIDNewIncomingConnection)
            addresses.push_back(p.sender);
    ASSERT_EQ(size_t(kClients), addresses.size());
    auto message = [&](uint32_t i)
    {
        std::vector<uint8_t> bytes = BurstMessage(i, true);
        bytes.resize(kBytes);
        return bytes;
    };
    uint32_t full = 0;
    while (server.Send(message(full).data(), kBytes, kReliableOrdered, addresses[0], false))
        ++full;
    EXPECT_EQ(kBudget / kClients / kBytes, full);
    const uint32_t each = static_cast<uint32_t>(kBudget / kClients / kBytes) - 1;
    for (int c = 1; c < kClients; ++c)
        for (uint32_t i = 0; i < each; ++i)
            ASSERT_TRUE(server.Send(message(i).data(), kBytes, kReliableOrdered, addresses[c], false))
                << c << " " << i;
    // To every client (none excepted): refused for the full one only.
    EXPECT_FALSE(server.Send(message(each).data(), kBytes, kReliableOrdered, SystemAddress(), true));
    auto arrived = [&](int c)
    {
        uint32_t next = 0;
        for (const PeerPacket& p : seen[c].packets)
            if (!p.local && IsBurstMessage(p.data, next, true, kBytes))
                ++next;
        return next;
    };
    const uint64_t end = PeerTimeMs() + 60000;
    bool all = false;
    while (!all && PeerTimeMs() < end)
    {
        pump(1);
        all = true;
        for (int c = 1; c < kClients; ++c)
            all = all && arrived(c) == each + 1;
    }
    for (int c = 1; c < kClients; ++c)
    {
        EXPECT_EQ(each + 1, arrived(c)) << c;
        EXPECT_EQ(each + 1,
                  std::count_if(seen[c].packets.begin(), seen[c].packets.end(),
                                [](const PeerPacket& p) { return !p.data.empty() && p.data[0] == 200; }))
            << c;
    }
}
