// Links from one address and port beyond a client's restart: a client that dials twice, and what
// else comes from the port of a live player (a connect without a ticket, a wrong password, a proven
// link that never names itself, a name another player holds) must leave the player's link as it
// was. Peers and a client of our own speaking the handshake over ENet on 127.0.0.1, on a held clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <enet/enet.h>
#include <functional>
#include <memory>
#include <openssl/sha.h>
#include <string>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Host/peerkit/PeerWire.h"
#include "tests/network/ChallengeAnswer.h"
#include "tests/network/LoopbackSockets.h"
#include "tests/network/PeerTestTiming.h"
#include "tests/network/StrangerCrowd.h"

namespace same_port
{
int Count(const std::vector<PeerPacket>& seen, uint8_t id)
{
    int n = 0;
    for (const PeerPacket& p : seen)
        n += !p.data.empty() && p.data[0] == id;
    return n;
}

struct Side
{
    Peer peer;
    std::vector<PeerPacket> seen;
    // Serves on 127.0.0.1 with `slots` peers, `incoming` of them for links that come in.
    void Serve(int slots, int incoming)
    {
        ASSERT_TRUE(peer.Startup(slots, 0, "127.0.0.1"));
        peer.SetMaximumIncomingConnections(incoming);
    }
    void Drain()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            seen.push_back(*p);
    }
};

// A client of our own on one ENet host: it speaks the datagram handshake on the host's socket (ENet's
// intercept hands it the datagrams beside ENet), opens links with the tickets it is given and names
// itself on them when told to; whatever else comes from a live link's port is then ours to send.
struct RawClient
{
    struct Link
    {
        ENetPeer* peer = nullptr;
        uint64_t names = 0; // the guid it names itself by once open, 0: never
        bool open = false, ended = false;
        std::vector<std::vector<uint8_t>> got;
    };
    ENetHost* host = nullptr;
    ENetAddress server{};
    uint8_t nonce[16] = {};
    bool challenged = false;
    std::vector<std::pair<uint8_t, uint32_t>> verdicts; // the id and the ticket of each
    std::vector<std::unique_ptr<Link>> links;
    static inline RawClient* s_Client = nullptr;

    explicit RawClient(uint16_t serverPort)
    {
        ENetAddress at;
        enet_address_set_host_ip(&at, "127.0.0.1");
        at.port = 0;
        host = enet_host_create(&at, 8, 2, 0, 0);
        if (host)
            host->intercept = Intercept;
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = serverPort;
        s_Client = this;
    }
    ~RawClient()
    {
        s_Client = nullptr;
        if (host)
            enet_host_destroy(host);
    }
    uint16_t Port() const { return host ? host->address.port : 0; }
    static int ENET_CALLBACK Intercept(ENetHost* h, ENetEvent*)
    {
        RawClient* c = s_Client;
        if (!c || h->receivedDataLength < 5 || std::memcmp(h->receivedData, "VPKP", 4) != 0)
            return 0;
        const uint8_t* in = h->receivedData;
        if (in[4] == peerkit::kChallenge && h->receivedDataLength == peerkit::kChallengeSize)
        {
            std::memcpy(c->nonce, in + 5, sizeof c->nonce);
            c->challenged = true;
        }
        else if (in[4] == peerkit::kAnswerVerdict && h->receivedDataLength == peerkit::kAnswerVerdictSize)
            c->verdicts.emplace_back(in[5 + 16], peerkit::GetU32(in + 5 + 16 + 1));
        return 1;
    }
    void SendRaw(const uint8_t* bytes, size_t length)
    {
        ENetBuffer buffer;
        buffer.data = const_cast<uint8_t*>(bytes);
        buffer.dataLength = length;
        enet_socket_send(host->socket, &server, &buffer, 1);
    }
    void Hello()
    {
        uint8_t hello[peerkit::kHelloSize] = {'V', 'P', 'K', 'P', peerkit::kHello};
        challenged = false;
        SendRaw(hello, sizeof hello);
    }
    void Answer(uint64_t guid, const std::string& password)
    {
        std::vector<uint8_t> key;
        if (!password.empty())
        {
            key.resize(SHA256_DIGEST_LENGTH);
            SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.data());
        }
        uint8_t answer[net_test::kChallengeAnswerSize];
        net_test::WriteChallengeAnswer(answer, nonce, guid, key);
        SendRaw(answer, sizeof answer);
    }
    // Says hello and answers the challenge as `guid` with `password`, pumping until a verdict is
    // held.
    void HelloAndAnswer(const std::function<void()>& pump, uint64_t guid, const std::string& password)
    {
        Hello();
        ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return challenged; }));
        Answer(guid, password);
        ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return !verdicts.empty(); }));
    }
    Link& Open(uint32_t ticket, uint64_t names)
    {
        links.emplace_back(new Link);
        links.back()->peer = enet_host_connect(host, &server, 2, ticket);
        links.back()->names = names;
        enet_host_flush(host);
        return *links.back();
    }
    void Service()
    {
        ENetEvent event;
        while (host && enet_host_service(host, &event, 0) > 0)
            for (auto& l : links)
            {
                if (l->peer != event.peer)
                    continue;
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                {
                    l->open = true;
                    if (l->names != 0)
                    {
                        uint8_t identify[peerkit::kIdentifySize] = {peerkit::kInternal, peerkit::kIdentify};
                        peerkit::PutU64(identify + 2, l->names);
                        enet_peer_send(
                            l->peer, 0,
                            enet_packet_create(identify, sizeof identify, ENET_PACKET_FLAG_RELIABLE));
                    }
                }
                else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    l->got.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                }
                else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                    l->ended = true;
                break;
            }
    }
};
} // namespace same_port

