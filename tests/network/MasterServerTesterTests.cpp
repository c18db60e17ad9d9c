// The connection tester: the NAT test, the connect-back test and its limits.
#include <gtest/gtest.h>

#include "tests/network/MasterServerTestSupport.h"

// In the helpers' namespace: a unity build puts other files beside these, so no using-directive.
namespace master_test
{

TEST_F(MasterServerTest, ConnectionTestResultsFromTheTester)
{
    struct Case
    {
        int natType;
        int result;
    };
    const Case cases[] = {{3, 5}, {0, 2}, {1, 7}, {2, 8}, {4, 6}, {7, -2}};
    for (const Case& c : cases)
    {
        Logged().clear();
        masterserver::ConnectionTester tester;
        tester.natType = c.natType;
        Host host{SystemAddress()};
        host.core.SetConnectionTesterAddress(tester.address);
        EXPECT_EQ(host.core.TestConnection(true, false), -1);
        ASSERT_TRUE(PumpUntil(tester, {&host}, [&] { return host.core.GetLastTestResult() != -1; }))
            << c.natType;
        EXPECT_EQ(host.core.GetLastTestResult(), c.result) << c.natType;
        EXPECT_EQ(LoggedCount("Connection Tester returned invalid NAT type."), c.result == -2 ? 1 : 0);

        // Without force the stored result comes back and the tester is not asked again.
        EXPECT_EQ(host.core.TestConnection(true, false), c.result);
        PumpUntil(
            tester, {&host}, [] { return false; }, 50);
        EXPECT_EQ(tester.Count(kIDNatTypeDetectionRequest), 1);
        EXPECT_EQ(tester.Count(kIDConnectionRequestAccepted) + tester.Count(kIDNewIncomingConnection), 1);

        // A new tester port resets the result.
        SystemAddress other = tester.address;
        other.port = static_cast<uint16_t>(other.port + 1);
        host.core.SetConnectionTesterAddress(other);
        EXPECT_EQ(host.core.GetLastTestResult(), -1);
        EXPECT_EQ(host.core.TestConnection(true, false), -1);
    }
}

TEST_F(MasterServerTest, PublicAddressTestPortBlockedConnectableOrNoServer)
{
    for (const bool blocked : {true, false})
    {
        masterserver::ConnectionTester tester;
        tester.portBlocked = blocked;
        Host host{SystemAddress()};
        ASSERT_EQ(host.core.InitializeServer(4, 0, false), 0);
        host.core.SetConnectionTesterAddress(tester.address);
        host.core.GetConnectionTest()->SetPublicAddressTest([] { return true; });
        EXPECT_EQ(host.core.TestConnection(false, true), -1);
        ASSERT_TRUE(PumpUntil(tester, {&host}, [&] { return host.core.GetLastTestResult() != -1; }));
        EXPECT_EQ(host.core.GetLastTestResult(), blocked ? 3 : 2);
        EXPECT_EQ(tester.Count(kNetMsgTesterRequest), 1);
    }
    masterserver::ConnectionTester tester;
    Host notServing{SystemAddress()};
    notServing.core.SetConnectionTesterAddress(tester.address);
    notServing.core.GetConnectionTest()->SetPublicAddressTest([] { return true; });
    EXPECT_EQ(notServing.core.TestConnection(false, true), 4);
}

TEST_F(MasterServerTest, ConnectionTestTimesOutAndRetriesOnlyAfterAMinute)
{
    double now = 1000;
    SystemAddress silent;
    SystemAddress::FromText("127.0.0.1", 9, silent); // nothing answers there
    Host host{SystemAddress()};
    host.core.SetConnectionTesterAddress(silent);
    host.core.GetConnectionTest()->SetClock([&] { return now; });
    EXPECT_EQ(host.core.TestConnection(true, false), -1);
    now += 61;
    host.core.PumpFrame();
    EXPECT_EQ(LoggedCount("Timeout during connection test"), 1);
    EXPECT_EQ(host.core.GetLastTestResult(), -2);
    EXPECT_EQ(host.core.TestConnection(true, false), -2);
    // A forced call: 61 seconds have passed since the failed test started, so a new one runs.
    EXPECT_EQ(host.core.TestConnection(true, true), -1);
    EXPECT_EQ(host.core.GetConnectionTest()->GetState(), 1);
}

// 70 idle links from 10 addresses against a tester of 62 links: an address holds only its share,
// the quietest make room, honest clients are served, idle links close, and the flood is logged a
// line per kind and address.
TEST_F(MasterServerTest, TheConnectionTesterKeepsRoomForHonestClients)
{
    masterserver::Service::LinkLimits limits;
    limits.links = 62;
    limits.linksPerAddress = 8;
    masterserver::ConnectionTester tester("127.0.0.1", 0, limits);
    std::vector<std::string> lines;
    tester.log = [&](const std::string& line) { lines.push_back(line); };
    // Each dial is waited for until it is up or has ended, however slow the machine.
    auto answered = [](const std::vector<std::unique_ptr<RawHost>>& links)
    {
        size_t ended = 0;
        for (const auto& l : links)
        {
            if (!l->Connected() && !l->ended)
                return size_t(0);
            ended += l->ended;
        }
        return ended + 1;
    };
    std::vector<std::unique_ptr<RawHost>> one = Links(tester.address, 12, 1, 10);
    std::vector<RawHost*> all = Pointers(one);
    const uint32_t address = one[0]->peer.GetInternalID().binaryAddress;
    EXPECT_TRUE(PumpRaw(tester, all, [&] { return answered(one) == 3 && tester.LinksOf(address) == 8; }))
        << tester.LinksOf(address);
    std::vector<std::unique_ptr<RawHost>> idle = Links(tester.address, 2, 10, 7);
    for (const auto& l : idle)
        all.push_back(l.get());
    EXPECT_TRUE(PumpRaw(tester, all, [&] { return answered(idle) > 0; }));
    EXPECT_LE(tester.LinkCount(), 62u);
    // Past their first round trips, the quietest may make room.
    PumpRaw(
        tester, all, [] { return false; }, 500);
    for (int c = 0; c < 4; ++c)
    {
        Logged().clear();
        Host host{SystemAddress()};
        host.core.SetConnectionTesterAddress(tester.address);
        EXPECT_EQ(host.core.TestConnection(true, false), -1);
        ASSERT_TRUE(PumpUntil(tester, {&host},
                              [&]
                              {
                                  for (RawHost* r : all)
                                      r->Drain();
                                  return host.core.GetLastTestResult() != -1;
                              }))
            << c;
        EXPECT_EQ(host.core.GetLastTestResult(), 2) << c;
    }
    // Silent past the limit, the links close.
    tester.limits.idleLinkMs = 300;
    ASSERT_TRUE(PumpRaw(tester, all, [&] { return tester.LinkCount() == 0; }));
    int aboutOne = 0;
    for (const std::string& line : lines)
        aboutOne += line.find("127.0.12.1:") != std::string::npos;
    EXPECT_EQ(aboutOne, 3) << lines.size(); // a link refused, one closed to make room, one silent
}

// A connect-back is one at a time per address, whatever ports it asks for: of ten sockets that
// never answer, one hears the tester.
TEST_F(MasterServerTest, OneConnectBackAtATimePerAddress)
{
    masterserver::ConnectionTester tester;
    RawHost asker(tester.address, "127.0.0.2");
    ASSERT_TRUE(PumpRaw(tester, {&asker}, [&] { return asker.Connected(); }));
    std::vector<int> sockets;
    for (int i = 0; i < 10; ++i)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &at.sin_addr);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        socklen_t size = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
        sockets.push_back(fd);
        BitStream out;
        WriteTesterRequest(out, ntohs(at.sin_port));
        asker.peer.Send(out, kReliableOrdered, tester.address, false);
    }
    std::vector<bool> heard(sockets.size(), false);
    auto heardCount = [&]
    {
        uint8_t bytes[512];
        for (size_t i = 0; i < sockets.size(); ++i)
            while (recv(sockets[i], bytes, sizeof bytes, 0) > 0)
                heard[i] = true;
        return std::count(heard.begin(), heard.end(), true);
    };
    ASSERT_TRUE(PumpRaw(tester, {&asker},
                        [&] { return tester.Count(kNetMsgTesterRequest) == 10 && heardCount() > 0; }));
    // A connect-back sends its first datagram as it starts, and loopback delivers it at once.
    EXPECT_EQ(heardCount(), 1);
    EXPECT_EQ(tester.Dialling(), 1u);
    for (int fd : sockets)
        close(fd);
}
// A server peer on 127.0.0.2 that links to the tester from its own port too, and what it heard of
// the tester there: the connect-back's arrival, its own link's opening and how its dials ended, and
// the NAT test's answers.
struct TestedServer
{
    Peer peer;
    SystemAddress tester;
    int connectedBack = 0, opened = 0, alreadyConnected = 0, answers = 0;
    TestedServer(const SystemAddress& at, int slots, uint16_t port = 0) : tester(at)
    {
        peer.Startup(4, port, "127.0.0.2");
        peer.SetMaximumIncomingConnections(slots);
    }
    void Serve()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
        {
            if (p->sender != tester || p->data.empty())
                continue;
            const uint8_t id = p->data[0];
            connectedBack += p->local && id == kIDNewIncomingConnection;
            opened += p->local && id == kIDConnectionRequestAccepted;
            alreadyConnected += p->local && id == kIDAlreadyConnected;
            answers += !p->local && id == kIDNatTypeDetectionResult;
        }
    }
    void Dial() { peer.Connect(tester.ToString(false), tester.port, ""); }
    void AskNatTest()
    {
        BitStream nat;
        nat.WriteU8(kIDNatTypeDetectionRequest);
        peer.Send(nat, kReliableOrdered, tester, false);
    }
};

