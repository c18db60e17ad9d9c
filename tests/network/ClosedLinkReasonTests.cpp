// A link closed with a reason hears it, whatever waits for it: real links on loopback, a peer whose
// messages (whole, sliced and half taken, or many) wait unread when it closes the link, and the
// master closing readers whose host lists are unread for a newcomer's list; their addresses then
// redial as redials. The peers' clock is held while a link waits for its goodbye, so the reason's
// acknowledgement, not the machine's speed, decides when it goes.
#include "tests/network/PeerTestTiming.h"
#include "tests/network/MasterServerTestSupport.h"

namespace master_test
{
namespace
{
using net_test::HeldPeerClock;
using net_test::PumpUntil;

std::string ReasonOf(const PeerPacket& p)
{
    BitStream in(p.data.data(), p.data.size());
    in.IgnoreBits(8);
    std::string line;
    DecodeString(line, 1024, in);
    return line;
}

struct Heard
{
    std::vector<PeerPacket> packets;
    void Take(Peer& peer)
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            packets.push_back(*p);
    }
    int Count(uint8_t id, bool local) const
    {
        int n = 0;
        for (const PeerPacket& p : packets)
            n += !p.data.empty() && p.data[0] == id && p.local == local;
        return n;
    }
    // Where the first packet of the id is, or -1.
    int IndexOf(uint8_t id, bool local) const
    {
        for (size_t i = 0; i < packets.size(); ++i)
            if (!packets[i].data.empty() && packets[i].data[0] == id && packets[i].local == local)
                return static_cast<int>(i);
        return -1;
    }
};

// A server on loopback with room for two links, and a client dialling it.
bool StartAndDial(Peer& server, Peer& client)
{
    if (!server.Startup(4, 0, "127.0.0.1"))
        return false;
    server.SetMaximumIncomingConnections(2);
    return client.Startup(1, 0, "127.0.0.1", false) && client.Connect("127.0.0.1", server.GetBoundPort(), "");
}
} // namespace