// A client that dials a server twice before its first link opens keeps its first link: the second
// attempt is told at once it is already connecting (the server, taking a new link from the port for
// the one it replaces, would end the first and the client would hear it lost a timeout later while
// its second link is open), the server hears one link and no loss, and 60 s on both still hold it.
TEST(SamePortLinks, AClientThatDialsTwiceKeepsOneLink)
{
    net_test::HeldLinkClock clock(1);
    same_port::Side server, client;
    ASSERT_NO_FATAL_FAILURE(server.Serve(4, 2));
    ASSERT_TRUE(client.peer.Startup(1, 0, "127.0.0.1", false));
    SystemAddress to, at;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.peer.GetBoundPort(), to));
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", client.peer.GetBoundPort(), at));
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", to.port, ""));
    ASSERT_TRUE(client.peer.Connect("127.0.0.1", to.port, ""));
    auto pump = [&]
    {
        server.Drain();
        client.Drain();
    };
    ASSERT_TRUE(net_test::PumpUntil(pump, [&]
                                    { return client.peer.IsConnected(to) && server.peer.IsConnected(at); }));
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 60000;
    net_test::PumpUntil(
        pump, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 70000);
    EXPECT_TRUE(client.peer.IsConnected(to));
    EXPECT_TRUE(server.peer.IsConnected(at));
    EXPECT_EQ(server.peer.GetConnectionCount(), 1);
    EXPECT_EQ(client.peer.GetConnectionCount(), 1);
    // The second attempt is told at once that the first is on its way; the first goes on alone.
    ASSERT_EQ(client.seen.size(), 2u);
    EXPECT_EQ(client.seen[0].data[0], kIDAlreadyConnected);
    EXPECT_EQ(client.seen[1].data[0], kIDConnectionRequestAccepted);
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(server.seen[0].data[0], kIDNewIncomingConnection);
}