// Pumps the tester, the server and the test's asker (if any) until done.
template <class Done>
bool PumpServer(masterserver::ConnectionTester& tester, TestedServer& server, RawHost* asker, Done done,
                int timeoutMs = 20000)
{
    return PumpUntil(
        tester, {},
        [&]
        {
            server.Serve();
            if (asker)
                asker->Drain();
            return done();
        },
        timeoutMs);
}

// A connect-back ends with its outcome, whatever it is: the server reached (its link is closed at
// once and holds none of the server's slots), the server full, or the server already linked to the
// tester from the port (the test was asked on that link). The address may ask again at once, well
// before the dial's deadline of seven seconds.
TEST_F(MasterServerTest, AConnectBackEndsWithItsOutcome)
{
    enum Outcome
    {
        kReached,
        kServerFull,
        kAskedFromThePort
    };
    for (const Outcome outcome : {kReached, kServerFull, kAskedFromThePort})
    {
        SCOPED_TRACE(outcome == kReached      ? "reached"
                     : outcome == kServerFull ? "full"
                                              : "asked from the port");
        net_test::HeldLinkClock clock(1);
        masterserver::ConnectionTester tester;
        TestedServer server(tester.address, outcome == kServerFull ? 0 : 4);
        BitStream test;
        WriteTesterRequest(test, server.peer.GetBoundPort());
        std::unique_ptr<RawHost> made;
        RawHost* asker = nullptr;
        if (outcome == kAskedFromThePort)
        {
            server.Dial();
            ASSERT_TRUE(PumpServer(tester, server, asker, [&] { return server.opened == 1; }));
            server.peer.Send(test, kReliableOrdered, tester.address, false);
        }
        else
        {
            made.reset(new RawHost(tester.address, "127.0.0.2"));
            asker = made.get();
            ASSERT_TRUE(PumpRaw(tester, {asker}, [&] { return asker->Connected(); }));
            asker->peer.Send(test, kReliableOrdered, tester.address, false);
        }
        ASSERT_TRUE(PumpServer(tester, server, asker, [&] { return tester.Dialling() == 1; }));
        EXPECT_TRUE(PumpServer(
            tester, server, asker, [&] { return tester.Dialling() == 0; }, 2000));
        EXPECT_EQ(server.connectedBack, outcome == kReached ? 1 : 0);
        if (outcome == kReached)
        {
            EXPECT_TRUE(PumpServer(
                tester, server, asker, [&] { return server.peer.GetConnectionCount() == 0; }, 2000));
        }
        EXPECT_EQ(tester.LinkCount(), 1u);
    }
}

