// What strangers can hold of a peer on 127.0.0.0/8: seats bought with answers to the challenge
// (plain UDP sockets speaking the datagram handshake from many loopback addresses, answering every
// 0.25 s and never opening their link), hostile lines in its log, a joined link's message past what
// the peer takes, and joins through a user-space relay that delays every datagram or drops a link's
// first connect. Verdicts wait on events with generous deadlines; nothing here depends on the
// machine's speed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "tests/network/LiveChild.h"
#include "tests/network/LoopbackSockets.h"
#include "tests/network/SessionSceneRun.h"
#include "tests/support/ChildRun.h"

namespace
{
const uint8_t kMagic[4] = {'V', 'P', 'K', 'P'};
const size_t kHeader = 5, kNonce = 16, kMac = 32;

using net_test::BoundSocket;
using net_test::Loopback;

sockaddr_in To(const std::string& host, uint16_t port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    return a;
}

// A socket that answers the challenge as a client without a password would, again every 0.25 s,
// and never opens its ENet link: a seat held and left unused.
struct SeatHolder
{
    int fd = -1;
    sockaddr_in server;
    uint64_t guid;
    uint8_t nonce[kNonce] = {};
    bool challenged = false;
    int verdicts = 0;
    int accepted = 0;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();

    SeatHolder(const std::string& from, uint16_t port, uint64_t id) : server(To("127.0.0.1", port)), guid(id)
    {
        fd = BoundSocket(from);
    }
    ~SeatHolder()
    {
        if (fd >= 0)
            close(fd);
    }
    void SendTo(const uint8_t* bytes, size_t length)
    {
        sendto(fd, bytes, length, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    }
    void Answer()
    {
        uint8_t answer[kHeader + kNonce + 8 + kMac];
        std::memcpy(answer, kMagic, 4);
        answer[4] = 5;
        std::memcpy(answer + kHeader, nonce, kNonce);
        uint8_t message[kNonce + 8];
        std::memcpy(message, nonce, kNonce);
        for (int i = 0; i < 8; ++i)
            answer[kHeader + kNonce + i] = message[kNonce + i] = static_cast<uint8_t>(guid >> (56 - 8 * i));
        static const uint8_t kNoKey = 0;
        unsigned int length = kMac;
        HMAC(EVP_sha256(), &kNoKey, 0, message, sizeof message, answer + kHeader + kNonce + 8, &length);
        SendTo(answer, sizeof answer);
    }
    void Service()
    {
        uint8_t in[128];
        ssize_t got;
        while ((got = recv(fd, in, sizeof in, 0)) > 0)
        {
            if (std::memcmp(in, kMagic, 4) != 0)
                continue;
            if (in[4] == 4 && got == static_cast<ssize_t>(kHeader + kNonce + 8))
            {
                std::memcpy(nonce, in + kHeader, kNonce);
                challenged = true;
                Answer();
            }
            else if (in[4] == 6 && got == static_cast<ssize_t>(kHeader + kNonce + 1))
            {
                ++verdicts;
                accepted += in[kHeader + kNonce] == kIDConnectionRequestAccepted;
            }
        }
        if (std::chrono::steady_clock::now() < next)
            return;
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        if (challenged)
            Answer();
        else
        {
            uint8_t hello[kHeader + kNonce + 8] = {'V', 'P', 'K', 'P', 3};
            SendTo(hello, sizeof hello);
        }
    }
};

bool Has(const std::vector<PeerPacket>& packets, int id)
{
    for (const PeerPacket& p : packets)
        if (!p.data.empty() && p.data[0] == id)
            return true;
    return false;
}

// Services everything until done() or the deadline.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

struct Honest
{
    std::unique_ptr<Peer> peer{new Peer};
    std::vector<PeerPacket> seen;
    void Drain()
    {
        while (std::unique_ptr<PeerPacket> p = peer->Receive())
            seen.push_back(*p);
    }
    bool Settled() const
    {
        return Has(seen, kIDConnectionRequestAccepted) || Has(seen, kIDConnectionAttemptFailed) ||
               Has(seen, kIDNoFreeIncomingConnections) || Has(seen, kIDInvalidPassword);
    }
};
} // namespace

// Seats held and never used, from one address (past its share), from four (past the pool) and from
// many: an 8-slot server still takes 8 honest players from other addresses, and every refusal is
// logged with its address, within the log's budget.
TEST(PeerSeats, UnusedSeatsNeverHoldAPlayersSlot)
{
    struct Case
    {
        int addresses;
        int socketsPerAddress;
    };
    const Case cases[] = {{1, 100}, {4, 80}, {64, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.addresses) + " addresses");
        const int kSlots = 8;
        Peer server;
        ASSERT_TRUE(server.Startup(kSlots + 2, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(kSlots);
        std::vector<std::string> lines;
        server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
        std::vector<std::unique_ptr<SeatHolder>> holders;
        for (int a = 0; a < c.addresses; ++a)
            for (int s = 0; s < c.socketsPerAddress; ++s)
            {
                holders.emplace_back(
                    new SeatHolder(Loopback(10 + a), server.GetBoundPort(), 1000 + holders.size()));
                ASSERT_GE(holders.back()->fd, 0);
            }
        std::vector<Honest> players(kSlots);
        auto pump = [&]
        {
            while (server.Receive())
            {
            }
            for (auto& h : holders)
                h->Service();
            for (Honest& p : players)
                if (p.peer->IsActive())
                    p.Drain();
        };
        // The holders take what seats they can, and hold them.
        const int wanted = std::min(server.GetSeatLimit(),
                                    c.addresses * std::min(c.socketsPerAddress, server.GetSeatsPerAddress()));
        ASSERT_TRUE(PumpUntil(
            pump, [&] { return server.GetSeatCount() >= wanted; }, 20000))
            << server.GetSeatCount() << " of " << wanted;
        PumpUntil(
            pump, [] { return false; }, 600);
        EXPECT_GT(server.GetSeatCount(), kSlots);

        for (int i = 0; i < kSlots; ++i)
        {
            ASSERT_TRUE(players[i].peer->Startup(1, 0, Loopback(200 + i)));
            ASSERT_TRUE(players[i].peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
        }
        PumpUntil(
            pump,
            [&]
            {
                for (const Honest& p : players)
                    if (!p.Settled())
                        return false;
                return true;
            },
            30000);
        for (int i = 0; i < kSlots; ++i)
            EXPECT_TRUE(Has(players[i].seen, kIDConnectionRequestAccepted)) << "player " << i;
        EXPECT_EQ(server.GetConnectionCount(), kSlots);
        int verdicts = 0;
        for (auto& h : holders)
            verdicts += h->verdicts;
        EXPECT_GT(verdicts, 0);

        // Refusals name the address; written lines stay within the budget of each 5 s.
        bool named = false;
        int written = 0;
        for (const std::string& line : lines)
        {
            named |= (line.find(" unanswered: ") != std::string::npos ||
                      line.compare(0, 20, "Gave up the seat of ") == 0) &&
                     line.find("127.0.0.") != std::string::npos;
            written += line.compare(0, 17, "also in the last ") != 0;
        }
        EXPECT_TRUE(named);
        EXPECT_LE(written, 60);
    }
}

// A full pool still seats an address that holds none: the address holding most gives up its oldest.
TEST(PeerSeats, AFullPoolMakesRoomForANewcomer)
{
    Peer server;
    ASSERT_TRUE(server.Startup(10, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(8);
    std::vector<std::string> lines;
    server.SetLogHook([&](const std::string& line) { lines.push_back(line); });
    std::vector<std::unique_ptr<SeatHolder>> holders;
    const int perAddress = server.GetSeatsPerAddress();
    for (int a = 0; a * perAddress < server.GetSeatLimit(); ++a)
        for (int s = 0; s < perAddress; ++s)
            holders.emplace_back(
                new SeatHolder(Loopback(30 + a), server.GetBoundPort(), 5000 + holders.size()));
    auto pump = [&]
    {
        while (server.Receive())
        {
        }
        for (auto& h : holders)
            h->Service();
    };
    ASSERT_TRUE(PumpUntil(
        pump, [&] { return server.GetSeatCount() == server.GetSeatLimit(); }, 20000));
    SeatHolder newcomer(Loopback(90), server.GetBoundPort(), 42);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            pump();
            newcomer.Service();
        },
        [&] { return newcomer.verdicts > 0; }, 20000));
    EXPECT_GT(newcomer.accepted, 0);
    bool gaveUp = false;
    for (const std::string& line : lines)
        gaveUp |= line.compare(0, 20, "Gave up the seat of ") == 0 &&
                  line.find(" to 127.0.0.90:") != std::string::npos;
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(server.GetSeatCount(), server.GetSeatLimit());
}

// A full server's refusal names the address, in the log.
TEST(PeerSeats, AFullServersRefusalIsLoggedWithTheAddress)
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
// A user-space UDP relay on loopback: what a client sends to its front port goes to the server from
// a back socket of its own, and back, each datagram after a delay; a filter may drop the client's.
class Relay
{
public:
    typedef std::function<bool(const uint8_t* bytes, size_t length)> Filter;
    Relay(uint16_t serverPort, int delayMs, Filter drop)
        : m_Server(To("127.0.0.1", serverPort)), m_DelayMs(delayMs), m_Drop(std::move(drop))
    {
        m_Front = BoundSocket("127.0.0.1");
        m_Back = BoundSocket("127.0.0.1");
        m_Thread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        m_Stop = true;
        m_Thread.join();
        close(m_Front);
        close(m_Back);
    }
    uint16_t Port() const
    {
        sockaddr_in a = {};
        socklen_t length = sizeof a;
        getsockname(m_Front, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin_port);
    }

private:
    struct Held
    {
        std::chrono::steady_clock::time_point due;
        bool toServer;
        std::vector<uint8_t> bytes;
    };
    void Run()
    {
        std::deque<Held> held;
        sockaddr_in client = {};
        bool haveClient = false;
        while (!m_Stop)
        {
            pollfd fds[2] = {{m_Front, POLLIN, 0}, {m_Back, POLLIN, 0}};
            poll(fds, 2, 1);
            uint8_t in[2048];
            sockaddr_in from = {};
            socklen_t length = sizeof from;
            ssize_t got;
            while ((got = recvfrom(m_Front, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length)) >
                   0)
            {
                client = from;
                haveClient = true;
                if (!m_Drop || !m_Drop(in, static_cast<size_t>(got)))
                    held.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(m_DelayMs),
                                    true, std::vector<uint8_t>(in, in + got)});
                length = sizeof from;
            }
            while ((got = recv(m_Back, in, sizeof in, 0)) > 0)
                held.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(m_DelayMs),
                                false, std::vector<uint8_t>(in, in + got)});
            // Delays are equal, so the queue is in the order of the times due.
            while (!held.empty() && held.front().due <= std::chrono::steady_clock::now())
            {
                const Held& h = held.front();
                if (h.toServer)
                    sendto(m_Back, h.bytes.data(), h.bytes.size(), 0,
                           reinterpret_cast<const sockaddr*>(&m_Server), sizeof m_Server);
                else if (haveClient)
                    sendto(m_Front, h.bytes.data(), h.bytes.size(), 0,
                           reinterpret_cast<const sockaddr*>(&client), sizeof client);
                held.pop_front();
            }
        }
    }
    sockaddr_in m_Server;
    int m_DelayMs;
    Filter m_Drop;
    int m_Front = -1, m_Back = -1;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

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
// own handshake ends past the seat's 5 s. The attempt scales with the round trip it measured, and
// the seat stays while its link is under way.
TEST(PeerSeats, JoinsThroughALongRoundTrip)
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