// A server closes a client's link with a reason while messages wait for the client: none, one of
// 40 KB handed to ENet whole, one of 1 MB sliced (the client has taken its first slices, its message
// half assembled), ten of 1 MB (the ten lists a reader could have asked). What waits goes, the
// reason goes ahead of it on a channel of its own: the client hears the reason, then the goodbye,
// and never a message cut short. One whose client does not read for the wait's length is let go
// after it whatever.
TEST(ClosedLinks, ALinkClosedWithMessagesWaitingHearsTheReasonFirst)
{
    struct Case
    {
        int messages;
        size_t bytes;
        size_t takeFirst; // bytes the client acknowledges before it stops reading
        bool readsAgain;
    };
    const Case cases[] = {{0, 0, 0, true},
                          {1, 40000, 0, true},
                          {1, 1000000, 64 * 1024, true},
                          {10, 1000000, 64 * 1024, true},
                          {10, 1000000, 64 * 1024, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.messages) + " of " + std::to_string(c.bytes) + " bytes" +
                     (c.readsAgain ? "" : ", never read"));
        Peer server;
        Peer client;
        ASSERT_TRUE(StartAndDial(server, client));
        Heard atServer, atClient;
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                atServer.Take(server);
                atClient.Take(client);
            },
            [&] {
                return atServer.Count(kIDNewIncomingConnection, true) == 1 &&
                       client.GetConnectionCount() == 1;
            }));
        const SystemAddress link = atServer.packets[atServer.IndexOf(kIDNewIncomingConnection, true)].sender;
        std::vector<uint8_t> message(c.bytes, 0);
        if (!message.empty())
            message[0] = 200;
        for (int i = 0; i < c.messages; ++i)
            ASSERT_TRUE(server.Send(message.data(), message.size(), kReliableOrdered, link, false));
        server.Flush();
        if (c.takeFirst > 0)
        {
            ASSERT_TRUE(PumpUntil(
                [&]
                {
                    atServer.Take(server);
                    atClient.Take(client);
                },
                [&] { return server.GetPendingSendsOf(link).acknowledged >= c.takeFirst; }));
        }
        ASSERT_EQ(atClient.Count(200, false), 0);
        HeldPeerClock clock;
        const int kWaitMs = 1000;
        BitStream why;
        why.WriteU8(kIDNoFreeIncomingConnections);
        EncodeString("closed the link: a test's reason", 512, why);
        ASSERT_TRUE(server.CloseConnection(link, why, kWaitMs));
        EXPECT_FALSE(server.IsConnected(link));
        EXPECT_EQ(server.GetPendingSends(link), 0u);
        EXPECT_EQ(server.GetLinksClosing(), 1u);
        EXPECT_FALSE(server.Send(message.data(), 1, kReliableOrdered, link, false));
        if (!c.readsAgain)
        {
            // However long the server waits on the held clock, the goodbye waits for the reason.
            for (int i = 0; i < 50; ++i)
                atServer.Take(server);
            EXPECT_EQ(server.GetLinksClosing(), 1u);
            clock.Advance(kWaitMs);
            atServer.Take(server);
            EXPECT_EQ(server.GetLinksClosing(), 0u);
            continue;
        }
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                atServer.Take(server);
                atClient.Take(client);
            },
            [&]
            {
                return atClient.Count(kIDDisconnectionNotification, true) +
                           atClient.Count(kIDConnectionLost, true) >
                       0;
            }));
        ASSERT_EQ(atClient.Count(kIDNoFreeIncomingConnections, false), 1);
        const int reason = atClient.IndexOf(kIDNoFreeIncomingConnections, false);
        EXPECT_EQ(ReasonOf(atClient.packets[reason]), "closed the link: a test's reason");
        EXPECT_LT(reason, atClient.IndexOf(kIDDisconnectionNotification, true));
        EXPECT_EQ(atClient.Count(kIDConnectionLost, true), 0);
        // A message cut short is never delivered; one whole before the reason may be.
        for (const PeerPacket& p : atClient.packets)
        {
            if (!p.local && !p.data.empty() && p.data[0] == 200)
            {
                EXPECT_EQ(p.data.size(), c.bytes);
            }
        }
        EXPECT_EQ(server.GetLinksClosing(), 0u);
    }
}