// The server's port links to the tester before the connect-back (the server asks on that link) or
// after it: its link is served either way, whatever the connect-back's end, and once it has been
// silent past the limit nothing of the tester's is left open.
TEST_F(MasterServerTest, ALinkFromAConnectBacksPortIsServed)
{
    for (const bool linkFirst : {true, false})
    {
        SCOPED_TRACE(linkFirst ? "the link first" : "the connect-back first");
        net_test::HeldLinkClock clock(1);
        masterserver::ConnectionTester tester;
        TestedServer server(tester.address, 4);
        BitStream test;
        WriteTesterRequest(test, server.peer.GetBoundPort());
        std::unique_ptr<RawHost> made;
        RawHost* asker = nullptr;
        if (linkFirst)
        {
            server.Dial();
            ASSERT_TRUE(PumpServer(tester, server, asker, [&] { return server.opened == 1; }));
            server.peer.Send(test, kReliableOrdered, tester.address, false);
            ASSERT_TRUE(PumpServer(tester, server, asker, [&] { return tester.Dialling() == 1; }));
        }
        else
        {
            made.reset(new RawHost(tester.address, "127.0.0.2"));
            asker = made.get();
            ASSERT_TRUE(PumpRaw(tester, {asker}, [&] { return asker->Connected(); }));
            asker->peer.Send(test, kReliableOrdered, tester.address, false);
            ASSERT_TRUE(PumpServer(tester, server, asker, [&] { return server.connectedBack == 1; }));
            server.Dial();
            ASSERT_TRUE(PumpServer(tester, server, asker,
                                   [&] { return server.opened + server.alreadyConnected > 0; }));
            EXPECT_EQ(server.opened, 1);
        }
        ASSERT_TRUE(PumpServer(tester, server, asker, [&] { return server.peer.GetConnectionCount() == 1; }));
        // A far end that is not one of our peers may take a connect-back beside its link from the same
        // port (ours answer that they are already connected): what comes on the connect-back, and its
        // end, leave the link served.
        const SystemAddress port = server.peer.GetInternalID();
        const size_t links = tester.LinkCount();
        for (const uint8_t id : {uint8_t(kIDDatabaseQueryReply), uint8_t(kIDDisconnectionNotification)})
        {
            PeerPacket onDial;
            onDial.sender = port;
            onDial.outgoing = true;
            onDial.local = id == kIDDisconnectionNotification;
            onDial.data = {id};
            tester.Handle(onDial, PeerTimeMs());
        }
        EXPECT_EQ(tester.LinkCount(), links);
        server.AskNatTest();
        EXPECT_TRUE(PumpServer(
            tester, server, asker, [&] { return server.answers == 1; }, 5000));
        made.reset();
        asker = nullptr;
        tester.limits.idleLinkMs = 300;
        EXPECT_TRUE(PumpServer(
            tester, server, asker,
            [&] { return tester.LinkCount() == 0 && tester.peer.GetConnectionCount() == 0; }, 5000))
            << tester.LinkCount() << " links kept, " << tester.peer.GetConnectionCount() << " open";
    }
}