// A link whose connect never arrives fails before the attempt's deadline: the client starts the
// handshake again, and its second link joins.
TEST(PeerSeats, AFailedLinkStartsTheHandshakeAgain)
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
TEST(PeerSeats, AServiceReadsTheSocketUntilEmptyOrItsBudgetIsSpent)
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
TEST(PeerSeats, RepliesPerAddressAreCapped)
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
TEST(PeerSeats, PongsComeOnlyFromAddressesPinged)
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
            while (std::unique_ptr<PeerPacket> p = peer.Receive())
                seen.push_back(*p);
        },
        [&] { return Has(seen, kIDPong); }, 5000);
    // The stranger's hundred were in the socket before the answer.
    while (peer.WaitForTraffic(0))
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            seen.push_back(*p);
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
TEST(PeerSeats, AMessagePastTheLimitIsDropped)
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
class PlayerSeatRun : public net_test::SessionSceneRun
{
protected:
    void SetUp() override { BuildSessionScene("seat-run"); }
};
} // namespace

// A Player server of 4 connections while 100 sockets of one address hold seats they never use: a
// client Player still joins, and the server's log names the address it refused.
TEST_F(PlayerSeatRun, AClientJoinsBesideUnusedSeats)
{
    int port = 0;
    std::string failed;
    const std::unique_ptr<net_test::LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Side("server", at); }, "session: server start NoError", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    std::vector<std::unique_ptr<SeatHolder>> holders;
    for (int i = 0; i < 100; ++i)
        holders.emplace_back(new SeatHolder(Loopback(10), static_cast<uint16_t>(port), 9000 + i));
    std::atomic<bool> stop(false);
    std::atomic<int> seated(0);
    std::thread holding(
        [&]
        {
            while (!stop)
            {
                int accepted = 0;
                for (auto& h : holders)
                {
                    h->Service();
                    accepted += h->accepted > 0;
                }
                seated = accepted;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seated < 8 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(seated, 8);
    const test_support::ChildRun client = test_support::RunChild(Side("client", port));
    stop = true;
    holding.join();
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(client.status, 0) << client.output;
    EXPECT_EQ(test_support::LinesWith(client.output, "session: connected as player 1").size(), 1u)
        << client.output;
    EXPECT_NE(server.output.find("Left an answer from 127.0.0.10:"), std::string::npos) << server.output;
    EXPECT_NE(server.output.find("unanswered: its address holds 64 seats"), std::string::npos);
}
#endif
