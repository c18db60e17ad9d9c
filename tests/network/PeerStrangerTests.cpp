// What strangers can hold of a peer on 127.0.0.0/8: answers to the challenge (plain UDP sockets
// speaking the datagram handshake from many loopback addresses, never opening their link), links
// under way (ENet hosts that connect with their ticket and never finish), wrong passwords from a
// crowd, hostile lines in its log, a joined link's message past what the peer takes, and joins
// through a user-space relay that delays every datagram or drops a link's first connect. Verdicts
// wait on events with generous deadlines; nothing here depends on the machine's speed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <fstream>
#include <enet/enet.h>
#include <functional>
#include <memory>
#include <mutex>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Host/peerkit/StrangerTables.h"
#include "tests/network/LiveChild.h"
#include "tests/network/ChallengeAnswer.h"
#include "tests/network/HeardPeer.h"
#include "tests/network/PeerTestTiming.h"
#include "tests/network/LoopbackRelay.h"
#include "tests/network/LoopbackSockets.h"
#include "tests/network/SessionSceneRun.h"
#include "tests/network/SlowCrowd.h"
#include "tests/network/StrangerCrowd.h"
#include "tests/support/ChildRun.h"

namespace
{
const uint8_t kMagic[4] = {'V', 'P', 'K', 'P'};
const size_t kHeader = 5, kNonce = 16;

using net_test::BoundSocket;
using net_test::HeldPeerClock;
using net_test::Loopback;
using net_test::PumpUntil;
using net_test::To;

const size_t kVerdictSize = kHeader + kNonce + 1 + 4;

std::vector<uint8_t> KeyOf(const std::string& password)
{
    if (password.empty())
        return {};
    std::vector<uint8_t> key(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.data());
    return key;
}

// A socket that speaks the datagram handshake as a client with the password would (again every
// 0.25 s), and never opens its ENet link. With `rebind`, each verdict ends its turn and the socket
// moves to the address rebind() gives, so a few sockets stand for ever new addresses.
struct HandshakeSocket
{
    int fd = -1;
    sockaddr_in server;
    uint64_t guid;
    std::vector<uint8_t> key;
    std::function<std::string()> rebind;
    uint8_t nonce[kNonce] = {};
    bool challenged = false;
    int verdicts = 0;
    int accepted = 0;
    int wrong = 0;
    int answersLeft = 1 << 30; // answers it sends at most
    int verdictsPerTurn = 1;   // with rebind: a turn ends after this many, each answered again
    int turnVerdicts = 0;
    uint32_t ticket = 0;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();

    HandshakeSocket(const std::string& from, uint16_t port, uint64_t id, const std::string& password = "")
        : server(To("127.0.0.1", port)), guid(id), key(KeyOf(password))
    {
        fd = BoundSocket(from);
    }
    ~HandshakeSocket()
    {
        if (fd >= 0)
            close(fd);
    }
    void Move(const std::string& to)
    {
        if (fd >= 0)
            close(fd);
        fd = BoundSocket(to);
        challenged = false;
        next = std::chrono::steady_clock::now();
    }
    void SendTo(const uint8_t* bytes, size_t length)
    {
        sendto(fd, bytes, length, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    }
    void Answer()
    {
        if (answersLeft <= 0)
            return;
        --answersLeft;
        uint8_t answer[net_test::kChallengeAnswerSize];
        net_test::WriteChallengeAnswer(answer, nonce, guid, key);
        SendTo(answer, sizeof answer);
    }
    // Services the socket; true when a verdict came (with rebind: when a turn ended).
    bool Service()
    {
        uint8_t in[128];
        ssize_t got;
        bool judged = false;
        while (fd >= 0 && (got = recv(fd, in, sizeof in, 0)) > 0)
        {
            if (std::memcmp(in, kMagic, 4) != 0)
                continue;
            if (in[4] == 4 && got == static_cast<ssize_t>(kHeader + kNonce + 8))
            {
                std::memcpy(nonce, in + kHeader, kNonce);
                challenged = true;
                Answer();
            }
            else if (in[4] == 6 && got == static_cast<ssize_t>(kVerdictSize))
            {
                ++verdicts;
                judged = true;
                const uint8_t verdict = in[kHeader + kNonce];
                accepted += verdict == kIDConnectionRequestAccepted;
                wrong += verdict == kIDInvalidPassword;
                const uint8_t* t = in + kHeader + kNonce + 1;
                ticket = uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3];
                if (rebind && ++turnVerdicts < verdictsPerTurn)
                    Answer();
            }
        }
        if (judged && rebind && turnVerdicts >= verdictsPerTurn)
        {
            turnVerdicts = 0;
            Move(rebind());
            return true;
        }
        if (std::chrono::steady_clock::now() < next)
            return judged && !rebind;
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        if (challenged)
            Answer();
        else
        {
            uint8_t hello[kHeader + kNonce + 8] = {'V', 'P', 'K', 'P', 3};
            SendTo(hello, sizeof hello);
        }
        return judged && !rebind;
    }
};

// An address and port that proves itself, then connects with its ticket from an ENet host that is
// never serviced again: a link under way that never finishes.
struct LinkHolder
{
    ENetHost* host = nullptr;
    HandshakeSocket handshake;
    bool connected = false;
    LinkHolder(const std::string& from, uint16_t port, uint64_t id) : handshake(from, port, id)
    {
        ENetAddress at;
        enet_address_set_host_ip(&at, from.c_str());
        at.port = 0;
        host = enet_host_create(&at, 1, 2, 0, 0);
        // The handshake goes on the ENet host's own socket, so the ticket is for its port.
        if (handshake.fd >= 0)
            close(handshake.fd);
        handshake.fd = host ? host->socket : -1;
    }
    ~LinkHolder()
    {
        handshake.fd = -1;
        if (host)
            enet_host_destroy(host);
    }
    // True once its connect has left.
    bool Service()
    {
        if (connected || !host)
            return connected;
        handshake.Service();
        if (handshake.accepted == 0)
            return false;
        ENetAddress to;
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = ntohs(handshake.server.sin_port);
        if (enet_host_connect(host, &to, 2, handshake.ticket))
            enet_host_flush(host);
        connected = true;
        return true;
    }
};

using net_test::Has;

struct Honest : net_test::HeardPeer
{
    bool Settled() const
    {
        return Has(seen, kIDConnectionRequestAccepted) || Has(seen, kIDConnectionAttemptFailed) ||
               Has(seen, kIDNoFreeIncomingConnections) || Has(seen, kIDInvalidPassword);
    }
};
} // namespace

namespace
{
// The address of a stranger: 127.<1 + i / 65 536>.<i / 256>.<i>, never the honest ones' 127.0.0.x.
std::string Stranger(int i)
{
    return "127." + std::to_string(1 + (i >> 16)) + "." + std::to_string((i >> 8) & 255) + "." +
           std::to_string(i & 255);
}

bool AllSettled(const std::vector<Honest>& players)
{
    for (const Honest& p : players)
        if (!p.Settled())
            return false;
    return true;
}
} // namespace