// A host killed and started again on its game port ten times, its own link to the tester and the
// tester's connect-back to that port meeting in turn in both orders, the tester hearing the old
// link's loss before the new host comes or after it: each round the connect-back
// ends with its outcome (reached, or already linked from the port), the new link is served (its NAT
// test is answered) and the tester holds that one link of the host's; the dead one before it is
// gone with no trace on the new one. Once the last host is silent past the limit nothing is left.
TEST_F(MasterServerTest, AHostRestartedOnItsPortMeetsItsConnectBackInBothOrders)
{
    net_test::HeldLinkClock clock(1);
    masterserver::ConnectionTester tester;
    uint16_t port = 0;
    std::unique_ptr<TestedServer> server;
    for (int round = 0; round < 10; ++round)
    {
        const bool linkFirst = round % 2 == 0, lossFirst = round / 2 % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) +
                     (linkFirst ? ", the link first" : ", the connect-back first") +
                     (lossFirst ? ", the old link's loss first" : ", the new host first"));
        if (server)
        {
            // Killed: its link ends with no goodbye; the tester hears of it before the new host comes,
            // or after.
            server->peer.CloseConnection(tester.address, false);
            server.reset();
            if (lossFirst)
            {
                ASSERT_TRUE(PumpRaw(
                    tester, {}, [&] { return tester.LinkCount() == 0; }, 120000));
            }
        }
        server.reset(new TestedServer(tester.address, 4, port));
        ASSERT_TRUE(server->peer.IsActive());
        port = server->peer.GetBoundPort();
        BitStream test;
        WriteTesterRequest(test, port);
        std::unique_ptr<RawHost> asker;
        if (linkFirst)
        {
            server->Dial();
            ASSERT_TRUE(PumpServer(tester, *server, nullptr, [&] { return server->opened == 1; }));
            server->peer.Send(test, kReliableOrdered, tester.address, false);
            ASSERT_TRUE(PumpServer(tester, *server, nullptr, [&] { return tester.Dialling() == 1; }));
        }
        else
        {
            asker.reset(new RawHost(tester.address, "127.0.0.2"));
            ASSERT_TRUE(PumpRaw(tester, {asker.get()}, [&] { return asker->Connected(); }));
            asker->peer.Send(test, kReliableOrdered, tester.address, false);
            ASSERT_TRUE(PumpServer(tester, *server, asker.get(), [&] { return server->connectedBack == 1; }));
            server->Dial();
            ASSERT_TRUE(PumpServer(tester, *server, asker.get(),
                                   [&] { return server->opened + server->alreadyConnected > 0; }));
            EXPECT_EQ(server->opened, 1);
        }
        EXPECT_TRUE(PumpServer(tester, *server, asker.get(), [&] { return tester.Dialling() == 0; }));
        EXPECT_TRUE(
            PumpServer(tester, *server, asker.get(), [&] { return server->peer.GetConnectionCount() == 1; }));
        server->AskNatTest();
        EXPECT_TRUE(PumpServer(
            tester, *server, asker.get(), [&] { return server->answers == 1; }, 5000));
        EXPECT_EQ(server->connectedBack, linkFirst ? 0 : 1);
        EXPECT_TRUE(server->peer.IsConnected(tester.address));
        EXPECT_EQ(tester.LinkCount(), asker ? 2u : 1u);
        EXPECT_EQ(tester.peer.GetConnectionCount(), asker ? 2 : 1);
    }
    tester.limits.idleLinkMs = 300;
    EXPECT_TRUE(PumpServer(
        tester, *server, nullptr,
        [&] { return tester.LinkCount() == 0 && tester.peer.GetConnectionCount() == 0; }, 5000))
        << tester.LinkCount() << " links kept, " << tester.peer.GetConnectionCount() << " open";
}
} // namespace master_test