// Clients whose links the server is closing with a reason drop their end of the link unread (they
// crashed, or were killed) and dial again at once from the same address and port, while the old
// links still wait for their reasons' acknowledgement: one, and ten at once. Each address is its new
// link's: the dial is accepted (not "already connected" by the closing link's guid), it is the
// connected link the address names, and what the old link still sends, and its end when ENet gives
// it up as lost, are not heard as the address's: a server that keeps its links by address would
// drop the new one.
TEST(ClosedLinks, ClientsDiallingAgainFromClosingLinksAddressesAreTheAddressesLinks)
{
    for (const int clients : {1, 10})
    {
        SCOPED_TRACE(std::to_string(clients) + " clients");
        Peer server;
        // A closing link holds its place until it goes: room for the old links and the new.
        ASSERT_TRUE(server.Startup(2 * clients + 2, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(2 * clients);
        std::vector<std::unique_ptr<Peer>> peers;
        std::vector<Heard> atClient(static_cast<size_t>(clients));
        Heard atServer;
        for (int i = 0; i < clients; ++i)
        {
            peers.emplace_back(new Peer);
            ASSERT_TRUE(peers.back()->Startup(1, 0, "127.0.0.1", false));
            ASSERT_TRUE(peers.back()->Connect("127.0.0.1", server.GetBoundPort(), ""));
        }
        auto pumpAll = [&]
        {
            atServer.Take(server);
            for (int i = 0; i < clients; ++i)
                atClient[i].Take(*peers[i]);
        };
        auto all = [&](const std::function<bool(int)>& each)
        {
            for (int i = 0; i < clients; ++i)
                if (!each(i))
                    return false;
            return true;
        };
        ASSERT_TRUE(PumpUntil(
            pumpAll,
            [&]
            {
                return atServer.Count(kIDNewIncomingConnection, true) == clients &&
                       all([&](int i) { return atClient[i].Count(kIDConnectionRequestAccepted, true) == 1; });
            }));
        std::vector<SystemAddress> links;
        for (const PeerPacket& p : atServer.packets)
            if (p.local && p.data[0] == kIDNewIncomingConnection)
                links.push_back(p.sender);
        const SystemAddress toServer =
            atClient[0].packets[atClient[0].IndexOf(kIDConnectionRequestAccepted, true)].sender;
        atServer.packets.clear();
        HeldPeerClock clock;
        BitStream why;
        why.WriteU8(kIDNoFreeIncomingConnections);
        EncodeString("closed the link: a test's reason", 512, why);
        for (const SystemAddress& link : links)
        {
            ASSERT_TRUE(server.CloseConnection(link, why, 1000));
            EXPECT_FALSE(server.IsConnected(link));
            EXPECT_EQ(server.GetLastPing(link), -1);
            EXPECT_EQ(server.GetAveragePing(link), -1);
        }
        // The old links' last words cross the close; then their clients forget them without a word.
        const uint8_t late[] = {201, 1, 2, 3};
        for (auto& peer : peers)
        {
            ASSERT_TRUE(peer->Send(late, sizeof late, kReliableOrdered, toServer, false));
            peer->Flush();
        }
        for (int i = 0; i < 20 * clients; ++i)
        {
            atServer.Take(server);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (auto& peer : peers)
        {
            peer->CloseConnection(toServer, false);
            ASSERT_TRUE(peer->Connect("127.0.0.1", server.GetBoundPort(), ""));
        }
        ASSERT_TRUE(PumpUntil(pumpAll,
                              [&]
                              {
                                  return all(
                                      [&](int i)
                                      {
                                          const Heard& h = atClient[i];
                                          return h.Count(kIDConnectionRequestAccepted, true) == 2 ||
                                                 h.Count(kIDAlreadyConnected, true) > 0 ||
                                                 h.Count(kIDNoFreeIncomingConnections, true) > 0 ||
                                                 h.Count(kIDConnectionAttemptFailed, true) > 0;
                                      });
                              }));
        for (int i = 0; i < clients; ++i)
        {
            EXPECT_EQ(atClient[i].Count(kIDAlreadyConnected, true), 0) << i;
            EXPECT_EQ(atClient[i].Count(kIDConnectionRequestAccepted, true), 2) << i;
        }
        ASSERT_TRUE(
            PumpUntil(pumpAll, [&] { return atServer.Count(kIDNewIncomingConnection, true) == clients; }));
        EXPECT_EQ(atServer.Count(201, false), 0);
        for (const SystemAddress& link : links)
            EXPECT_TRUE(server.IsConnected(link)) << link.ToString();
        EXPECT_EQ(server.GetLinksClosing(), static_cast<size_t>(clients));
        // The old links hear nothing back and ENet gives them up (their goodbyes wait on the held
        // clock).
        EXPECT_TRUE(PumpUntil(pumpAll, [&] { return server.GetLinksClosing() == 0; }));
        EXPECT_EQ(atServer.Count(kIDConnectionLost, true), 0);
        EXPECT_EQ(atServer.Count(kIDDisconnectionNotification, true), 0);
        for (const SystemAddress& link : links)
            EXPECT_TRUE(server.IsConnected(link)) << link.ToString();
        EXPECT_EQ(server.GetConnectionCount(), clients);
        // The new links carry messages both ways.
        const uint8_t hello[] = {202, 9};
        for (int i = 0; i < clients; ++i)
        {
            ASSERT_TRUE(peers[i]->Send(hello, sizeof hello, kReliableOrdered, toServer, false));
            ASSERT_TRUE(server.Send(hello, sizeof hello, kReliableOrdered, links[i], false));
        }
        EXPECT_TRUE(PumpUntil(pumpAll,
                              [&]
                              {
                                  return atServer.Count(202, false) == clients &&
                                         all([&](int i) { return atClient[i].Count(202, false) == 1; });
                              }));
        // Closed again while their messages wait, and the server shut down with them closing.
        for (const SystemAddress& link : links)
        {
            ASSERT_TRUE(server.Send(hello, sizeof hello, kReliableOrdered, link, false));
            ASSERT_TRUE(server.CloseConnection(link, why, 1000));
            EXPECT_FALSE(server.CloseConnection(link, why, 1000));
        }
        EXPECT_EQ(server.GetLinksClosing(), static_cast<size_t>(clients));
        server.Shutdown(0);
        EXPECT_EQ(server.GetLinksClosing(), 0u);
    }
}

// The dialling side closes its link with a reason, and the server ends the link before the reason
// is through: the closing link's end is not heard as a failed dial, and it dials nothing again.
TEST(ClosedLinks, ALinkTheDiallerClosesWithAReasonEndsThereWhenTheServerEndsItFirst)
{
    Peer server;
    Peer client;
    ASSERT_TRUE(StartAndDial(server, client));
    Heard atServer, atClient;
    auto pumpBoth = [&]
    {
        atServer.Take(server);
        atClient.Take(client);
    };
    ASSERT_TRUE(PumpUntil(pumpBoth,
                          [&]
                          {
                              return atServer.Count(kIDNewIncomingConnection, true) == 1 &&
                                     atClient.Count(kIDConnectionRequestAccepted, true) == 1;
                          }));
    const SystemAddress link = atServer.packets[atServer.IndexOf(kIDNewIncomingConnection, true)].sender;
    const SystemAddress toServer =
        atClient.packets[atClient.IndexOf(kIDConnectionRequestAccepted, true)].sender;
    HeldPeerClock clock;
    BitStream why;
    why.WriteU8(kIDNoFreeIncomingConnections);
    EncodeString("closed the link: a test's reason", 512, why);
    ASSERT_TRUE(client.CloseConnection(toServer, why, 1000));
    server.CloseConnection(link, true);
    server.Flush();
    ASSERT_TRUE(PumpUntil(pumpBoth, [&] { return client.GetLinksClosing() == 0; }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end)
    {
        pumpBoth();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(atClient.Count(kIDConnectionAttemptFailed, true), 0);
    EXPECT_EQ(atClient.Count(kIDConnectionRequestAccepted, true), 1);
    EXPECT_EQ(atServer.Count(kIDNewIncomingConnection, true), 1);
    EXPECT_EQ(client.GetConnectionCount(), 0);
}

namespace
{
// A master whose links' first-time verdicts the test reads.
struct WatchedMaster : masterserver::MasterServer
{
    using MasterServer::MasterServer;
    // Whether the address's link was judged a first-timer's; false without a link.
    bool FirstTimeLink(uint32_t address) const
    {
        for (const auto& l : m_Links)
            if (l.first.binaryAddress == address)
                return l.second.firstTime;
        return false;
    }
};
} // namespace

// Ten readers ask a host list (40 rows of 1 KB: a list handed over whole; 100 rows of 5 KB: about
// 500 KB, sliced) and stop reading; a newcomer's ask finds the lists' bytes full, and the stalled
// readers are closed for it, each told why: as each reads again it hears the line, then the goodbye.
// Their addresses dial again: each is a redial (it was closed a link), and takes no first-timer's
// place; an address new to the master is a first-timer.
TEST_F(MasterServerTest, ReadersClosedForTheirUnreadListsHearWhyAndRedialAsRedials)
{
    for (const auto& rowsAndBytes : {std::make_pair(40, 1000), std::make_pair(100, 5000)})
    {
        SCOPED_TRACE(std::to_string(rowsAndBytes.first) + " rows of " + std::to_string(rowsAndBytes.second));
        WatchedMaster master("127.0.0.1", 0, ListLimits());
        std::vector<std::string> lines;
        master.log = [&](const std::string& line) { lines.push_back(line); };
        RawHost host(master.address, "127.0.0.2");
        ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return host.Connected(); }));
        const std::string comment(static_cast<size_t>(rowsAndBytes.second), 'c');
        for (int rows = 10; rows <= rowsAndBytes.first; rows += 10)
        {
            for (int i = 0; i < 10; ++i)
                host.Register("shooter", IPField("127.0.0.2"), 22, comment);
            ASSERT_TRUE(PumpRaw(master, {&host},
                                [&]
                                { return master.tables["shooter"].size() == static_cast<size_t>(rows); }));
        }
        const int kReaders = 10;
        std::vector<std::unique_ptr<RawHost>> readers;
        for (int i = 0; i <= kReaders; ++i)
            readers.emplace_back(new RawHost(master.address, Spread(i)));
        std::vector<RawHost*> all = Pointers(readers);
        all.push_back(&host);
        ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(Pointers(readers)); }));
        auto link = [&](int i) { return readers[i]->peer.GetInternalID(); };
        HeldPeerClock clock;
        const uint64_t now = PeerTimeMs() + 1000;
        std::vector<SystemAddress> asked;
        for (int i = 0; i < kReaders; ++i)
        {
            ASSERT_TRUE(AskedList(master, link(i), now + i));
            asked.push_back(link(i));
        }
        // The newcomer's list has room only once every stalled reader has gone.
        master.limits.queuedListBytes = 1024;
        AskedList(master, link(kReaders), now + 1000 + StallMs(master, asked));
        for (int i = 0; i < kReaders; ++i)
            EXPECT_FALSE(master.peer.IsConnected(link(i))) << i;
        // They read again.
        std::vector<RawHost*> closed(all.begin(), all.begin() + kReaders);
        EXPECT_TRUE(PumpRaw(master, closed,
                            [&]
                            {
                                for (RawHost* r : closed)
                                    if (!r->ended)
                                        return false;
                                return true;
                            }));
        for (int i = 0; i < kReaders; ++i)
        {
            SCOPED_TRACE(i);
            RawHost& r = *readers[i];
            ASSERT_EQ(r.Heard(kIDNoFreeIncomingConnections), 1);
            std::string line;
            for (const PeerPacket& p : r.heard)
                if (p.data[0] == kIDNoFreeIncomingConnections)
                    line = ReasonOf(p);
            EXPECT_EQ(line.find("closed the link with " + link(i).ToString() + ": "), 0u) << line;
            EXPECT_NE(line.find(" bytes of host lists unread for "), std::string::npos) << line;
            EXPECT_NE(line.find("and the lists' bytes are full"), std::string::npos) << line;
            EXPECT_FALSE(r.turnedAway);
        }
        EXPECT_EQ(master.peer.GetLinksClosing(), 0u);
        int logged = 0;
        for (const std::string& line : lines)
            logged += line.find(" bytes of host lists unread for ") != std::string::npos;
        EXPECT_EQ(logged, kReaders);
        // The closed readers' addresses dial again, and one the master has never seen.
        std::vector<std::unique_ptr<RawHost>> again;
        for (int i = 0; i < kReaders; ++i)
            again.emplace_back(new RawHost(master.address, Spread(i)));
        again.emplace_back(new RawHost(master.address, Spread(kReaders + 1)));
        ASSERT_TRUE(PumpRaw(master, Pointers(again), [&] { return AllConnected(Pointers(again)); }));
        ASSERT_TRUE(PumpRaw(master, Pointers(again),
                            [&]
                            {
                                for (const auto& r : again)
                                    if (master.LinksOf(r->peer.GetInternalID().binaryAddress) == 0)
                                        return false;
                                return true;
                            }));
        for (int i = 0; i < kReaders; ++i)
            EXPECT_FALSE(master.FirstTimeLink(again[i]->peer.GetInternalID().binaryAddress)) << i;
        EXPECT_TRUE(master.FirstTimeLink(again.back()->peer.GetInternalID().binaryAddress));
    }
}
} // namespace master_test