// Answers the server keeps nothing for: one address answering from 100 sockets, and a crowd of
// 40 000 addresses answering once each while 8 players join (a table of seats held for answers gave up
// a player's half-finished handshake to the crowd). Every player gets in, the crowd holds no link,
// and a player's slot is never held by an answer.
TEST(PeerStrangers, UnusedAnswersNeverHoldAPlayersSlot)
{
    struct Case
    {
        int addresses; // 0: one address, every socket its own port
        int sockets;
    };
    const Case cases[] = {{0, 100}, {40000, 400}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.addresses) + " addresses");
        const int kSlots = 8;
        Peer server;
        ASSERT_TRUE(server.Startup(kSlots + 2, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(kSlots);
        std::vector<std::string> lines;
        server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
        int used = 0, answered = 0;
        std::vector<std::unique_ptr<HandshakeSocket>> holders;
        for (int i = 0; i < c.sockets; ++i)
        {
            holders.emplace_back(new HandshakeSocket(c.addresses ? Stranger(used++) : Loopback(10),
                                                     server.GetBoundPort(), 1000 + i));
            ASSERT_GE(holders.back()->fd, 0);
            if (c.addresses)
                holders.back()->rebind = [&] { return Stranger(used++ % c.addresses); };
        }
        std::vector<Honest> players(kSlots);
        auto pump = [&]
        {
            while (server.Receive())
            {
            }
            for (auto& h : holders)
                answered += h->Service() ? 1 : 0;
            for (Honest& p : players)
                if (p.peer->IsActive())
                    p.Drain();
        };
        // The crowd answers, and is still answering while the players join.
        const int before = c.addresses ? c.addresses / 4 : c.sockets;
        ASSERT_TRUE(PumpUntil(
            pump, [&] { return answered >= before; }, 120000))
            << answered;
        for (int i = 0; i < kSlots; ++i)
        {
            ASSERT_TRUE(players[i].peer->Startup(1, 0, Loopback(200 + i)));
            ASSERT_TRUE(players[i].peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
        }
        PumpUntil(
            pump, [&] { return AllSettled(players) && (!c.addresses || used >= c.addresses); }, 180000);
        for (int i = 0; i < kSlots; ++i)
            EXPECT_TRUE(Has(players[i].seen, kIDConnectionRequestAccepted)) << "player " << i;
        EXPECT_EQ(server.GetConnectionCount(), kSlots);
        EXPECT_EQ(server.GetLinksUnderWay(), 0);
        if (c.addresses)
        {
            EXPECT_GE(used, c.addresses);
        }
        int accepted = 0;
        for (auto& h : holders)
            accepted += h->accepted;
        EXPECT_GT(accepted, 0);
    }
}

// Links under way that never finish: one from each of 40 000 addresses (past the table's 4 064), at
// most 8 new ones a pump (a crowd from nearby, each link past its grace after 100 ms), and
// 2 000 from one address (past its share of 1 016). A newcomer joins while they come, a full
// address's connect is turned away with a line naming it, and the table never holds more than
// its size.
TEST(PeerStrangers, LinksUnderWayNeverLockANewcomerOut)
{
    struct Case
    {
        int addresses;
        int perAddress;
        int perPump;
    };
    const Case cases[] = {{40000, 1, 8}, {1, 2000, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.addresses) + " addresses");
        Peer server;
        ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(8);
        std::vector<std::string> lines;
        server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
        const int total = c.addresses * c.perAddress;
        int made = 0, sent = 0, most = 0;
        std::deque<std::unique_ptr<LinkHolder>> holders;
        // A few dozen strangers at a time, each gone once its connect has left.
        auto pump = [&]
        {
            while (server.Receive())
            {
            }
            for (int n = 0; n < c.perPump && made < total && holders.size() < 64; ++n)
            {
                holders.emplace_back(
                    new LinkHolder(Stranger(made % c.addresses), server.GetBoundPort(), 1 + made));
                ++made;
            }
            for (auto it = holders.begin(); it != holders.end();)
                if ((*it)->Service())
                {
                    ++sent;
                    it = holders.erase(it);
                }
                else
                    ++it;
            most = std::max(most, server.GetLinksUnderWay());
        };
        ASSERT_TRUE(PumpUntil(
            pump, [&] { return sent >= std::min(total / 2, 4000); }, 120000))
            << sent;
        Honest newcomer;
        ASSERT_TRUE(newcomer.peer->Startup(1, 0, Loopback(201)));
        ASSERT_TRUE(newcomer.peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
        PumpUntil(
            [&]
            {
                pump();
                newcomer.Drain();
            },
            [&] { return newcomer.Settled() && sent >= total; }, 180000);
        EXPECT_TRUE(Has(newcomer.seen, kIDConnectionRequestAccepted));
        EXPECT_FALSE(Has(newcomer.seen, kIDConnectionLost));
        EXPECT_GE(sent, total);
        EXPECT_EQ(server.GetConnectionCount(), 1);
        EXPECT_LE(most, server.GetLinkLimit());
        EXPECT_GT(most, c.perAddress > 1 ? server.GetLinksPerAddress() - 1 : 100);
        if (c.perAddress > server.GetLinksPerAddress())
        {
            bool named = false;
            for (const std::string& line : lines)
                named |= line.compare(0, 27, "Turned away a connect from ") == 0 &&
                         line.find("its address holds " + std::to_string(server.GetLinksPerAddress()) +
                                   " links under way") != std::string::npos;
            EXPECT_TRUE(named);
        }
    }
}

// An address blocked after 5 wrong passwords stays blocked while 11 000 other addresses make 5
// wrong answers each (the table this replaced forgot the oldest block for each newcomer past 1 024):
// the crowd's guesses beyond the table are counted per network and refused with them, and a right
// password from an address of another network still gets in. The peers' clock stands still from
// before the block, so however long the crowd takes, the block is judged within its 30 s; it lifts
// when they have passed.
TEST(PeerStrangers, ACrowdCannotLiftAWrongPasswordBlock)
{
    Peer server;
    ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(8);
    server.SetIncomingPassword("secret");
    std::vector<std::string> lines;
    server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    auto pumpOne = [&](HandshakeSocket& h)
    {
        return PumpUntil(
            [&]
            {
                while (server.Receive())
                {
                }
                h.Service();
            },
            [&] { return h.verdicts > 0; }, 60000);
    };
    // Held from before the block starts, so the block's 30 s are counted from a known time.
    HeldPeerClock clock;
    HandshakeSocket guesser(Loopback(30), server.GetBoundPort(), 1, "guess-word");
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            while (server.Receive())
            {
            }
            guesser.Service();
        },
        [&] { return guesser.wrong >= kPasswordFailuresAllowed; }, 60000));

    const int kCrowd = 11000;
    int used = 0, done = 0;
    std::vector<std::unique_ptr<HandshakeSocket>> crowd;
    for (int i = 0; i < 400; ++i)
    {
        crowd.emplace_back(
            new HandshakeSocket(Stranger(used++), server.GetBoundPort(), 100 + i, "guess-word"));
        crowd.back()->verdictsPerTurn = kPasswordFailuresAllowed;
        crowd.back()->rebind = [&] { return Stranger(used++); };
    }
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            while (server.Receive())
            {
            }
            for (auto& h : crowd)
                done += h->Service() ? 1 : 0;
        },
        [&] { return done >= kCrowd; }, 120000))
        << done;
    EXPECT_LE(server.GetPasswordRecordCount(), 16384u + 32768u);

    HandshakeSocket right(Loopback(30), server.GetBoundPort(), 2, "secret");
    ASSERT_TRUE(pumpOne(right));
    HandshakeSocket newcomer(Loopback(40), server.GetBoundPort(), 3, "secret");
    ASSERT_TRUE(pumpOne(newcomer));
    HandshakeSocket ofTheCrowd(Stranger(kCrowd - 1), server.GetBoundPort(), 4, "secret");
    ASSERT_TRUE(pumpOne(ofTheCrowd));
    EXPECT_EQ(right.wrong, 1) << "the block was lifted";
    EXPECT_EQ(newcomer.accepted, 1);
    EXPECT_EQ(ofTheCrowd.wrong, 1);
    EXPECT_GE(server.GetPasswordRecordCount(), static_cast<size_t>(kCrowd)); // each counted alone

    clock.Advance(kPasswordBlockMs - 1);
    HandshakeSocket stillBlocked(Loopback(30), server.GetBoundPort(), 5, "secret");
    ASSERT_TRUE(pumpOne(stillBlocked));
    EXPECT_EQ(stillBlocked.wrong, 1);
    clock.Advance(1);
    HandshakeSocket afterTheBlock(Loopback(30), server.GetBoundPort(), 6, "secret");
    ASSERT_TRUE(pumpOne(afterTheBlock));
    EXPECT_EQ(afterTheBlock.accepted, 1);
}