// A live player's link at a server with a password, and from its address and port: a connect with
// no ticket, a hello never answered, a wrong password, a guid another player holds, a proven link
// that never names itself, and one that names itself by another player's guid. None of them ends the
// player's link or is heard as its loss: the old link ends only for a new one the server accepts.
TEST(SamePortLinks, NothingButAnAcceptedLinkFromItsPortEndsALiveLink)
{
    enum Attempt
    {
        kNoTicket,
        kHelloOnly,
        kWrongPassword,
        kHeldGuidAnswered,
        kNeverNamed,
        kHeldGuidNamed,
    };
    const char* const names[] = {"a connect with no ticket",  "a hello never answered",
                                 "a wrong password",          "an answer naming a held guid",
                                 "a proven link never named", "a link named by a held guid"};
    for (const Attempt attempt :
         {kNoTicket, kHelloOnly, kWrongPassword, kHeldGuidAnswered, kNeverNamed, kHeldGuidNamed})
    {
        SCOPED_TRACE(names[attempt]);
        net_test::HeldLinkClock clock(1);
        same_port::Side server, other;
        ASSERT_NO_FATAL_FAILURE(server.Serve(8, 4));
        server.peer.SetIncomingPassword("pw");
        std::vector<std::string> lines;
        server.peer.SetLogHook([&](const std::string& line) { lines.push_back(line); });
        // Another player, on another address, whose guid the hostile attempts may name.
        ASSERT_TRUE(other.peer.Startup(1, 0, "127.0.0.2", false));
        ASSERT_TRUE(other.peer.Connect("127.0.0.1", server.peer.GetBoundPort(), "pw"));
        same_port::RawClient raw(server.peer.GetBoundPort());
        ASSERT_NE(raw.host, nullptr);
        SystemAddress at;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", raw.Port(), at));
        auto pump = [&]
        {
            server.Drain();
            other.Drain();
            raw.Service();
        };
        const uint64_t liveGuid = 0x1111222233334444ull;
        ASSERT_NO_FATAL_FAILURE(raw.HelloAndAnswer(pump, liveGuid, "pw"));
        ASSERT_EQ(raw.verdicts[0].first, kIDConnectionRequestAccepted);
        same_port::RawClient::Link& live = raw.Open(raw.verdicts[0].second, liveGuid);
        ASSERT_TRUE(
            net_test::PumpUntil(pump, [&] { return server.peer.IsConnected(at) && !live.got.empty(); }));
        // Accepted, as a client that knows no more than the verdict reads it; then the index of the
        // server's peer the link moved to, which this raw client never takes: what it sends to its
        // first one still reaches its link.
        const std::vector<uint8_t> accepted = {peerkit::kInternal, peerkit::kVerdict,
                                               kIDConnectionRequestAccepted};
        ASSERT_EQ(live.got[0], accepted);
        ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return live.got.size() == 2; }));
        ASSERT_EQ(live.got[1].size(), peerkit::kMovedSize);
        ASSERT_EQ(live.got[1][1], peerkit::kMoved);
        ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return other.peer.GetConnectionCount() == 1; }));
        raw.verdicts.clear();
        server.seen.clear();

        // The attempt from the live link's port, and time for it to end (its handshake's time out,
        // a hold of a link under way).
        same_port::RawClient::Link* hostile = nullptr;
        const uint64_t strangerGuid = 0x5555666677778888ull;
        if (attempt == kNoTicket)
            hostile = &raw.Open(0, strangerGuid);
        else
        {
            if (attempt == kHelloOnly)
                raw.Hello();
            else
            {
                ASSERT_NO_FATAL_FAILURE(raw.HelloAndAnswer(
                    pump, attempt == kHeldGuidAnswered ? other.peer.GetGuid() : strangerGuid,
                    attempt == kWrongPassword ? "wrong" : "pw"));
                const uint8_t expected = attempt == kWrongPassword      ? kIDInvalidPassword
                                         : attempt == kHeldGuidAnswered ? kIDAlreadyConnected
                                                                        : kIDConnectionRequestAccepted;
                ASSERT_EQ(raw.verdicts[0].first, expected);
                if (expected == kIDConnectionRequestAccepted)
                    hostile = &raw.Open(raw.verdicts[0].second,
                                        attempt == kHeldGuidNamed ? other.peer.GetGuid() : 0);
            }
        }
        if (attempt == kHeldGuidNamed)
        {
            ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return !hostile->got.empty(); }));
            const std::vector<uint8_t> held = {peerkit::kInternal, peerkit::kVerdict, kIDAlreadyConnected};
            EXPECT_EQ(hostile->got[0], held);
        }
        const uint64_t end = net_test::HeldLinkClock::WaitMs() + 2 * kLinkHeldMs;
        net_test::PumpUntil(
            pump, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 3 * kLinkHeldMs);

        // The live link is as it was: open on both sides, nothing of it heard, and a message each
        // way goes through on it.
        EXPECT_TRUE(server.peer.IsConnected(at));
        EXPECT_TRUE(live.open);
        EXPECT_FALSE(live.ended);
        EXPECT_EQ(server.peer.GetConnectionCount(), 2);
        EXPECT_EQ(server.peer.GetLinksUnderWay(), 0);
        for (const PeerPacket& p : server.seen)
            ADD_FAILURE() << "the server heard " << int(p.data[0]) << " of " << p.sender.ToString();
        if (hostile)
        {
            EXPECT_FALSE(hostile->open && !hostile->ended) << "the attempt's link is still open";
        }
        const uint8_t toLive[] = {200, 1, 2, 3};
        ASSERT_TRUE(server.peer.Send(toLive, sizeof toLive, kReliableOrdered, at, false));
        const uint8_t fromLive[] = {201, 4, 5};
        enet_peer_send(live.peer, 0,
                       enet_packet_create(fromLive, sizeof fromLive, ENET_PACKET_FLAG_RELIABLE));
        ASSERT_TRUE(net_test::PumpUntil(
            pump, [&] { return live.got.size() == 3 && same_port::Count(server.seen, 201) == 1; }));
        EXPECT_EQ(live.got[2], std::vector<uint8_t>(toLive, toLive + sizeof toLive));
        EXPECT_EQ(server.seen.back().guid, liveGuid);
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("a new link from its address and port"), std::string::npos) << line;
    }
}