// 20 000 addresses, each in a /24 of its own, make one wrong answer each within the minute: the
// records kept for addresses and networks hold them all, so a right password from a fresh address of
// a fresh /24 gets in, and an address blocked before the crowd stays blocked its 30 s (the tables
// this replaced were full at about 2 050 such addresses and then refused every newcomer). The peers'
// clock stands still, so the verdicts do not depend on how long the crowd takes.
TEST(PeerStrangers, TwentyThousandGuessingNetworksLeaveANewcomerIn)
{
    Peer server;
    ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(8);
    server.SetIncomingPassword("secret");
    auto serve = [&]
    {
        while (server.Receive())
        {
        }
    };
    auto pumpOne = [&](HandshakeSocket& h)
    {
        return PumpUntil(
            [&]
            {
                serve();
                h.Service();
            },
            [&] { return h.verdicts > 0; }, 60000);
    };
    // Held from before the block starts, so the block's 30 s are counted from a known time.
    HeldPeerClock clock;
    HandshakeSocket guesser(Loopback(30), server.GetBoundPort(), 1, "guess-word");
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            serve();
            guesser.Service();
        },
        [&] { return guesser.wrong >= kPasswordFailuresAllowed; }, 60000));

    // 127.1.0.1, 127.1.1.1, ...: one address in each /24.
    auto ownNetwork = [](int i)
    { return "127." + std::to_string(1 + (i >> 8)) + "." + std::to_string(i & 255) + ".1"; };
    const int kCrowd = 20000;
    int used = 0, done = 0;
    std::vector<std::unique_ptr<HandshakeSocket>> crowd;
    for (int i = 0; i < 400; ++i)
    {
        crowd.emplace_back(
            new HandshakeSocket(ownNetwork(used++), server.GetBoundPort(), 100 + i, "guess-word"));
        crowd.back()->rebind = [&] { return ownNetwork(used++); };
    }
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            serve();
            for (auto& h : crowd)
                done += h->Service() ? 1 : 0;
        },
        [&] { return done >= kCrowd; }, 120000))
        << done;
    crowd.clear();
    EXPECT_GE(server.GetPasswordRecordCount(), static_cast<size_t>(kCrowd));

    HandshakeSocket newcomer("127.250.7.9", server.GetBoundPort(), 2, "secret");
    ASSERT_TRUE(pumpOne(newcomer));
    EXPECT_EQ(newcomer.accepted, 1);
    clock.Advance(kPasswordBlockMs - 1);
    HandshakeSocket stillBlocked(Loopback(30), server.GetBoundPort(), 3, "secret");
    ASSERT_TRUE(pumpOne(stillBlocked));
    EXPECT_EQ(stillBlocked.wrong, 1) << "the block was lifted";
    clock.Advance(1);
    HandshakeSocket afterTheBlock(Loopback(30), server.GetBoundPort(), 4, "secret");
    ASSERT_TRUE(pumpOne(afterTheBlock));
    EXPECT_EQ(afterTheBlock.accepted, 1);
}

// Only a connect carrying the live ticket of its own address and port opens a link: one answered in
// the last millisecond of a step still opens one until its step is kTicketValidMs old, not after (nor
// when its step's byte comes round again, 256 steps on); one taken at another port or address, or
// altered, never does. The peers' clock is held, so each case is at
// its millisecond; a link opened next, from another address, shows the case's connect was judged.
TEST(PeerStrangers, OnlyItsOwnLiveTicketOpensALink)
{
    enum From
    {
        kItsSocket,
        kAnotherPort,
        kAnotherAddress,
    };
    struct Case
    {
        const char* name;
        From answeredFrom;
        uint64_t laterMs; // from the answer to the connect
        uint32_t altered; // xor-ed into the ticket
        bool opens;
    };
    const Case cases[] = {
        {"at once", kItsSocket, 0, 0, true},
        {"1 ms later, in the next step", kItsSocket, 1, 0, true},
        {"at its last ms", kItsSocket, kTicketValidMs - kTicketSlotMs, 0, true},
        {"1 ms after that", kItsSocket, kTicketValidMs - kTicketSlotMs + 1, 0, false},
        // The step's byte comes round again: the digest is of the step, not of its byte.
        {"256 steps later", kItsSocket, 256 * kTicketSlotMs, 0, false},
        {"answered from another port", kAnotherPort, 0, 0, false},
        {"answered from another address", kAnotherAddress, 0, 0, false},
        {"altered", kItsSocket, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeldPeerClock clock;
        clock.Set((PeerTimeMs() / kTicketSlotMs + 1) * kTicketSlotMs - 1);
        Peer server;
        ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(8);
        auto serve = [&]
        {
            while (server.Receive())
            {
            }
        };
        LinkHolder probe(Loopback(50), server.GetBoundPort(), 1);
        ASSERT_NE(probe.host, nullptr);
        HandshakeSocket elsewhere(c.answeredFrom == kAnotherAddress ? Loopback(51) : Loopback(50),
                                  server.GetBoundPort(), 2);
        HandshakeSocket& prover = c.answeredFrom == kItsSocket ? probe.handshake : elsewhere;
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                serve();
                prover.Service();
            },
            [&] { return prover.accepted > 0; }, 20000));
        clock.Advance(c.laterMs);
        ENetAddress to;
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = server.GetBoundPort();
        ASSERT_NE(enet_host_connect(probe.host, &to, 2, prover.ticket ^ c.altered), nullptr);
        enet_host_flush(probe.host);

        // A control from another address, after the probe's connect: once its link is verified, the
        // server has judged the probe's connect and sent its verification, if any.
        LinkHolder control(Loopback(52), server.GetBoundPort(), 3);
        ASSERT_NE(control.host, nullptr);
        bool controlOpen = false, probeOpen = false;
        auto events = [](ENetHost* host, bool& open)
        {
            ENetEvent e;
            while (enet_host_service(host, &e, 0) > 0)
                open |= e.type == ENET_EVENT_TYPE_CONNECT;
        };
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                serve();
                if (control.Service())
                    events(control.host, controlOpen);
            },
            [&] { return controlOpen; }, 20000));
        events(probe.host, probeOpen);
        EXPECT_EQ(probeOpen, c.opens);
        EXPECT_EQ(server.GetLinksUnderWay(), c.opens ? 2 : 1);
    }
}

// A full server's refusal names the address, in the log.
TEST(PeerStrangers, AFullServersRefusalIsLoggedWithTheAddress)
{
    Peer server;
    ASSERT_TRUE(server.Startup(3, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(0);
    std::vector<std::string> lines;
    server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    Honest client;
    ASSERT_TRUE(client.peer->Startup(1, 0, "127.0.0.4"));
    ASSERT_TRUE(client.peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
    PumpUntil(
        [&]
        {
            while (server.Receive())
            {
            }
            client.Drain();
        },
        [&] { return client.Settled(); }, 10000);
    EXPECT_TRUE(Has(client.seen, kIDNoFreeIncomingConnections));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].find("Refused the connection from 127.0.0.4:"), 0u) << lines[0];
    EXPECT_NE(lines[0].find(": all 0 player slots are taken"), std::string::npos) << lines[0];
}

namespace
{
using net_test::Relay;

// The connect id of an ENet connect datagram; 0 for any other.
uint32_t ConnectIDOf(const uint8_t* bytes, size_t length)
{
    if (length < 2)
        return 0;
    const uint16_t peerID = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    if ((peerID & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID ||
        std::memcmp(bytes, kMagic, 4) == 0)
        return 0;
    const size_t header = (peerID & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0
                              ? sizeof(ENetProtocolHeader)
                              : offsetof(ENetProtocolHeader, sentTime);
    if (length < header + sizeof(ENetProtocolConnect) ||
        (bytes[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return 0;
    uint32_t id = 0;
    std::memcpy(&id, bytes + header + offsetof(ENetProtocolConnect, connectID), sizeof id);
    return id == 0 ? 1 : id;
}

// Clients joining a server through their relays; true when each was accepted.
std::vector<bool> JoinThrough(const std::vector<std::unique_ptr<Relay>>& relays, Peer& server, int timeoutMs)
{
    std::vector<Honest> clients(relays.size());
    for (size_t i = 0; i < relays.size(); ++i)
    {
        EXPECT_TRUE(clients[i].peer->Startup(1, 0, "127.0.0.1"));
        EXPECT_TRUE(clients[i].peer->Connect("127.0.0.1", relays[i]->Port(), ""));
    }
    PumpUntil(
        [&]
        {
            while (server.Receive())
            {
            }
            for (Honest& c : clients)
                c.Drain();
        },
        [&]
        {
            for (const Honest& c : clients)
                if (!c.Settled())
                    return false;
            return true;
        },
        timeoutMs);
    std::vector<bool> accepted;
    for (const Honest& c : clients)
        accepted.push_back(Has(c.seen, kIDConnectionRequestAccepted));
    return accepted;
}
} // namespace

// A 3.2 s round trip: the datagram phase takes longer than a silent server's 6 s, and the ENet link's
// own handshake ends past a link under way's 5 s. The attempt scales with the round trip it measured, and
// the link under way stays while its handshake goes on.
TEST(PeerStrangers, JoinsThroughALongRoundTrip)
{
    Peer server;
    ASSERT_TRUE(server.Startup(6, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(4);
    std::vector<std::unique_ptr<Relay>> relays;
    for (int i = 0; i < 4; ++i)
        relays.emplace_back(new Relay(server.GetBoundPort(), 1600, nullptr));
    const std::vector<bool> accepted = JoinThrough(relays, server, 60000);
    for (size_t i = 0; i < accepted.size(); ++i)
        EXPECT_TRUE(accepted[i]) << "client " << i;
    EXPECT_EQ(server.GetConnectionCount(), 4);
}

namespace
{
// A relay whose delay is counted on the peers' clock, so a test that holds the clock sets the round
// trip in its own milliseconds, however fast the machine runs. A filter may drop the server's
// datagrams; Settle() waits until what is due by the peers' clock has gone. Pumped, it carries its
// datagrams only at the test's Pump(), never late by the held clock.
class HeldRelay : public net_test::Relay
{
public:
    HeldRelay(uint16_t serverPort, uint64_t delayMs, const std::string& front = "127.0.0.252",
              const std::string& back = "127.0.0.251", Filter dropFromServer = nullptr, bool pumped = false)
        : Relay(
              serverPort, int(delayMs), nullptr, front, back, [] { return PeerTimeMs(); },
              std::move(dropFromServer), nullptr, pumped)
    {
    }
};

// Strangers from 4 000 addresses, one per /24, each opening one link that never finishes: its
// hello, answer and connect with its ticket all within one millisecond of the peers' clock (a round
// trip of 0 from nearby), from a new port each time. `serve` services the server in between.
struct NearCrowd
{
    sockaddr_in server;
    int next = 0;
    long connects = 0;
    explicit NearCrowd(uint16_t port) : server(To("127.0.0.1", port)) {}
    // Waits at most 2 s for a datagram of `size` bytes of the kind at byte 4; false without one.
    static bool Take(int fd, uint8_t kind, ssize_t size, uint8_t* in)
    {
        for (int waited = 0; waited < 2000; ++waited)
        {
            const ssize_t got = recv(fd, in, 64, 0);
            if (got == size && std::memcmp(in, kMagic, 4) == 0 && in[4] == kind)
                return true;
            if (got < 0)
            {
                pollfd p = {fd, POLLIN, 0};
                poll(&p, 1, 1);
            }
        }
        return false;
    }
    void Open(int count, const std::function<void()>& serve)
    {
        std::vector<int> fds;
        for (int i = 0; i < count; ++i)
        {
            const int fd = BoundSocket(net_test::NetworkAddress(next++ % 4000));
            if (fd < 0)
                continue;
            const uint8_t hello[kHeader + kNonce + 8] = {'V', 'P', 'K', 'P', 3};
            sendto(fd, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
            fds.push_back(fd);
        }
        serve();
        uint8_t in[64];
        for (int fd : fds)
            if (Take(fd, 4, kHeader + kNonce + 8, in))
            {
                uint8_t answer[net_test::kChallengeAnswerSize];
                net_test::WriteChallengeAnswer(answer, in + kHeader, 1000 + static_cast<uint64_t>(next), {});
                sendto(fd, answer, sizeof answer, 0, reinterpret_cast<const sockaddr*>(&server),
                       sizeof server);
            }
        serve();
        for (int fd : fds)
            if (Take(fd, 6, kVerdictSize, in) && in[kHeader + kNonce] == kIDConnectionRequestAccepted)
            {
                const uint8_t* t = in + kHeader + kNonce + 1;
                net_test::SendConnect(
                    fd, server, uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3],
                    static_cast<uint32_t>(next) * 2654435761u + 1);
                ++connects;
            }
        serve();
        for (int fd : fds)
            close(fd);
    }
};
} // namespace

using net_test::SlowCrowd;

// A crowd that waits 1.5 s between its tickets and its connects (or is that far away) holds every
// link under way for 3 s each. A newcomer is then turned away for now, and hears why: its attempt
// ends "not accepting new connections" (18), which its game prints, where it ended as a connection
// attempt that failed (15) as if nobody were there. What is in use stays meanwhile: every link
// within its grace, and the player that joined before the crowd. Once the crowd's graces have passed,
// the next newcomer joins. The peers' clock is held, so the graces last however long the machine takes.
TEST(PeerStrangers, ANewcomerPastTheLinksUnderWayHearsWhyItIsTurnedAway)
{
    HeldPeerClock clock;
    Peer server;
    ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(8);
    std::vector<std::string> lines;
    server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    // The incumbent is serviced whenever the server is, as a player's game does every frame: its
    // link's timers are ENet's, on the wall clock, and a crowd's step takes long on a slow machine.
    Honest incumbent;
    const auto serve = [&]
    {
        while (server.Receive())
        {
        }
        if (incumbent.peer->IsActive())
            incumbent.Drain();
    };
    ASSERT_TRUE(incumbent.peer->Startup(1, 0, Loopback(200), false));
    ASSERT_TRUE(incumbent.peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
    ASSERT_TRUE(PumpUntil(
        serve, [&] { return incumbent.Settled(); }, 20000));
    ASSERT_TRUE(Has(incumbent.seen, kIDConnectionRequestAccepted));

    SlowCrowd crowd(server.GetBoundPort());
    // Each batch's datagrams are all read, however slowly the machine reads them.
    const auto serveBatch = [&]
    {
        do
            serve();
        while (server.WaitForTraffic(20));
    };
    crowd.Prove(server.GetLinkLimit(), serveBatch);
    ASSERT_EQ(static_cast<int>(crowd.proven.size()), server.GetLinkLimit());
    clock.Advance(kLinkGraceMaxMs / 2);
    crowd.Connect(serveBatch);
    ASSERT_TRUE(PumpUntil(
        serve, [&] { return server.GetLinksUnderWay() == server.GetLinkLimit(); }, 20000));
    for (const SlowCrowd::Proven& p : {crowd.proven.front(), crowd.proven.back()})
    {
        SystemAddress a;
        ASSERT_TRUE(SystemAddress::FromText(p.address, p.port, a));
        EXPECT_EQ(server.GetLinkGraceMs(a), kLinkGraceMaxMs);
    }

    // An attempt of 4 s without a word, started again twice, each connect turned away. Each start
    // ends on ENet's timer (the wall clock, not the held one): it is long beside a busy machine's
    // pauses, so the turned-away reply is read within it.
    Honest newcomer;
    ASSERT_TRUE(newcomer.peer->Startup(1, 0, Loopback(201), false));
    ASSERT_TRUE(newcomer.peer->Connect("127.0.0.1", server.GetBoundPort(), "", 4, 1000));
    PumpUntil(
        [&]
        {
            serve();
            newcomer.Drain();
        },
        [&] { return newcomer.Settled(); }, 60000);
    EXPECT_TRUE(Has(newcomer.seen, kIDNoFreeIncomingConnections));
    EXPECT_FALSE(Has(newcomer.seen, kIDConnectionAttemptFailed));
    EXPECT_FALSE(Has(newcomer.seen, kIDConnectionRequestAccepted));
    EXPECT_EQ(server.GetLinksUnderWay(), server.GetLinkLimit());
    EXPECT_EQ(server.GetConnectionCount(), 1);
    EXPECT_FALSE(Has(incumbent.seen, kIDConnectionLost));
    bool named = false;
    for (const std::string& line : lines)
        named |= line.find("Turned away a connect from 127.0.0.201:") == 0 &&
                 line.find("links under way are within their own round trips") != std::string::npos;
    EXPECT_TRUE(named);

    clock.Advance(kLinkGraceMaxMs);
    Honest later;
    ASSERT_TRUE(later.peer->Startup(1, 0, Loopback(202), false));
    ASSERT_TRUE(later.peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
    PumpUntil(
        [&]
        {
            serve();
            later.Drain();
        },
        [&] { return later.Settled(); }, 60000);
    EXPECT_TRUE(Has(later.seen, kIDConnectionRequestAccepted));
    EXPECT_EQ(server.GetConnectionCount(), 2);
    EXPECT_FALSE(Has(incumbent.seen, kIDConnectionLost));
}

// A far player, 300 ms or 1 s away, joins while a crowd from nearby keeps every link under way
// taken, opening new ones faster than the table turns over in the player's round trip (20 and 8 a
// millisecond: the table's 4 064 links turn over in 203 and 508 ms). Each link's grace is its own
// round trip: the crowd's links give way to newcomers after theirs, the player's outlasts the
// thousands of crowd links admitted after it until it has named itself. The peers' clock is held and
// moved a millisecond a step; the relay's delay is counted on it and the relay is pumped at every
// step beside the server and the player, so it is never late by the held clock; the attempt gives
// ENet's wall-clock timer 2 minutes, so a busy machine's slow steps never end the link. The verdict is
// the same on any machine.
// ENet walks every peer its host counts at each service, in use or not: a server's host counts the
// peers its players and links under way use, not all its limit, and walks those of its players (its
// low peers) at every service, the links under way above them less often. Idle it counts a few; it
// takes players, and a crowd of strangers to every link under way, counting more as they come; its
// last player joins past the crowd (the next one is told it is full) and moves down to a low peer, so
// the peers walked at every service are still the players' alone; every player's link still carries
// its messages; once the strangers' links are let go it counts about its players again, with all of
// them still in, and a few once they leave. On the held clock, so that no link's timer passes while a
// slow machine serves the crowd.
TEST(PeerStrangers, AServerCountsThePeersItsLinksUse)
{
    const int kPlayers = 40;
    net_test::HeldLinkClock clock(1);
    Peer server;
    ASSERT_TRUE(server.Startup(kPlayers, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(kPlayers);
    const int limit = server.GetPeerLimit();
    EXPECT_EQ(limit, kPlayers + kGoodbyeSlots + server.GetLinkLimit());
    EXPECT_EQ(server.GetPeerCount(), kPeersCountedAtLeast);

    std::vector<Honest> players(kPlayers + 1);
    const auto serve = [&]
    {
        while (server.Receive())
        {
        }
        for (Honest& p : players)
            if (p.peer->IsActive())
                p.Drain();
    };
    const auto join = [&](int i)
    {
        return players[i].peer->Startup(1, 0, Loopback(10 + i), false) &&
               players[i].peer->Connect("127.0.0.1", server.GetBoundPort(), "") &&
               PumpUntil(serve, [&] { return players[i].Settled(); });
    };
    for (int i = 0; i < kPlayers - 1; ++i)
        ASSERT_TRUE(join(i));
    EXPECT_EQ(server.GetConnectionCount(), kPlayers - 1);
    EXPECT_GE(server.GetPeerCount(), kPlayers - 1);
    EXPECT_LE(server.GetPeerCount(), 2 * (kPlayers + kGoodbyeSlots));
    EXPECT_EQ(server.GetPeersWalkedEachService(), kPlayers - 1);

    // Each batch's datagrams are all read, however slowly the machine reads them. The players, not
    // serviced meanwhile, send nothing; each round is a pass of the clock, so that a slow machine's
    // wait between two is never taken for a spin that moves the clock on (and times their links out).
    SlowCrowd crowd(server.GetBoundPort());
    const auto serveBatch = [&] { net_test::ServeHeldBatch(server); };
    crowd.Prove(server.GetLinkLimit(), serveBatch);
    ASSERT_EQ(static_cast<int>(crowd.proven.size()), server.GetLinkLimit());
    crowd.Connect(serveBatch);
    ASSERT_TRUE(PumpUntil(serve, [&] { return server.GetLinksUnderWay() == server.GetLinkLimit(); }));
    EXPECT_EQ(server.GetPeersInUse(), kPlayers - 1 + server.GetLinkLimit());
    EXPECT_GE(server.GetPeerCount(), server.GetPeersInUse());
    EXPECT_LE(server.GetPeerCount(), limit);
    EXPECT_EQ(server.GetPeersWalkedEachService(), kPlayers - 1);

    // Past the crowd's graces the last player joins, and the one after it is told the server is full.
    clock.Advance(2 * kLinkGraceMinMs);
    ASSERT_TRUE(join(kPlayers - 1));
    ASSERT_TRUE(join(kPlayers));
    EXPECT_TRUE(Has(players[kPlayers].seen, kIDNoFreeIncomingConnections));
    players[kPlayers].peer->Shutdown(0);
    EXPECT_EQ(server.GetConnectionCount(), kPlayers);
    EXPECT_EQ(server.GetPeersWalkedEachService(), kPlayers);

    // Every player's link carries a message each way.
    int heard = 0;
    const uint8_t word[] = {200, 1};
    EXPECT_TRUE(server.Send(word, sizeof word, kReliableOrdered, SystemAddress(), true));
    SystemAddress to;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), to));
    for (int i = 0; i < kPlayers; ++i)
    {
        EXPECT_TRUE(Has(players[i].seen, kIDConnectionRequestAccepted));
        EXPECT_TRUE(players[i].peer->Send(word, sizeof word, kReliableOrdered, to, false));
    }
    const auto heardAll = [&]
    {
        for (int i = 0; i < kPlayers; ++i)
            if (!Has(players[i].seen, 200))
                return false;
        return heard == kPlayers;
    };
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            while (std::unique_ptr<PeerPacket> p = server.Receive())
                heard += !p->local && p->data == std::vector<uint8_t>(word, word + sizeof word);
            for (int i = 0; i < kPlayers; ++i)
                players[i].Drain();
        },
        heardAll));
    for (int i = 0; i < kPlayers; ++i)
        EXPECT_FALSE(Has(players[i].seen, kIDConnectionLost));

    // The strangers' links are held no longer than kLinkHeldMs; the players stay. The host counts the
    // peers up to the highest in use: the players', the last one's too, which moved below the crowd's.
    clock.Advance(kLinkHeldMs);
    ASSERT_TRUE(PumpUntil(serve, [&] { return server.GetLinksUnderWay() == 0; }));
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetPeerCount() <= 2 * kPlayers; }));
    EXPECT_EQ(server.GetConnectionCount(), kPlayers);
    for (int i = 0; i < kPlayers; ++i)
        players[i].peer->Shutdown(0);
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetPeersInUse() == 0; }));
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetPeerCount() == kPeersCountedAtLeast; }));
}