// A proven link that never names itself is dropped after its time on the link, and hears it then
// (ENet's goodbye, not its own timeout seconds later), though its peer sits above those the server
// walks at every service.
TEST(SamePortLinks, ALinkNeverNamedHearsItIsDropped)
{
    net_test::HeldLinkClock clock(1);
    same_port::Side server;
    ASSERT_NO_FATAL_FAILURE(server.Serve(8, 4));
    same_port::RawClient raw(server.peer.GetBoundPort());
    ASSERT_NE(raw.host, nullptr);
    auto pump = [&]
    {
        server.Drain();
        raw.Service();
    };
    ASSERT_NO_FATAL_FAILURE(raw.HelloAndAnswer(pump, 0x1234ull, ""));
    ASSERT_EQ(raw.verdicts[0].first, kIDConnectionRequestAccepted);
    same_port::RawClient::Link& link = raw.Open(raw.verdicts[0].second, 0);
    ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return link.open; }));
    const uint64_t opened = net_test::HeldLinkClock::WaitMs();
    EXPECT_EQ(server.peer.GetPeersWalkedEachService(), 0);
    ASSERT_TRUE(net_test::PumpUntil(
        pump, [&] { return link.ended; }, 3 * kLinkHeldMs));
    EXPECT_LT(net_test::HeldLinkClock::WaitMs() - opened, uint64_t(kIncomingHandshakeTimeoutMs + 1000));
    EXPECT_TRUE(net_test::PumpUntil(pump, [&] { return server.peer.GetLinksUnderWay() == 0; }));
}

// A client killed and started again on its port ten times within its link's timeout, each time
// dialling as soon as it is up: the server hears each link lost just before the next arrives, in
// turn, with each one's own guid, holds one link at the end, and 60 s on hears nothing more.
TEST(SamePortLinks, TenRestartsOnOnePortAreHeardInTurn)
{
    net_test::HeldLinkClock clock(1);
    same_port::Side server;
    ASSERT_NO_FATAL_FAILURE(server.Serve(4, 1));
    SystemAddress to;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.peer.GetBoundPort(), to));
    std::unique_ptr<same_port::Side> client(new same_port::Side);
    ASSERT_TRUE(client->peer.Startup(1, 0, "127.0.0.1", false));
    const uint16_t port = client->peer.GetBoundPort();
    std::vector<uint64_t> guids;
    auto pump = [&]
    {
        server.Drain();
        client->Drain();
    };
    for (int i = 0; i < 11; ++i)
    {
        if (i > 0)
        {
            client->peer.CloseConnection(to, false);
            client.reset(new same_port::Side);
            ASSERT_TRUE(client->peer.Startup(1, port, "127.0.0.1", false));
        }
        guids.push_back(client->peer.GetGuid());
        ASSERT_TRUE(client->peer.Connect("127.0.0.1", to.port, ""));
        ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return client->peer.IsConnected(to); })) << i;
    }
    ASSERT_TRUE(net_test::PumpUntil(
        pump, [&] { return same_port::Count(server.seen, kIDNewIncomingConnection) == 11; }));
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 60000;
    net_test::PumpUntil(
        pump, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 70000);
    ASSERT_EQ(server.seen.size(), 21u);
    for (size_t i = 0; i < server.seen.size(); ++i)
    {
        const bool arrival = i % 2 == 0;
        EXPECT_EQ(server.seen[i].data[0], arrival ? kIDNewIncomingConnection : kIDConnectionLost) << i;
        EXPECT_EQ(server.seen[i].guid, guids[i / 2]) << i;
        EXPECT_EQ(server.seen[i].sender.port, port) << i;
    }
    EXPECT_EQ(server.peer.GetConnectionCount(), 1);
    EXPECT_TRUE(client->peer.IsConnected(to));
    EXPECT_TRUE(client->seen.size() == 1 && client->seen[0].data[0] == kIDConnectionRequestAccepted);
}