// A server dials out (to a master server) while links under way hold every peer its host counts
// above its low peers: the dial's link takes a low peer, walked at every service, and gets in. On
// the held clock, so that the crowd's links are all still under way when the dial's link opens.
TEST(PeerStrangers, AServerDialsOutPastThePeersItCounts)
{
    net_test::HeldLinkClock clock(1);
    Peer server;
    ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(4);
    Peer master;
    ASSERT_TRUE(master.Startup(4, 0, "127.0.0.2"));
    master.SetMaximumIncomingConnections(4);
    std::vector<PeerPacket> heard;
    const auto serve = [&]
    {
        net_test::Keep(server, heard);
        while (master.Receive())
        {
        }
    };
    const auto serveBatch = [&]
    {
        do
        {
            net_test::HeldLinkClock::Pass(1);
            serve();
        } while (server.WaitForTraffic(20));
    };
    SlowCrowd crowd(server.GetBoundPort());
    crowd.Prove(kPeersCountedAtLeast, serveBatch);
    ASSERT_EQ(static_cast<int>(crowd.proven.size()), kPeersCountedAtLeast);
    crowd.Connect(serveBatch);
    ASSERT_TRUE(PumpUntil(serve, [&] { return server.GetPeersInUse() == kPeersCountedAtLeast; }));
    ASSERT_EQ(server.GetPeersWalkedEachService(), 0);

    ASSERT_TRUE(server.Connect("127.0.0.2", master.GetBoundPort(), ""));
    ASSERT_TRUE(PumpUntil(serve, [&] { return heard.size() > 0; }));
    EXPECT_TRUE(Has(heard, kIDConnectionRequestAccepted));
    EXPECT_EQ(server.GetConnectionCount(), 1);
    EXPECT_EQ(server.GetPeersInUse(), kPeersCountedAtLeast + 1);
    EXPECT_EQ(server.GetPeersWalkedEachService(), 1);
}