// A client that never takes the index its link moved to (one that knows only the verdict) keeps
// sending to its first one. A stranger's connect takes that peer at once and holds it under way,
// speaking to the same index: what the client sends there (a fragmented reliable message, a
// fragmented unreliable one) still reaches the client's link and no other, and the stranger's link
// stays its own. Then the client falls silent: its link times out and is heard lost once, and the
// server holds no peer once the stranger's link is dropped too. Another such client's goodbye to its
// first index is heard once.
TEST(SamePortLinks, AClientOnItsFirstIndexKeepsItsLinkBesideAStrangerOnIt)
{
    net_test::HeldLinkClock clock(1);
    same_port::Side server;
    ASSERT_NO_FATAL_FAILURE(server.Serve(4, 4));
    same_port::RawClient raw(server.peer.GetBoundPort());
    ASSERT_NE(raw.host, nullptr);
    bool rawServiced = true;
    auto pump = [&]
    {
        server.Drain();
        if (rawServiced)
            raw.Service();
    };
    const uint64_t guid = 0x0102030405060708ull;
    ASSERT_NO_FATAL_FAILURE(raw.HelloAndAnswer(pump, guid, ""));
    same_port::RawClient::Link& live = raw.Open(raw.verdicts[0].second, guid);
    ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return live.got.size() == 2; }));
    ASSERT_EQ(live.got[1].size(), peerkit::kMovedSize);
    const uint16_t first = live.peer->outgoingPeerID;
    const uint16_t moved = static_cast<uint16_t>(live.got[1][2] << 8 | live.got[1][3]);
    ASSERT_GE(first, 4 + kGoodbyeSlots);
    ASSERT_LT(moved, 4 + kGoodbyeSlots);
    SystemAddress at;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", raw.Port(), at));

    // The stranger proves its address from a plain socket and connects, never acknowledging.
    const int fd = net_test::BoundSocket("127.0.0.2");
    ASSERT_GE(fd, 0);
    const sockaddr_in to = net_test::To("127.0.0.1", server.peer.GetBoundPort());
    uint8_t in[1500];
    const auto take = [&](uint8_t kind, size_t size)
    {
        return net_test::PumpUntil(pump,
                                   [&]
                                   {
                                       const ssize_t got = recv(fd, in, sizeof in, 0);
                                       return got == static_cast<ssize_t>(size) &&
                                              std::memcmp(in, "VPKP", 4) == 0 && in[4] == kind;
                                   });
    };
    const uint8_t hello[peerkit::kHelloSize] = {'V', 'P', 'K', 'P', peerkit::kHello};
    sendto(fd, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ASSERT_TRUE(take(peerkit::kChallenge, peerkit::kChallengeSize));
    uint8_t answer[net_test::kChallengeAnswerSize];
    net_test::WriteChallengeAnswer(answer, in + 5, 0x7777ull, {});
    sendto(fd, answer, sizeof answer, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ASSERT_TRUE(take(peerkit::kAnswerVerdict, peerkit::kAnswerVerdictSize));
    ASSERT_EQ(in[5 + 16], kIDConnectionRequestAccepted);
    net_test::SendConnect(fd, to, peerkit::GetU32(in + 5 + 16 + 1), 0x5151u);
    // The server's reply to the connect names the peer the stranger's link has: the client's first.
    int strangerAt = -1;
    ASSERT_TRUE(net_test::PumpUntil(pump,
                                    [&]
                                    {
                                        const ssize_t got = recv(fd, in, sizeof in, 0);
                                        if (got < 4)
                                            return false;
                                        size_t at = (in[0] & 0x80) != 0 ? 4 : 2;
                                        while (at + 4 <= static_cast<size_t>(got))
                                        {
                                            const uint8_t command = in[at] & ENET_PROTOCOL_COMMAND_MASK;
                                            const size_t size = enet_protocol_command_size(command);
                                            if (size == 0)
                                                break;
                                            if (command == ENET_PROTOCOL_COMMAND_VERIFY_CONNECT)
                                                strangerAt = in[at + 4] << 8 | in[at + 5];
                                            at += size;
                                        }
                                        return strangerAt >= 0;
                                    }));
    ASSERT_EQ(strangerAt, first);
    ASSERT_EQ(server.peer.GetLinksUnderWay(), 1);

    // Both speak to that index: the stranger pings it, the client sends its messages there.
    uint8_t ping[4 + sizeof(ENetProtocolPing)] = {};
    ping[0] = static_cast<uint8_t>(first >> 8);
    ping[1] = static_cast<uint8_t>(first);
    ping[4] = ENET_PROTOCOL_COMMAND_PING | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    ping[5] = 0xFF;
    ping[7] = 1;
    ping[0] |= 0x80;
    sendto(fd, ping, sizeof ping, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    std::vector<uint8_t> reliable(60000), unreliable(3000, 5);
    for (size_t i = 0; i < reliable.size(); ++i)
        reliable[i] = static_cast<uint8_t>(i * 13);
    reliable[0] = 200;
    unreliable[0] = 201;
    enet_peer_send(live.peer, 0,
                   enet_packet_create(reliable.data(), reliable.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_peer_send(
        live.peer, 1,
        enet_packet_create(unreliable.data(), unreliable.size(), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT));
    sendto(fd, ping, sizeof ping, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ASSERT_TRUE(net_test::PumpUntil(
        pump,
        [&] { return same_port::Count(server.seen, 200) == 1 && same_port::Count(server.seen, 201) == 1; }));
    for (const PeerPacket& p : server.seen)
    {
        if (p.data[0] == 200)
        {
            EXPECT_EQ(p.data, reliable);
            EXPECT_EQ(p.sender, at);
            EXPECT_EQ(p.guid, guid);
        }
        else if (p.data[0] == 201)
        {
            EXPECT_EQ(p.data, unreliable);
        }
    }
    const uint8_t back[] = {202, 1};
    ASSERT_TRUE(server.peer.Send(back, sizeof back, kReliableOrdered, at, false));
    ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return live.got.size() == 3; }));
    EXPECT_EQ(live.got[2], std::vector<uint8_t>(back, back + sizeof back));
    EXPECT_EQ(server.peer.GetConnectionCount(), 1);
    EXPECT_EQ(server.peer.GetLinksUnderWay(), 1);

    // The client falls silent: its link is lost once, and nothing of either link is held then.
    rawServiced = false;
    const uint64_t silent = net_test::HeldLinkClock::WaitMs();
    ASSERT_TRUE(net_test::PumpUntil(
        pump, [&] { return same_port::Count(server.seen, kIDConnectionLost) > 0; }, 120000));
    EXPECT_EQ(same_port::Count(server.seen, kIDConnectionLost), 1);
    EXPECT_GE(net_test::HeldLinkClock::WaitMs() - silent, 5000u);
    EXPECT_EQ(server.peer.GetConnectionCount(), 0);
    EXPECT_TRUE(net_test::PumpUntil(
        pump, [&] { return server.peer.GetPeersInUse() == 0; }, 3 * kLinkHeldMs));
    EXPECT_EQ(same_port::Count(server.seen, kIDConnectionLost), 1);
    EXPECT_EQ(same_port::Count(server.seen, kIDNewIncomingConnection), 1);
    close(fd);

    // Another such client says goodbye to its first index: it is heard on the link's new peer, once.
    server.seen.clear();
    enet_peer_reset(live.peer);
    raw.links.clear();
    rawServiced = true;
    raw.verdicts.clear();
    ASSERT_NO_FATAL_FAILURE(raw.HelloAndAnswer(pump, guid + 1, ""));
    same_port::RawClient::Link& leaving = raw.Open(raw.verdicts[0].second, guid + 1);
    ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return leaving.got.size() == 2; }));
    ASSERT_NE(leaving.peer->outgoingPeerID,
              static_cast<uint16_t>(leaving.got[1][2] << 8 | leaving.got[1][3]));
    enet_peer_disconnect(leaving.peer, peerkit::kGoodbye);
    ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return server.peer.GetConnectionCount() == 0; }));
    EXPECT_EQ(same_port::Count(server.seen, kIDDisconnectionNotification), 1);
    EXPECT_EQ(same_port::Count(server.seen, kIDConnectionLost), 0);
    EXPECT_TRUE(net_test::PumpUntil(pump, [&] { return leaving.ended; }));
}