// A player joins while a crowd's links under way hold the peers above a server's low peers: its link
// opens among the crowd's and, once accepted, moves down to the first low peer, so the server still
// walks one peer at every service. The verdict that tells the client its new index is held on the
// way, and what the client sends meanwhile to its first index (its resends and pings) still reaches
// its link, which stays; then it speaks to the new one. Once the crowd's links go, the server counts a
// few peers again while the player stays. Through a relay on the held clock.
TEST(PeerStrangers, APlayerJoiningDuringACrowdMovesToALowPeer)
{
    net_test::HeldLinkClock clock(1);
    Peer server;
    ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(4);
    const int kStrangers = 64;
    SlowCrowd crowd(server.GetBoundPort());
    ASSERT_NO_FATAL_FAILURE(crowd.HoldUnderWay(server, kStrangers));
    ASSERT_EQ(server.GetPeersWalkedEachService(), 0);

    // The index each of the client's datagrams is for, and whether the server had accepted it then;
    // what the server sends once it has is held 1.5 s on the way.
    std::vector<std::pair<uint16_t, bool>> sent;
    Relay relay(
        server.GetBoundPort(), 0,
        [&](const uint8_t* bytes, size_t length)
        {
            if (length >= 2 && std::memcmp(bytes, "VPKP", 4) != 0)
                sent.emplace_back(static_cast<uint16_t>((bytes[0] << 8 | bytes[1]) & 0xFFF),
                                  server.GetConnectionCount() == 1);
            return false;
        },
        "127.0.0.1", "127.0.0.1", nullptr, nullptr,
        [&](const uint8_t*, size_t) -> uint64_t { return server.GetConnectionCount() == 1 ? 1500 : 0; });
    Honest player;
    ASSERT_NO_FATAL_FAILURE(player.Dial(relay.Port()));
    std::vector<PeerPacket> heard;
    const auto serve = [&]
    {
        net_test::Keep(server, heard);
        player.Drain();
    };
    ASSERT_TRUE(PumpUntil(serve, [&] { return player.Settled(); }));
    ASSERT_TRUE(Has(player.seen, kIDConnectionRequestAccepted));
    EXPECT_EQ(server.GetConnectionCount(), 1);
    EXPECT_EQ(server.GetLinksUnderWay(), kStrangers);
    EXPECT_EQ(server.GetPeersWalkedEachService(), 1);
    EXPECT_GT(server.GetPeerCount(), kStrangers);

    // The client's first index was above the crowd's; it sent to it after the move, and then to 0.
    ASSERT_GT(sent.size(), 1u);
    EXPECT_EQ(sent.front().first, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    const uint16_t first = sent[1].first;
    EXPECT_GE(first, 4 + kGoodbyeSlots + kStrangers);
    int toOldAfterMove = 0;
    for (const auto& s : sent)
        toOldAfterMove += s.first == first && s.second;
    EXPECT_GT(toOldAfterMove, 0);
    const uint8_t word[] = {200, 7};
    SystemAddress to;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relay.Port(), to));
    ASSERT_TRUE(player.peer->Send(word, sizeof word, kReliableOrdered, to, false));
    ASSERT_TRUE(PumpUntil(serve, [&] { return Has(heard, 200); }));
    EXPECT_EQ(sent.back().first, 0);
    const SystemAddress at = heard.back().sender;
    ASSERT_TRUE(server.Send(word, sizeof word, kReliableOrdered, at, false));
    EXPECT_TRUE(PumpUntil(serve, [&] { return Has(player.seen, 200); }));

    // The crowd's links go; the player stays, and the server counts a few peers again.
    clock.Advance(kLinkHeldMs);
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetLinksUnderWay() == 0; }));
    EXPECT_TRUE(PumpUntil(serve, [&] { return server.GetPeerCount() == kPeersCountedAtLeast; }));
    EXPECT_EQ(server.GetConnectionCount(), 1);
    EXPECT_FALSE(Has(heard, kIDConnectionLost));
    EXPECT_FALSE(Has(player.seen, kIDConnectionLost));
}

TEST(PeerStrangers, AFarPlayerJoinsAgainstACrowdFillingTheLinksUnderWay)
{
    struct Case
    {
        uint64_t roundTripMs;
        int perMs; // the crowd's new links a millisecond
    };
    for (const Case& c : {Case{300, 20}, Case{1000, 8}})
    {
        SCOPED_TRACE(c.roundTripMs);
        HeldPeerClock clock;
        Peer server;
        ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(8);
        HeldRelay relay(server.GetBoundPort(), c.roundTripMs / 2, "127.0.0.252", "127.0.0.251", nullptr,
                        true);
        Honest far;
        ASSERT_TRUE(far.peer->Startup(1, 0, "127.0.0.250"));
        // The server, the relay and the player, all at every pump.
        const auto serve = [&]
        {
            while (server.Receive())
            {
            }
            relay.Pump();
            if (far.peer->IsActive())
                far.Drain();
        };
        NearCrowd crowd(server.GetBoundPort());
        int most = 0;
        const auto step = [&]
        {
            clock.Advance(1);
            crowd.Open(c.perMs, serve);
            relay.Pump();
            far.Drain();
            most = std::max(most, server.GetLinksUnderWay());
        };
        // The crowd fills the table first.
        for (int ms = 0; ms < server.GetLinkLimit() / c.perMs + 50; ++ms)
            step();
        ASSERT_EQ(server.GetLinksUnderWay(), server.GetLinkLimit());
        // Its hello is sent once (the relay loses nothing): 4 × 30 s of the held clock, and of ENet's.
        ASSERT_TRUE(far.peer->Connect("127.0.0.252", relay.Port(), "", 4, 30000));
        for (uint64_t ms = 0; ms < 8 * c.roundTripMs && !far.Settled(); ++ms)
            step();
        EXPECT_TRUE(Has(far.seen, kIDConnectionRequestAccepted));
        EXPECT_EQ(server.GetConnectionCount(), 1);
        EXPECT_EQ(most, server.GetLinkLimit());
        // Four round trips at most: hello, answer, connect, and the name on the link.
        EXPECT_LE(relay.Round(), 4u);
        far.peer->Shutdown(0);
    }
}

// A link's grace is its client's round trip, not the time its connect waited for a busy server to
// read it: a connect from nearby that waits 400 ms in the socket (the server's frame, a backlog) is
// held for the least grace, where counting the wait would give it 800 ms, and a crowd whose connects
// wait so would keep every link within its grace. With the time held, a connect that comes 300 ms
// after its ticket has the grace of a 300 ms round trip.
TEST(PeerStrangers, AConnectsWaitInTheSocketIsNotItsRoundTrip)
{
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held);
        std::unique_ptr<HeldPeerClock> clock(held ? new HeldPeerClock : nullptr);
        Peer server;
        ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(8);
        const auto serve = [&]
        {
            while (server.Receive())
            {
            }
        };
        LinkHolder link(net_test::NetworkAddress(5), server.GetBoundPort(), 1);
        ASSERT_NE(link.host, nullptr);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                serve();
                link.handshake.Service();
            },
            [&] { return link.handshake.accepted > 0; }, 20000));
        if (held)
            clock->Advance(300);
        ENetAddress to;
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = server.GetBoundPort();
        ASSERT_NE(enet_host_connect(link.host, &to, 2, link.handshake.ticket), nullptr);
        enet_host_flush(link.host);
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        serve();
        ENetAddress bound;
        ASSERT_EQ(enet_socket_get_address(link.host->socket, &bound), 0);
        SystemAddress from;
        ASSERT_TRUE(SystemAddress::FromText(net_test::NetworkAddress(5), bound.port, from));
        if (held)
        {
            EXPECT_GE(server.GetLinkGraceMs(from), 600);
            EXPECT_LE(server.GetLinkGraceMs(from), 2 * (300 + kTicketSlotMs));
        }
        else
            EXPECT_LT(server.GetLinkGraceMs(from), 400);
        EXPECT_GE(server.GetLinkGraceMs(from), kLinkGraceMinMs);
    }
}

// A far player's hellos, resent every 0.5 s while the first is on its way, reach the server on both
// sides of the end of its nonce period: the challenges bring two nonces, and the verdict on the
// first, which comes back before the second's, is taken (the client kept only the last nonce it heard
// and waited for the second verdict: 5 s of a 1 s player's 4). Here the verdicts on the second nonce
// never arrive, so only the first lets a player in. Three players 1 s away, each from an address and
// through a relay of its own; the peers' clock is held and moved 20 ms a step, every relay settled at
// each, so the verdict is the same on any machine.
TEST(PeerStrangers, AVerdictOnAnEarlierNonceIsTakenAfterALaterChallenge)
{
    HeldPeerClock clock;
    // Each hello reaches the server 0.5 s after it leaves, the second 0.5 s after the first: the
    // period ends between the two.
    const uint64_t period = static_cast<uint64_t>(kIncomingHandshakeTimeoutMs);
    clock.Set((PeerTimeMs() / period + 2) * period - 750);
    Peer server;
    ASSERT_TRUE(server.Startup(6, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(4);
    struct Nonces
    {
        std::mutex lock;
        std::vector<std::array<uint8_t, kNonce>> seen;
    };
    const int kPlayers = 3;
    std::vector<std::shared_ptr<Nonces>> nonces;
    std::vector<std::unique_ptr<HeldRelay>> relays;
    std::vector<Honest> players(kPlayers);
    for (int i = 0; i < kPlayers; ++i)
    {
        std::shared_ptr<Nonces> n = std::make_shared<Nonces>();
        nonces.push_back(n);
        // Challenges pass and their nonces are noted; a verdict passes only on the first nonce.
        const auto drop = [n](const uint8_t* bytes, size_t length)
        {
            if (length < kHeader + kNonce || std::memcmp(bytes, kMagic, 4) != 0)
                return false;
            std::array<uint8_t, kNonce> nonce;
            std::memcpy(nonce.data(), bytes + kHeader, kNonce);
            std::lock_guard<std::mutex> hold(n->lock);
            if (bytes[4] == 4 && length == kHeader + kNonce + 8 &&
                std::find(n->seen.begin(), n->seen.end(), nonce) == n->seen.end())
                n->seen.push_back(nonce);
            return bytes[4] == 6 && length == kVerdictSize && (n->seen.empty() || nonce != n->seen[0]);
        };
        relays.emplace_back(
            new HeldRelay(server.GetBoundPort(), 500, Loopback(20 + i), Loopback(30 + i), drop));
        ASSERT_TRUE(players[i].peer->Startup(1, 0, Loopback(10 + i), false));
        ASSERT_TRUE(players[i].peer->Connect(Loopback(20 + i), relays[i]->Port(), ""));
    }
    for (int ms = 0; ms < 30000 && !AllSettled(players); ms += 20)
    {
        for (const auto& relay : relays)
            relay->Settle();
        clock.Advance(20);
        for (const auto& relay : relays)
            relay->Settle();
        while (server.Receive())
        {
        }
        for (Honest& p : players)
            p.Drain();
    }
    for (int i = 0; i < kPlayers; ++i)
    {
        SCOPED_TRACE(i);
        std::lock_guard<std::mutex> hold(nonces[i]->lock);
        EXPECT_GE(nonces[i]->seen.size(), 2u);
        EXPECT_TRUE(Has(players[i].seen, kIDConnectionRequestAccepted));
    }
    EXPECT_EQ(server.GetConnectionCount(), kPlayers);
}

// A link whose connect never arrives fails before the attempt's deadline: the client starts the
// handshake again, and its second link joins.
TEST(PeerStrangers, AFailedLinkStartsTheHandshakeAgain)
{
    Peer server;
    ASSERT_TRUE(server.Startup(3, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(1);
    std::mutex lock;
    uint32_t first = 0;
    std::vector<std::unique_ptr<Relay>> relays;
    relays.emplace_back(new Relay(server.GetBoundPort(), 0,
                                  [&](const uint8_t* bytes, size_t length)
                                  {
                                      const uint32_t id = ConnectIDOf(bytes, length);
                                      std::lock_guard<std::mutex> hold(lock);
                                      if (id != 0 && first == 0)
                                          first = id;
                                      return id != 0 && id == first;
                                  }));
    const std::vector<bool> accepted = JoinThrough(relays, server, 60000);
    EXPECT_TRUE(accepted[0]);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(server.GetConnectionCount(), 1);
}

// A hello flood: one service reads the socket until it is empty (not the 256 datagrams of one ENet
// service), unless its budget is spent first. Each hello is answered.
TEST(PeerStrangers, AServiceReadsTheSocketUntilEmptyOrItsBudgetIsSpent)
{
    for (int budgetMs : {60000, 0})
    {
        SCOPED_TRACE(budgetMs);
        Peer server;
        ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
        server.SetServiceBudget(budgetMs);
        const int fd = BoundSocket("127.0.0.2");
        ASSERT_GE(fd, 0);
        const int buffer = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        const sockaddr_in to = To("127.0.0.1", server.GetBoundPort());
        const uint8_t hello[kHeader + kNonce + 8] = {'V', 'P', 'K', 'P', 3};
        const int kHellos = 1000;
        for (int i = 0; i < kHellos; ++i)
            sendto(fd, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        server.ServiceSocket();
        const bool left = server.WaitForTraffic(0);
        // Then whatever is left, so that every hello the socket held has had its challenge.
        while (server.WaitForTraffic(0))
            server.ServiceSocket();
        int challenges = 0;
        uint8_t in[64];
        pollfd wait = {fd, POLLIN, 0};
        while (poll(&wait, 1, 200) > 0 && recv(fd, in, sizeof in, 0) > 0)
            ++challenges;
        close(fd);
        if (challenges <= 256)
            GTEST_SKIP() << "the socket's receive buffer held only " << challenges << " hellos";
        EXPECT_EQ(left, budgetMs == 0) << challenges << " hellos held";
    }
}

// Replies per address: a burst of 3 000 hellos from one address gets about its second's worth of
// challenges, while a hello from another address behind them is still answered.
TEST(PeerStrangers, RepliesPerAddressAreCapped)
{
    Peer server;
    ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
    server.SetServiceBudget(60000);
    std::vector<std::string> lines;
    server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    const int flood = BoundSocket("127.0.0.6"), other = BoundSocket("127.0.0.7");
    ASSERT_GE(flood, 0);
    ASSERT_GE(other, 0);
    const int buffer = 8 << 20;
    setsockopt(flood, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    const sockaddr_in to = To("127.0.0.1", server.GetBoundPort());
    const uint8_t hello[kHeader + kNonce + 8] = {'V', 'P', 'K', 'P', 3};
    const int kHellos = 3000;
    for (int i = 0; i < kHellos; ++i)
        sendto(flood, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    sendto(other, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    const auto started = std::chrono::steady_clock::now();
    while (server.WaitForTraffic(0))
        server.ServiceSocket();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto count = [](int fd)
    {
        int n = 0;
        uint8_t in[64];
        pollfd wait = {fd, POLLIN, 0};
        while (poll(&wait, 1, 200) > 0 && recv(fd, in, sizeof in, 0) > 0)
            ++n;
        return n;
    };
    const int flooded = count(flood), answered = count(other);
    close(flood);
    close(other);
    EXPECT_EQ(answered, 1);
    // The credit of one second, and what the time the service took refilled.
    EXPECT_LE(flooded, 1000 + static_cast<int>(seconds * 1000) + 1);
    EXPECT_GE(flooded, 1000);
    int named = 0;
    for (const std::string& line : lines)
        named += line.find("Left datagrams of 127.0.0.6 unanswered") == 0;
    EXPECT_EQ(named, 1);
}

// A pong is taken only from an address pinged lately, once: a stranger's pongs queue nothing (each
// would be a message, and a line in a session's log).
TEST(PeerStrangers, PongsComeOnlyFromAddressesPinged)
{
    Peer peer, other;
    ASSERT_TRUE(peer.Startup(2, 0, "127.0.0.1"));
    ASSERT_TRUE(other.Startup(2, 0, "127.0.0.1"));
    const int fd = BoundSocket("127.0.0.3");
    ASSERT_GE(fd, 0);
    const sockaddr_in to = To("127.0.0.1", peer.GetBoundPort());
    const uint8_t pong[13] = {'V', 'P', 'K', 'P', 2};
    for (int i = 0; i < 100; ++i)
        sendto(fd, pong, sizeof pong, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    close(fd);
    ASSERT_TRUE(peer.Ping("127.0.0.1", other.GetBoundPort()));
    int pongs = 0;
    std::vector<PeerPacket> seen;
    PumpUntil(
        [&]
        {
            while (other.Receive())
            {
            }
            net_test::Keep(peer, seen);
        },
        [&] { return Has(seen, kIDPong); }, 5000);
    // The stranger's hundred were in the socket before the answer.
    while (peer.WaitForTraffic(0))
        net_test::Keep(peer, seen);
    for (const PeerPacket& p : seen)
    {
        pongs += p.data[0] == kIDPong;
        EXPECT_EQ(p.sender.port, other.GetBoundPort());
    }
    EXPECT_EQ(pongs, 1);
}

// A joined link's message past what the peer takes is dropped as it arrives, never reassembled: the
// server holds no more of it than a link may hold, and its sender, never acknowledged, loses the
// link. A message at the limit arrives whole; a peer of default limits sends none larger.
TEST(PeerStrangers, AMessagePastTheLimitIsDropped)
{
    Peer server;
    ASSERT_TRUE(server.Startup(3, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(1);
    SystemAddress at;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), at));
    Honest client;
    client.peer->SetMessageLimits(kMessageBytes, kWaitingBytesPerLink, 8 * kMessageBytes);
    ASSERT_TRUE(client.peer->Startup(1, 0, "127.0.0.8"));
    ASSERT_TRUE(client.peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
    std::vector<PeerPacket> got;
    size_t held = 0;
    auto pump = [&]
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (!p->local)
                got.push_back(*p);
        client.Drain();
        if (server.GetConnectionCount() > 0)
            held = std::max(held, server.GetReceivingBytes(client.peer->GetInternalID()));
    };
    ASSERT_TRUE(PumpUntil(
        pump, [&] { return client.Settled() && server.GetConnectionCount() == 1; }, 30000));
    ASSERT_TRUE(Has(client.seen, kIDConnectionRequestAccepted));

    const std::vector<uint8_t> whole(kMessageBytes, 7), past(8 * kMessageBytes, 9);
    Peer defaults;
    EXPECT_FALSE(defaults.Send(past.data(), kMessageBytes + 1, kReliableOrdered, at, false));
    ASSERT_TRUE(client.peer->Send(whole.data(), whole.size(), kReliableOrdered, at, false));
    ASSERT_TRUE(PumpUntil(
        pump, [&] { return !got.empty(); }, 30000));
    EXPECT_EQ(got[0].data.size(), whole.size());
    held = 0;
    ASSERT_TRUE(client.peer->Send(past.data(), past.size(), kReliableOrdered, at, false));
    EXPECT_TRUE(PumpUntil(
        pump, [&] { return Has(client.seen, kIDConnectionLost) || got.size() > 1; }, 60000));
    EXPECT_EQ(got.size(), 1u);
    EXPECT_TRUE(Has(client.seen, kIDConnectionLost));
    EXPECT_LE(held, kWaitingBytesPerLink + kMessageBytes);
}

#if defined(VELTO_SESSION_SCRIPTS_DLL)
namespace
{
class PlayerStrangerRun : public net_test::SessionSceneRun
{
protected:
    void SetUp() override { BuildSessionScene("stranger-run"); }
};
} // namespace

// A client Player whose connect the server turns away for now (every link under way within its
// grace), each time it tries: its attempt ends with the server's reason, which it prints, and its
// game hears TooManyConnectedPlayers, not that the connection failed as if nobody were there. The
// server here is a socket on 127.0.0.1 that speaks the handshake and turns every connect away.
TEST_F(PlayerStrangerRun, AClientTurnedAwayPrintsWhy)
{
    const int fd = BoundSocket("127.0.0.1");
    ASSERT_GE(fd, 0);
    sockaddr_in bound = {};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    std::atomic<bool> stop(false);
    std::atomic<int> turnedAway(0);
    std::thread server(
        [&]
        {
            const uint8_t ticket[4] = {1, 2, 3, 4};
            while (!stop)
            {
                pollfd p = {fd, POLLIN, 0};
                poll(&p, 1, 5);
                uint8_t in[2048];
                sockaddr_in from = {};
                socklen_t size = sizeof from;
                const ssize_t got = recvfrom(fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &size);
                if (got <= 0)
                    continue;
                std::vector<uint8_t> reply(kMagic, kMagic + 4);
                if (std::memcmp(in, kMagic, 4) == 0 && in[4] == 3 && got == kHeader + kNonce + 8)
                {
                    reply.push_back(4);
                    reply.insert(reply.end(), kNonce + 8, 0x5A);
                }
                else if (std::memcmp(in, kMagic, 4) == 0 && in[4] == 5 &&
                         got == static_cast<ssize_t>(net_test::kChallengeAnswerSize))
                {
                    reply.push_back(6);
                    reply.insert(reply.end(), in + kHeader, in + kHeader + kNonce);
                    reply.push_back(kIDConnectionRequestAccepted);
                    reply.insert(reply.end(), ticket, ticket + 4);
                }
                else if (const uint32_t id = ConnectIDOf(in, static_cast<size_t>(got)))
                {
                    reply.push_back(7);
                    reply.insert(reply.end(), ticket, ticket + 4);
                    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&id);
                    reply.insert(reply.end(), raw, raw + 4);
                    reply.push_back(kIDNoFreeIncomingConnections);
                    ++turnedAway;
                }
                else
                    continue;
                sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), size);
            }
        });
    const test_support::ChildRun client = test_support::RunChild(Side("client", ntohs(bound.sin_port)));
    stop = true;
    server.join();
    close(fd);
    EXPECT_EQ(client.status, 0) << client.output;
    EXPECT_GT(turnedAway, 0);
    EXPECT_NE(client.output.find("The system we attempted to connect to is not accepting new connections."),
              std::string::npos)
        << client.output;
    EXPECT_EQ(
        test_support::LinesWith(client.output, "session: failed to connect TooManyConnectedPlayers").size(),
        1u)
        << client.output;
    EXPECT_EQ(client.output.find("The connection request to"), std::string::npos) << client.output;
}

// A Player server while 1 200 ports of one address connect with their tickets and never finish: a
// client Player still joins, and the server's log names the address whose connect it turned away
// past its share of the links under way.
TEST_F(PlayerStrangerRun, AClientJoinsBesideUnusedAnswers)
{
    int port = 0;
    std::string failed;
    const std::unique_ptr<net_test::LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Side("server", at); }, "session: server start NoError", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    std::atomic<bool> stop(false);
    std::atomic<int> sent(0);
    std::thread holding(
        [&]
        {
            std::vector<std::unique_ptr<LinkHolder>> holders;
            for (int i = 0; i < 1200; ++i)
                holders.emplace_back(new LinkHolder(Loopback(10), static_cast<uint16_t>(port), 9000 + i));
            while (!stop)
            {
                int done = 0;
                for (auto& h : holders)
                    done += h->Service() ? 1 : 0;
                sent = done;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sent < 1200 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sent, 1200);
    const test_support::ChildRun client = test_support::RunChild(Side("client", port));
    stop = true;
    holding.join();
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(client.status, 0) << client.output;
    EXPECT_EQ(test_support::LinesWith(client.output, "session: connected as player 1").size(), 1u)
        << client.output;
    EXPECT_NE(server.output.find("Turned away a connect from 127.0.0.10:"), std::string::npos)
        << server.output;
    EXPECT_NE(server.output.find(" links under way, the most one address may hold"), std::string::npos);
}
#endif

// A link under way from an address and port (a proven connect whose ENet host then goes silent, as a
// client killed mid-join) and a new client's link from the same address and port are kept apart: the
// new connect takes the place of the one under way, opens and is judged, and once the old link's hold
// is long past (kLinkHeldMs), nothing of it has taken anything from the new link. On a held clock.
TEST(PeerStrangers, ALinkUnderWayAndANewLinkFromItsPortAreKeptApart)
{
    net_test::HeldLinkClock clock(1);
    Peer server;
    ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(2);
    std::vector<PeerPacket> seen;
    auto pumpServer = [&] { net_test::Keep(server, seen); };
    std::unique_ptr<LinkHolder> holder(new LinkHolder("127.0.0.1", server.GetBoundPort(), 1));
    ASSERT_NE(holder->host, nullptr);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(holder->host->socket, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    const uint16_t port = ntohs(bound.sin_port);
    ASSERT_TRUE(net_test::PumpUntil(
        [&]
        {
            pumpServer();
            holder->Service();
        },
        [&] { return holder->connected && server.GetLinksUnderWay() == 1; }));
    holder.reset();

    Peer client;
    ASSERT_TRUE(client.Startup(1, port, "127.0.0.1", false));
    SystemAddress to, at;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), to));
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", port, at));
    ASSERT_TRUE(client.Connect("127.0.0.1", to.port, ""));
    auto pump = [&]
    {
        pumpServer();
        while (client.Receive())
        {
        }
    };
    ASSERT_TRUE(net_test::PumpUntil(pump, [&] { return client.IsConnected(to) && server.IsConnected(at); }));
    EXPECT_EQ(server.GetLinksUnderWay(), 0);
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 2 * kLinkHeldMs;
    net_test::PumpUntil(
        pump, [&] { return net_test::HeldLinkClock::WaitMs() >= end; }, 3 * kLinkHeldMs);
    EXPECT_TRUE(client.IsConnected(to));
    EXPECT_TRUE(server.IsConnected(at));
    EXPECT_EQ(server.GetPeersInUse(), 1);
    EXPECT_EQ(server.GetLinksUnderWay(), 0);
    int arrived = 0, ended = 0;
    for (const PeerPacket& p : seen)
    {
        arrived += p.local && p.data[0] == kIDNewIncomingConnection;
        ended += p.local && (p.data[0] == kIDConnectionLost || p.data[0] == kIDDisconnectionNotification);
    }
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(ended, 0);
}
