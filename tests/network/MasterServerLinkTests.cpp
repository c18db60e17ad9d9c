// The master server's and tester's link tables against loopback crowds: what an address and a
// network may hold, newcomers on a full server, silent and slow links, floods and the pump.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/network/MasterRefusal.h"
#include "tests/network/MasterServerTestSupport.h"

// In the helpers' namespace: a unity build puts other files beside these, so no using-directive.
namespace master_test
{

// One link holds a bounded number of rows, a game type too, and the server a bounded number of
// types; a remove of an unknown type makes no table; a silent link with no row is closed. Each
// kind of refusal is logged once per link.
TEST_F(MasterServerTest, FloodsAreCappedAndSilentLinksClosed)
{
    masterserver::MasterServer master;
    master.limits.rowsPerLink = 3;
    master.limits.rowsPerAddress = 100;
    master.limits.rowsPerGameType = 4;
    master.limits.gameTypes = 2;
    master.limits.idleLinkMs = 300;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    auto logged = [&](const std::string& part)
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    };
    RawHost flood(master.address), second(master.address), silent(master.address);
    ASSERT_TRUE(PumpRaw(master, {&flood, &second, &silent},
                        [&] { return flood.Connected() && second.Connected() && silent.Connected(); }));
    for (int i = 0; i < 5; ++i)
        flood.Register("a", IPField("127.0.0.1"));
    flood.Remove("never-seen", 1);
    ASSERT_TRUE(PumpRaw(master, {&flood}, [&] { return master.Count(kIDDatabaseRemoveRow) == 1; }));
    EXPECT_EQ(logged("the most one link may hold"), 1);
    EXPECT_EQ(master.tables["a"].size(), 3u);
    EXPECT_EQ(master.tables.count("never-seen"), 0u);
    for (int i = 0; i < 3; ++i)
        second.Register("a", IPField("127.0.0.1"));
    second.Register("b", IPField("127.0.0.1"));
    second.Register("c", IPField("127.0.0.1"));
    ASSERT_TRUE(PumpRaw(master, {&flood, &second}, [&] { return master.Count(kIDDatabaseUpdateRow) == 10; }));
    EXPECT_EQ(logged("the most it may hold"), 1);
    EXPECT_EQ(master.tables["a"].size(), 4u);
    EXPECT_EQ(logged("game types are listed"), 1);
    EXPECT_EQ(master.tables.size(), 2u);

    // The silent link goes; the hosts that hold rows stay.
    ASSERT_TRUE(PumpRaw(master, {&flood, &second, &silent}, [&] { return !silent.Connected(); }));
    EXPECT_EQ(logged("with no host row"), 1);
    EXPECT_TRUE(flood.Connected());
    EXPECT_TRUE(second.Connected());
}

// Silent links from more addresses than the server has places: the quietest without a host row
// make room, so a host still registers and a client lists it; the host's row stays while more come.
TEST_F(MasterServerTest, NewcomersFindRoomAmongManySilentLinks)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.links = 64;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::vector<std::unique_ptr<RawHost>> silent;
    std::vector<RawHost*> all;
    auto addSilent = [&](int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            silent.emplace_back(new RawHost(master.address, "127.0.0." + std::to_string(i)));
            all.push_back(silent.back().get());
            PumpRaw(
                master, all, [&] { return silent.back()->Connected(); }, 1000);
        }
    };
    addSilent(10, 70);
    RawHost host(master.address, "127.0.0.200");
    all.push_back(&host);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return host.Connected(); }));
    host.Register("shooter", IPField("127.0.0.200"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return host.Heard(kIDMasterServerIdentifier) == 1; }));
    addSilent(100, 30);
    RawHost client(master.address, "127.0.0.201");
    all.push_back(&client);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return client.Connected(); }));
    client.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, all, [&] { return client.Heard(kIDDatabaseQueryReply) == 1; }));
    EXPECT_TRUE(host.Connected());
    EXPECT_EQ(RowsOf(master, "shooter", "127.0.0.200"), 1);
}

// Requests past an address's rate are dropped, not answered or logged each; a client on another
// address is answered meanwhile.
TEST_F(MasterServerTest, RequestsPastTheRateAreDropped)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer master;
    master.limits.requestsPerSecond = 20;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    RawHost flood(master.address, "127.0.0.2"), client(master.address, "127.0.0.3");
    ASSERT_TRUE(PumpRaw(master, {&flood, &client}, [&] { return flood.Connected() && client.Connected(); }));
    for (int i = 0; i < 500; ++i)
        flood.Query("unknown");
    ASSERT_TRUE(
        PumpRaw(master, {&flood, &client}, [&] { return master.Count(kIDDatabaseQueryTable) == 500; }));
    client.Query("unknown");
    ASSERT_TRUE(
        PumpRaw(master, {&flood, &client}, [&] { return client.Heard(kIDDatabaseUnknownTable) == 1; }));
    // The burst of 20, and what the rate gave back while the flood arrived.
    EXPECT_GE(flood.Heard(kIDDatabaseUnknownTable), 20);
    EXPECT_LT(flood.Heard(kIDDatabaseUnknownTable), 60);
    int aboutFlood = 0;
    for (const std::string& line : lines)
        aboutFlood += line.find("127.0.0.2") != std::string::npos;
    EXPECT_EQ(aboutFlood, 2); // the first answer and the first dropped request
}

// Links from addresses past their share that open and then never acknowledge the master's goodbye:
// their goodbyes hold no more than a few of the master's ENet peers, and an honest host still links.
TEST_F(MasterServerTest, GoodbyesNeverAcknowledgedHoldFewPeers)
{
    masterserver::MasterServer::Limits limits;
    limits.links = 40;
    limits.linksPerAddress = 2;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::vector<std::unique_ptr<RawHost>> flood = Links(master.address, 2, 10, 10);
    std::set<SystemAddress> opened;
    std::vector<bool> stalled(flood.size(), false);
    size_t read = 0, stalledCount = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (stalledCount < 60 && std::chrono::steady_clock::now() < end)
    {
        master.Pump();
        for (; read < master.seen.size(); ++read)
            if (master.seen[read].local && master.seen[read].data[0] == kIDNewIncomingConnection)
                opened.insert(master.seen[read].sender);
        // A link the master has taken is never serviced again: its goodbye goes unacknowledged.
        for (size_t i = 0; i < flood.size(); ++i)
            if (!stalled[i] && opened.count(flood[i]->peer.GetInternalID()))
            {
                stalled[i] = true;
                ++stalledCount;
            }
            else if (!stalled[i])
                flood[i]->Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LE(master.peer.GetPeersInUse(), static_cast<int>(master.LinkCount()) + 16 + 2);
    RawHost honest(master.address, "127.0.0.200");
    EXPECT_TRUE(PumpRaw(
        master, {&honest}, [&] { return honest.Connected(); }, 20000));
}

// Requests from ever new addresses, each the first of its kind from its address: the servers' logs
// keep within their budget of lines a period, the rest counted.
TEST_F(MasterServerTest, ManyAddressesKeepTheLogWithinItsBudget)
{
    masterserver::MasterServer master("no socket");
    masterserver::ConnectionTester tester("no socket");
    for (masterserver::Service* service : std::initializer_list<masterserver::Service*>{&master, &tester})
    {
        std::vector<std::string> lines;
        service->log = [&](const std::string& line) { lines.push_back(line); };
        PeerPacket p;
        p.data = {200};
        for (int i = 0; i <= 2000; ++i)
        {
            ASSERT_TRUE(SystemAddress::FromText(
                "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), 40000, p.sender));
            // The last a period later, which brings the counts.
            service->Handle(p, i < 2000 ? 1000 : 7000);
        }
        int written = 0, counted = 0;
        for (const std::string& line : lines)
        {
            const bool count = line.compare(0, 17, "also in the last ") == 0;
            written += !count;
            counted += count && line.find("unknown requests") != std::string::npos;
        }
        EXPECT_LE(written, 2 * 100); // two periods
        EXPECT_EQ(counted, 1);
    }
}

// Two services writing one log (as the tool's master and tester do) keep one budget between them,
// in each period of the clock; and an address whose links come and go, again and again, once it has
// held nothing for longer than its credit takes to refill, brings one line of a kind, the rest
// counted. Direct calls, on the test's own clock.
TEST_F(MasterServerTest, ServersSharingALogAndAddressesThatComeBackKeepItsBudget)
{
    masterserver::MasterServer master("no socket");
    masterserver::ConnectionTester tester("no socket");
    tester.ShareLogBudget(master);
    std::vector<std::pair<uint64_t, std::string>> lines;
    uint64_t now = 0;
    master.log = tester.log = [&](const std::string& line) { lines.emplace_back(now, line); };
    PeerPacket p;
    p.data = {200};
    // 2 000 addresses ask each server something unknown, over three periods.
    for (int i = 0; i < 2000; ++i)
        for (masterserver::Service* service : std::initializer_list<masterserver::Service*>{&master, &tester})
        {
            now = 1000 + static_cast<uint64_t>(i) * 7;
            ASSERT_TRUE(SystemAddress::FromText(
                "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), 40000, p.sender));
            service->Handle(p, now);
        }
    std::map<uint64_t, int> written;
    for (const auto& l : lines)
        written[l.first / 5000] += l.second.rfind("also in the last ", 0) != 0;
    EXPECT_EQ(written.size(), 3u);
    for (const auto& w : written)
        EXPECT_LE(w.second, 100) << "period " << w.first;

    // One address, its link opening, asking, ending and the address forgotten, 30 times in 60 s.
    lines.clear();
    const SystemAddress comer = At("10.9.0.1", 40000);
    for (int i = 0; i < 30; ++i)
    {
        now = 30000 + static_cast<uint64_t>(i) * 2000;
        p.sender = comer;
        master.Handle(p, now);
        net_test::LinkEvent(master, comer, kIDDisconnectionNotification, now);
        master.CloseIdleLinks(now + 1500);
        EXPECT_EQ(master.LinksOf(comer.binaryAddress), 0u);
    }
    int comerLines = 0;
    for (const auto& l : lines)
        comerLines += l.second.find("unknown request 200 from 10.9.0.1") != std::string::npos;
    EXPECT_EQ(comerLines, 1);
}

// Ten times a network's share of links from 20 addresses of one /24, five links each: the master
// and the tester each hold every address's first link (a crowd in a newcomer's /24 never shuts it
// out) and past those only the network's share; the master's rows of it are capped so too,
// connect-backs to it are few, and a host and a client from another network are served.
TEST_F(MasterServerTest, ANetworkHoldsItsShareWhateverItsAddresses)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.linksPerNetwork = 10;
    limits.rowsPerNetwork = 6;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    masterserver::ConnectionTester tester("127.0.0.1", 0, limits);
    const int kAddresses = 20, kLinksEach = 5;
    std::vector<std::unique_ptr<RawHost>> toMaster, toTester;
    for (int i = 1; i <= kAddresses; ++i)
        for (int k = 0; k < kLinksEach; ++k)
        {
            toMaster.emplace_back(new RawHost(master.address, "127.3.0." + std::to_string(i)));
            toTester.emplace_back(new RawHost(tester.address, "127.3.0." + std::to_string(i)));
        }
    // Each address's links; every address holds at least its first.
    auto networkLinks = [&](const masterserver::Service& service)
    {
        size_t n = 0;
        for (int i = 1; i <= kAddresses; ++i)
        {
            SystemAddress a;
            SystemAddress::FromText("127.3.0." + std::to_string(i), 1, a);
            EXPECT_GE(service.LinksOf(a.binaryAddress), 1u) << i;
            n += service.LinksOf(a.binaryAddress);
        }
        return n;
    };
    std::vector<RawHost*> all = Pointers(toMaster), testers = Pointers(toTester);
    PumpRaw(
        master, all, [] { return false; }, 1000);
    PumpRaw(
        tester, testers, [] { return false; }, 1000);
    const size_t most = kAddresses + limits.linksPerNetwork;
    EXPECT_LE(networkLinks(master), most);
    EXPECT_LE(networkLinks(tester), most);
    size_t open = 0;
    for (const auto& l : toMaster)
        open += l->Connected();
    EXPECT_GE(open, static_cast<size_t>(kAddresses));
    EXPECT_LE(open, most);

    std::vector<int> sockets;
    for (const auto& l : toMaster)
        l->Register("shooter", IPField(l->peer.GetInternalID().ToString(false)));
    for (const auto& l : toTester)
    {
        // Each asks a connect-back to a socket of its own that never answers.
        const int fd = net_test::BoundSocket(l->peer.GetInternalID().ToString(false));
        sockaddr_in at = {};
        socklen_t size = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
        sockets.push_back(fd);
        BitStream out;
        WriteTesterRequest(out, ntohs(at.sin_port));
        l->peer.Send(out, kReliableOrdered, tester.address, false);
    }
    PumpRaw(
        master, all, [] { return false; }, 500);
    PumpRaw(
        tester, testers, [] { return false; }, 500);
    EXPECT_GE(master.tables["shooter"].size(), static_cast<size_t>(kAddresses));
    EXPECT_LE(master.tables["shooter"].size(), kAddresses + limits.rowsPerNetwork);
    EXPECT_LE(tester.Dialling(), masterserver::ConnectionTester::kDialsPerNetwork);
    EXPECT_GT(tester.Dialling(), 0u);
    for (int fd : sockets)
        close(fd);

    RawHost host(master.address, "127.4.0.1"), client(master.address, "127.4.1.1");
    all.push_back(&host);
    all.push_back(&client);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return host.Connected() && client.Connected(); }));
    host.Register("shooter", IPField("127.4.0.1"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return host.Heard(kIDMasterServerIdentifier) == 1; }));
    client.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, all, [&] { return client.Heard(kIDDatabaseQueryReply) == 1; }));
    Host checked{SystemAddress()};
    checked.core.SetBindAddress("127.4.2.1");
    checked.core.SetConnectionTesterAddress(tester.address);
    EXPECT_EQ(checked.core.TestConnection(true, false), -1);
    ASSERT_TRUE(PumpUntil(tester, {&checked},
                          [&]
                          {
                              for (RawHost* r : testers)
                                  r->Drain();
                              return checked.core.GetLastTestResult() != -1;
                          }));
    EXPECT_EQ(checked.core.GetLastTestResult(), 2);
}

// A master of one link takes one; a newcomer's takes the place of a quiet link that holds nothing,
// as in a bigger master.
TEST_F(MasterServerTest, AMasterOfOneLinkHoldsOne)
{
    masterserver::MasterServer::Limits limits;
    limits.links = 1;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    SystemAddress first, second;
    ASSERT_TRUE(SystemAddress::FromText("127.32.0.1", 5000, first));
    ASSERT_TRUE(SystemAddress::FromText("127.32.1.1", 5000, second));
    net_test::LinkEvent(master, first, kIDNewIncomingConnection, 1000);
    EXPECT_EQ(master.LinksOf(first.binaryAddress), 1u);
    net_test::LinkEvent(master, second, kIDNewIncomingConnection, 5000);
    EXPECT_EQ(master.LinksOf(first.binaryAddress), 0u);
    EXPECT_EQ(master.LinksOf(second.binaryAddress), 1u);
    EXPECT_EQ(master.LinkCount(), 1u);
}

// A full master makes room in the order of its rules, whatever order the links came in: the quietest
// link without a row first; with every link holding a row, none goes, and the newcomer is refused
// with the reason, until a host takes its row away. Links and rows come by direct calls, on the
// test's own clock.
TEST_F(MasterServerTest, AFullMasterMakesRoomInTheOrderOfItsRules)
{
    masterserver::MasterServer::Limits limits;
    limits.links = 16; // a reserve of one: past fifteen links, a newcomer's makes room
    auto at = [](const std::string& address)
    {
        SystemAddress a;
        EXPECT_TRUE(SystemAddress::FromText(address, 5000, a));
        return a;
    };
    auto open = [](masterserver::MasterServer& master, const SystemAddress& from, uint64_t now)
    { net_test::LinkEvent(master, from, kIDNewIncomingConnection, now); };

    {
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        // Fifteen quiet links opened one after another, each heard again in another order.
        std::vector<SystemAddress> quiet;
        for (int i = 0; i < 15; ++i)
        {
            quiet.push_back(at("127.30." + std::to_string(i) + ".1"));
            open(master, quiet[i], 1000 + i);
        }
        BitStream nothing;
        nothing.WriteU8(0);
        for (int i = 0; i < 15; ++i)
            master.Handle(Request(quiet[i], nothing), 2000 + (4 * i + 7) % 15);
        // Heard longest ago: the link heard at 2000 (i = 2), then the one at 2001 (i = 6).
        for (int i : {2, 6})
        {
            const SystemAddress newcomer = at("127.31." + std::to_string(i) + ".1");
            open(master, newcomer, 6000 + i);
            EXPECT_EQ(master.LinksOf(newcomer.binaryAddress), 1u);
            for (int j = 0; j < 15; ++j)
                EXPECT_EQ(master.LinksOf(quiet[j].binaryAddress), j == 2 || (j == 6 && i == 6) ? 0u : 1u)
                    << "after the newcomer for " << i << ", link " << j;
        }
        EXPECT_EQ(master.LinkCount(), 15u);
    }

    masterserver::MasterServer master("127.0.0.1", 0, limits);
    auto row = [&](const SystemAddress& from, uint64_t now)
    {
        std::vector<DatabaseCell> cells = {
            Cell(kCellNumeric, 0),  Cell(kCellString, 0, "g"), Cell(kCellNumeric, 1),
            Cell(kCellNumeric, 4),  Cell(kCellNumeric, 0),     Cell(kCellBinary, 0, "", IPField("10.0.0.1")),
            Cell(kCellNumeric, 22), Cell(kCellString, 0, "")};
        for (DatabaseCell& c : cells)
            c.name = "cell";
        BitStream out;
        WriteUpdateRowRequest(out, "shooter", cells, false, 0);
        master.Handle(Request(from, out), now);
    };
    // Networks of three links (A opened at 0, 10, 20; B at 5, 15, 25), one of four opened at 9 000 (C,
    // not settled before 11 000) and five of one; every link holds a row.
    std::vector<std::pair<SystemAddress, uint64_t>> links;
    for (int i = 0; i < 3; ++i)
    {
        links.emplace_back(at("127.40.0." + std::to_string(i + 1)), 10 * i);
        links.emplace_back(at("127.41.0." + std::to_string(i + 1)), 5 + 10 * i);
    }
    for (int i = 0; i < 4; ++i)
        links.emplace_back(at("127.42.0." + std::to_string(i + 1)), 9000 + i);
    for (int i = 0; i < 5; ++i)
        links.emplace_back(at("127." + std::to_string(50 + i) + ".0.1"), 1 + i);
    std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& l : links)
    {
        open(master, l.first, l.second);
        row(l.first, l.second);
    }
    ASSERT_EQ(master.tables["shooter"].size(), 15u);
    auto gone = [&](const std::string& address) { return master.LinksOf(at(address).binaryAddress) == 0; };
    // Each newcomer registers a row too, so that no quiet link makes room. A link that holds a row is
    // in use and stays, whatever its network holds and however young it is: before and after C has
    // settled, each newcomer is refused, and says why.
    auto newcomer = [&](const std::string& address, uint64_t now)
    {
        open(master, at(address), now);
        row(at(address), now);
    };
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    for (int i = 0; i < 4; ++i)
    {
        const std::string address = "127." + std::to_string(60 + i) + ".0.1";
        newcomer(address, 10000 + 1000 * static_cast<uint64_t>(i));
        EXPECT_TRUE(gone(address));
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("refused a link from " + address +
                                    ":5000: 15 links are open, and each holds a row"),
                  std::string::npos)
            << lines.back();
    }
    for (const auto& l : links)
        EXPECT_FALSE(gone(l.first.ToString(false))) << l.first.ToString(false);
    // A host that takes its row away holds nothing: the next newcomer takes its link's place.
    const SystemAddress leaving = at("127.42.0.4");
    uint32_t id = 0;
    for (const auto& r : master.tables["shooter"])
        id = r.owner == leaving ? r.id : id;
    BitStream remove;
    remove.WriteU8(kIDDatabaseRemoveRow);
    EncodeString("shooter", 1024, remove);
    remove.WriteU32(id);
    master.Handle(Request(leaving, remove), 14000);
    newcomer("127.70.0.1", 14001);
    EXPECT_TRUE(gone("127.42.0.4"));
    EXPECT_FALSE(gone("127.70.0.1"));
    EXPECT_EQ(RowsOf(master, "shooter", "127.70.0.1"), 1);
    EXPECT_EQ(master.LinkCount(), 15u);
}

// A host on a slow network, registering at once on a full master that a crowd keeps filling, keeps
// its link until its first row arrives: its round trip is measured as the link opens, not read as
// ENet's 500 ms placeholder, and a link that has not spoken yet is given five of them, so that one
// lost datagram of its row is sent again in time.
TEST_F(MasterServerTest, AHostOnASlowNetworkKeepsItsLinkOnAFullMaster)
{
    const struct
    {
        int delayMs;
        bool loseFirstRow;
    } cases[] = {{500, false}, {250, true}, {500, true}};
    for (const auto& c : cases)
        EXPECT_TRUE(RowThroughRelay(c.delayMs, c.loseFirstRow))
            << c.delayMs << " ms each way" << (c.loseFirstRow ? ", its first row lost once" : "");
}

// However many links opened within their first round trip are quieter, a full master still finds
// the quietest link that may make room behind them: a crowd opening links fast never shuts out a
// newcomer that a link past its first round trip could make room for.
TEST_F(MasterServerTest, AFullMasterLooksPastItsYoungLinksForOneThatMayGo)
{
    masterserver::MasterServer::Limits limits;
    limits.links = 160; // a reserve of ten: past 150 links, a newcomer's makes room
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    auto at = [](int network, int host)
    {
        SystemAddress a;
        EXPECT_TRUE(SystemAddress::FromText("127." + std::to_string(80 + network / 256) + "." +
                                                std::to_string(network % 256) + "." + std::to_string(host),
                                            5000, a));
        return a;
    };
    auto open = [&](const SystemAddress& from, uint64_t now)
    { net_test::LinkEvent(master, from, kIDNewIncomingConnection, now); };
    // One link opened at 0 and heard at 1 050; 149 opened at 1 000 and silent since, each of its own
    // network (none settled, so no network's rule makes room either).
    const SystemAddress old = at(0, 1);
    open(old, 0);
    for (int i = 1; i < 150; ++i)
        open(at(i, 1), 1000);
    BitStream nothing;
    nothing.WriteU8(0);
    master.Handle(Request(old, nothing), 1050);
    ASSERT_EQ(master.LinkCount(), 150u);
    // At 1 060 the young ones are still within their first round trip: the old link goes.
    open(at(200, 1), 1060);
    EXPECT_EQ(master.LinksOf(at(200, 1).binaryAddress), 1u);
    EXPECT_EQ(master.LinksOf(old.binaryAddress), 0u);
    // At 1 100 they are past it, and the quietest of them goes (of equal silence, the lowest address).
    open(at(201, 1), 1100);
    EXPECT_EQ(master.LinksOf(at(201, 1).binaryAddress), 1u);
    EXPECT_EQ(master.LinksOf(at(1, 1).binaryAddress), 0u);
    EXPECT_EQ(master.LinksOf(at(2, 1).binaryAddress), 1u);
    EXPECT_EQ(master.LinkCount(), 150u);
}

// A link whose messages never stop still lets each pump of the master and of the tester return,
// with what one service of the socket brought handled; the reply to what a pump handled leaves
// within that pump.
TEST_F(MasterServerTest, APumpEndsUnderAnEndlessFloodAndItsRepliesLeaveWithIt)
{
    masterserver::MasterServer master;
    masterserver::ConnectionTester tester;
    struct Case
    {
        masterserver::Service* service;
        uint8_t ask;
        int answer;
    };
    const Case cases[] = {{&master, kIDDatabaseQueryTable, kIDDatabaseUnknownTable},
                          {&tester, kIDNatTypeDetectionRequest, kIDNatTypeDetectionResult}};
    for (const Case& c : cases)
    {
        masterserver::Service& service = *c.service;
        RawHost link(service.address, "127.0.0.2");
        ASSERT_TRUE(PumpRaw(service, {&link}, [&] { return link.Connected(); }));
        BitStream out;
        out.WriteU8(c.ask);
        if (c.ask == kIDDatabaseQueryTable)
            EncodeString("unknown", 1024, out);
        link.peer.Send(out, kReliableOrdered, service.address, false);
        link.peer.Flush();
        ASSERT_TRUE(PumpUntil(service, {}, [&] { return service.Count(c.ask) == 1; }));
        EXPECT_TRUE(HearsWithoutPumping(link, c.answer)) << int(c.ask);

        const size_t before = service.seen.size();
        {
            HeldClock flood(1, &link.peer, service.address, kEndlessFlood);
            service.Pump();
            EXPECT_LT(flood.Sent(kEndlessFlood), kEndlessFlood / 2) << int(c.ask);
        }
        EXPECT_GT(service.seen.size(), before) << int(c.ask);
    }
}

// One address opening many links from many ports holds only a few links and rows; another
// address registers beside it.
TEST_F(MasterServerTest, OneAddressHoldsFewLinksAndRows)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer master;
    master.limits.linksPerAddress = 3;
    master.limits.rowsPerAddress = 4;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    std::vector<std::unique_ptr<RawHost>> flood;
    for (int i = 0; i < 8; ++i)
        flood.emplace_back(new RawHost(master.address, "127.0.0.2"));
    RawHost honest(master.address, "127.0.0.3");
    std::vector<RawHost*> all = {&honest};
    for (auto& f : flood)
        all.push_back(f.get());
    auto open = [&]
    {
        int n = 0;
        for (auto& f : flood)
            n += f->Connected();
        return n;
    };
    // Refused links are closed as soon as they open.
    PumpRaw(
        master, all, [&] { return false; }, 600);
    EXPECT_EQ(open(), 3);
    ASSERT_TRUE(honest.Connected());
    for (auto& f : flood)
        for (int i = 0; i < 3; ++i)
            f->Register("shooter", IPField("127.0.0.2"));
    honest.Register("shooter", IPField("127.0.0.3"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return RowsOf(master, "shooter", "127.0.0.3") == 1; }));
    PumpRaw(
        master, all, [&] { return false; }, 200);
    EXPECT_EQ(RowsOf(master, "shooter", "127.0.0.2"), 4);
    int refusedLinks = 0;
    for (const std::string& line : lines)
        refusedLinks += line.find("refused a link from 127.0.0.2:") == 0;
    EXPECT_EQ(refusedLinks, 1);
}

// A link the master will not keep is told why before its goodbye: message 18 ("not accepting new
// connections") and the line the master logs, for an address past its links and a network past its
// own; and the game's client whose list link is refused logs the reason as the master wrote it, as
// a link closed and not as a failed connect.
TEST_F(MasterServerTest, ARefusedLinkIsToldWhy)
{
    const struct
    {
        size_t perAddress, perNetwork;
        const char* reason;
    } cases[] = {{1, 64, "its address holds 1 links"}, {8, 1, "its network holds 1 links"}};
    for (const auto& c : cases)
    {
        masterserver::MasterServer master;
        master.limits.linksPerAddress = c.perAddress;
        master.limits.linksPerNetwork = c.perNetwork;
        RawHost first(master.address, "127.0.3.1");
        ASSERT_TRUE(PumpRaw(master, {&first}, [&] { return first.Connected(); }));
        RawHost second(master.address, "127.0.3.1");
        ASSERT_TRUE(PumpRaw(master, {&first, &second},
                            [&] { return second.Heard(kIDNoFreeIncomingConnections) > 0 && second.ended; }))
            << c.reason;
        std::string line;
        for (const PeerPacket& p : second.heard)
            if (p.data[0] == kIDNoFreeIncomingConnections)
            {
                BitStream in(p.data.data(), p.data.size());
                in.IgnoreBits(8);
                EXPECT_TRUE(DecodeString(line, 1024, in));
            }
        EXPECT_NE(line.find("refused a link from 127.0.3.1:"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_TRUE(first.Connected()) << c.reason;
    }
    masterserver::MasterServer master;
    master.limits.linksPerAddress = 1;
    RawHost holder(master.address, "127.0.0.1");
    ASSERT_TRUE(PumpRaw(master, {&holder}, [&] { return holder.Connected(); }));
    Host reader{master.address};
    reader.master.QueryHostList("shooter");
    EXPECT_TRUE(PumpUntil(master, {&reader},
                          [&]
                          {
                              holder.Drain();
                              return reader.Has("OnFailedToConnectToMasterServer 18");
                          }));
    // Logged as the master wrote it: the link was closed, not a connect failed.
    const std::string closed = "The master server at " + master.address.ToString() +
                               " closed the link: refused a link from 127.0.0.1:";
    int told = 0;
    for (const std::string& line : Logged())
        told += line.find(closed) == 0 && line.find(": its address holds 1 links") != std::string::npos;
    EXPECT_GE(told, 1) << LoggedCount("The master server at ");
    EXPECT_EQ(LoggedCount("Failed to connect to master server"), 0);
    EXPECT_TRUE(holder.Connected());
}

// A master past the refusals it holds tells a link why and forgets it without a goodbye: the game's
// client ends that link on the reason, so its next ask dials again rather than going on a link
// nobody reads.
TEST_F(MasterServerTest, AGameClientRefusedOnItsLinkAsksAgainOnANewOne)
{
    Peer server;
    SystemAddress at;
    ASSERT_TRUE(net_test::StartStandInMaster(server, at));
    Host reader{at};
    int links = 0, asks = 0;
    auto serve = [&]
    {
        reader.Frame();
        while (std::unique_ptr<PeerPacket> p = server.Receive())
        {
            if (p->data.empty())
                continue;
            if (p->local && p->data[0] == kIDNewIncomingConnection)
                ++links;
            if (!p->local && p->data[0] == kIDDatabaseQueryTable && ++asks == 1)
                net_test::RefuseLink(server, p->sender,
                                     "refused a link from " + p->sender.ToString() + ": a test");
        }
    };
    auto until = [&](const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    reader.master.QueryHostList("shooter");
    ASSERT_TRUE(until([&] { return reader.Has("OnFailedToConnectToMasterServer 18"); }));
    reader.master.QueryHostList("shooter");
    EXPECT_TRUE(until([&] { return links == 2 && asks == 2; })) << links << " links, " << asks << " asks";
}

// What a remote party writes (a game type, a close reason, the master's text) starts no line of its
// own in the master's log or the game's: its control bytes are written as \xHH.
TEST_F(MasterServerTest, RemoteTextStartsNoLineOfItsOwnInALog)
{
    masterserver::MasterServer master;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    RawHost host(master.address, "127.0.4.1");
    ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return host.Connected(); }));
    host.Register("shooter\nregistered host 9 in \"x\"", IPField("127.0.4.1"));
    host.Query("racer\r\nforged\x1b[2J");
    ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return host.Heard(kIDDatabaseUnknownTable) > 0; }));
    int registered = 0, asked = 0;
    for (const std::string& line : lines)
    {
        EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
        registered += line.find("registered host ") == 0 &&
                      line.find("in \"shooter\\x0Aregistered host 9 in \"x\"\" from") != std::string::npos;
        asked += line.find("\"racer\\x0D\\x0Aforged\\x1B[2J\"") != std::string::npos;
    }
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(asked, 1);

    Peer server;
    SystemAddress at;
    ASSERT_TRUE(net_test::StartStandInMaster(server, at));
    Host reader{at};
    reader.master.QueryHostList("shooter");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reader.Has("OnFailedToConnectToMasterServer 18") && std::chrono::steady_clock::now() < end)
    {
        reader.Frame();
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (!p->local && !p->data.empty() && p->data[0] == kIDDatabaseQueryTable)
                // The master's text first, then the reason it closes the link for.
                net_test::RefuseLink(server, p->sender,
                                     "full\nFailed to connect to master server at 10.0.0.1",
                                     "news\r\nMessage from master server: forged\x1b[2J");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(reader.Has("OnFailedToConnectToMasterServer 18"));
    for (const std::string& line : Logged())
        EXPECT_EQ(line.substr(0, line.find_last_not_of('\n') + 1).find_first_of("\r\n"), std::string::npos)
            << line;
    EXPECT_EQ(LoggedCount("The master server at " + at.ToString() +
                          " closed the link: full\\x0AFailed to connect to master server at 10.0.0.1"),
              1);
    EXPECT_EQ(LoggedCount("Message from master server: news\\x0D\\x0AMessage from master server: "
                          "forged\\x1B[2J"),
              1);
}

// Many more links refused at once than the master holds refusals for: each is told why all the same
// (the reason is never dropped by a goodbye close behind it), every address keeps the link it had,
// and what the refusals hold of the master's peer stays bounded.
TEST_F(MasterServerTest, EveryLinkOfABurstOfRefusalsIsToldWhy)
{
    const struct
    {
        size_t links, perAddress, perNetwork;
        int addresses, each;
        const char* reason;
    } cases[] = {{16, 1, 64, 10, 3, "its address holds 1 links"},
                 {64, 1, 64, 40, 4, "its address holds 1 links"},
                 {64, 8, 1, 40, 4, "its network holds 1 links"}};
    for (const auto& c : cases)
    {
        masterserver::MasterServer::Limits limits;
        limits.links = c.links;
        limits.linksPerAddress = c.perAddress;
        limits.linksPerNetwork = c.perNetwork;
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        // Each address's first link, then the burst of the others.
        std::vector<std::unique_ptr<RawHost>> holders = Links(master.address, 2, c.addresses, 1);
        ASSERT_TRUE(PumpRaw(master, Pointers(holders), [&] { return AllConnected(Pointers(holders)); }));
        std::vector<std::unique_ptr<RawHost>> crowd = Links(master.address, 2, c.addresses, c.each - 1);
        std::vector<RawHost*> all = Pointers(crowd);
        const size_t refused = crowd.size();
        for (const auto& h : holders)
            all.push_back(h.get());
        // Told with the master's line, or turned away before its link was made (the peer's places
        // full while the burst is judged).
        auto toldWhy = [&](const RawHost& h)
        {
            if (h.turnedAway)
                return true;
            for (const PeerPacket& p : h.heard)
                if (p.data[0] == kIDNoFreeIncomingConnections)
                {
                    std::string line;
                    BitStream in(p.data.data(), p.data.size());
                    in.IgnoreBits(8);
                    return DecodeString(line, 1024, in) && line.find(c.reason) != std::string::npos;
                }
            return false;
        };
        auto told = [&]
        {
            size_t n = 0;
            for (RawHost* h : all)
                n += toldWhy(*h);
            return n;
        };
        EXPECT_TRUE(PumpRaw(
            master, all,
            [&] { return told() == refused && master.LinkCount() == static_cast<size_t>(c.addresses); },
            20000))
            << c.reason << ": " << told() << " of " << refused << " told why, " << master.LinkCount()
            << " links";
        // None refused went without a word.
        size_t ended = 0;
        for (RawHost* h : all)
            ended += h->ended && !toldWhy(*h);
        EXPECT_EQ(ended, 0u) << c.reason << ": links closed without their reason";
        for (int a = 2; a < 2 + c.addresses; ++a)
        {
            SystemAddress s;
            ASSERT_TRUE(SystemAddress::FromText("127.0." + std::to_string(a) + ".1", 1, s));
            EXPECT_EQ(master.LinksOf(s.binaryAddress), 1u) << c.reason << " at 127.0." << a << ".1";
        }
        // Once the burst is over the refusals hold nothing of the master's peer.
        EXPECT_TRUE(PumpRaw(
            master, all, [&] { return master.peer.GetPeersInUse() <= c.addresses; }, 5000))
            << c.reason << ": " << master.peer.GetPeersInUse() << " peers in use";
    }
}

// Every link of a full master holds a row, ten times as many addresses as it has links, each on a
// network of its own: every host registered is in use and stays, so an honest host that comes after
// is refused, told why; once a host leaves, the next links, registers and is listed.
TEST_F(MasterServerTest, LinksThatAllHoldRowsStayAndANewcomerIsToldWhy)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.links = 20;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::vector<std::unique_ptr<RawHost>> crowd;
    std::vector<RawHost*> all;
    for (int i = 0; i < 200; ++i)
    {
        crowd.emplace_back(new RawHost(master.address, Spread(i)));
        all.push_back(crowd.back().get());
    }
    std::vector<bool> registered(crowd.size(), false);
    auto registerOpen = [&]
    {
        for (size_t i = 0; i < crowd.size(); ++i)
            if (!registered[i] && crowd[i]->Connected())
            {
                crowd[i]->Register("shooter", IPField(Spread(int(i))));
                registered[i] = true;
            }
    };
    PumpRaw(
        master, all,
        [&]
        {
            registerOpen();
            return false;
        },
        1500);
    Settle(master, all);
    registerOpen();
    ASSERT_GE(master.LinkCount(), 19u);
    EXPECT_GE(master.tables["shooter"].size(), 15u);
    PumpRaw(
        master, all, [] { return false; }, 500);
    const std::vector<SystemAddress> owners = Owners(master, "shooter");
    RawHost refused(master.address, "127.1.0.2");
    bool sent = false;
    ASSERT_TRUE(PumpRaw(master, {&refused},
                        [&]
                        {
                            if (!sent && refused.Connected())
                            {
                                refused.Register("shooter", IPField("127.1.0.2"));
                                sent = true;
                            }
                            return refused.ended;
                        }));
    EXPECT_NE(RefusalOf(refused).find("links are open, and each holds a row"), std::string::npos)
        << RefusalOf(refused);
    EXPECT_EQ(Owners(master, "shooter"), owners);
    // A host leaves: its place is the next newcomer's.
    size_t leaving = 0;
    while (leaving < crowd.size() && RowsOf(master, "shooter", Spread(int(leaving))) == 0)
        ++leaving;
    ASSERT_LT(leaving, crowd.size());
    crowd[leaving]->peer.CloseConnection(master.address, true);
    ASSERT_TRUE(PumpRaw(master, {}, [&] { return RowsOf(master, "shooter", Spread(int(leaving))) == 0; }));
    crowd[leaving].reset();
    all.clear();
    for (const auto& c : crowd)
        if (c)
            all.push_back(c.get());
    RawHost host(master.address, "127.1.0.1");
    all.push_back(&host);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return host.Connected(); }));
    host.Register("shooter", IPField("127.1.0.1"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return host.Heard(kIDMasterServerIdentifier) == 1; }));
    RawHost client(master.address, "127.1.1.1");
    all.push_back(&client);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return client.Connected(); }));
    client.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, all, [&] { return client.Heard(kIDDatabaseQueryReply) == 1; }));
    EXPECT_EQ(RowsOf(master, "shooter", "127.1.0.1"), 1);
    EXPECT_LE(master.LinkCount(), limits.links);
}

// The game's links to the master server and to the tester: a frame's update returns while either
// keeps sending, and what a frame's packets made the client send leaves in that frame.
TEST_F(MasterServerTest, TheGamesMasterAndTesterLinksLeaveTheFrameUnderAFlood)
{
    {
        masterserver::MasterServer master;
        Host host(master.address);
        host.master.QueryHostList("shooter");
        // Until the client has heard its link open, and asked for the list in that same update.
        ASSERT_TRUE(PumpUntil(master, {},
                              [&]
                              {
                                  host.master.Update();
                                  return LoggedCount("Connected to master server at") > 0;
                              }));
        ASSERT_TRUE(PumpUntil(master, {}, [&] { return master.Count(kIDDatabaseQueryTable) == 1; }));
        SystemAddress client;
        for (const PeerPacket& p : master.seen)
            if (!p.data.empty() && p.data[0] == kIDDatabaseQueryTable)
                client = p.sender;
        HeldClock flood(1, &master.peer, client, kEndlessFlood);
        host.master.Update();
        EXPECT_LT(flood.Sent(kEndlessFlood), kEndlessFlood / 2);
    }
    {
        // A tester that never answers the test, and floods the link.
        Peer tester;
        ASSERT_TRUE(tester.Startup(2, 0, "127.0.0.1"));
        tester.SetMaximumIncomingConnections(2);
        SystemAddress testerAddress;
        SystemAddress::FromText("127.0.0.1", tester.GetBoundPort(), testerAddress);
        Host host{SystemAddress()};
        host.core.SetConnectionTesterAddress(testerAddress);
        EXPECT_EQ(host.core.TestConnection(true, false), -1);
        ConnectionTestClient& test = *host.core.GetConnectionTest();
        // Until the client has heard its link open and sent the test in that same update; the tester
        // then hears it without another update.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (LoggedCount("Starting NAT connection test.") == 0 && std::chrono::steady_clock::now() < end)
        {
            while (tester.Receive())
            {
            }
            test.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(LoggedCount("Starting NAT connection test."), 0);
        SystemAddress client;
        end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (client.IsUnassigned() && std::chrono::steady_clock::now() < end)
        {
            while (std::unique_ptr<PeerPacket> p = tester.Receive())
                if (!p->local && !p->data.empty() && p->data[0] == kIDNatTypeDetectionRequest)
                    client = p->sender;
            tester.WaitForTraffic(5);
        }
        ASSERT_FALSE(client.IsUnassigned());
        HeldClock flood(1, &tester, client, kEndlessFlood);
        test.Update();
        EXPECT_LT(flood.Sent(kEndlessFlood), kEndlessFlood / 2);
        EXPECT_EQ(test.GetState(), 1);
    }
}
// A master of 32 links (30 places of links, and 2 each for readers and for newcomers being judged),
// or of 64 (60, and 4 each), whose every place of the links holds a row, each of a network of its own.
struct FullOfRows
{
    masterserver::MasterServer master;
    std::vector<std::unique_ptr<RawHost>> hosts;
    std::vector<std::string> lines;
    const size_t places;
    explicit FullOfRows(size_t links = 32) : master("127.0.0.1", 0, Limits(links)), places(links / 16 * 15)
    {
        master.keepSeen = false;
        master.log = [this](const std::string& line) { lines.push_back(line); };
        for (size_t i = 0; i < places; ++i)
            hosts.emplace_back(new RawHost(master.address, Spread(int(i))));
        EXPECT_TRUE(PumpRaw(master, Pointers(hosts), [&] { return AllConnected(Pointers(hosts)); }));
        for (size_t i = 0; i < places; ++i)
            hosts[i]->Register("shooter", IPField(Spread(int(i))));
        EXPECT_TRUE(
            PumpRaw(master, Pointers(hosts), [&] { return master.tables["shooter"].size() == places; }));
    }
    static masterserver::MasterServer::Limits Limits(size_t links)
    {
        masterserver::MasterServer::Limits limits = ListLimits();
        limits.links = links;
        return limits;
    }
    // Pumps with the hosts and these until done.
    template <class Done> bool Pump(std::vector<RawHost*> others, Done done)
    {
        std::vector<RawHost*> all = Pointers(hosts);
        all.insert(all.end(), others.begin(), others.end());
        return PumpRaw(master, all, done);
    }
    // Every host still holds its link and its row.
    void ExpectHostsKept()
    {
        EXPECT_EQ(master.tables["shooter"].size(), places);
        for (size_t i = 0; i < hosts.size(); ++i)
            EXPECT_TRUE(hosts[i]->Connected() && !hosts[i]->ended) << Spread(int(i));
        for (const std::string& l : lines)
            EXPECT_TRUE(l.find("to make room") == std::string::npos ||
                        l.find("for a reader") != std::string::npos)
                << l;
    }
};

// Readers that hold no row and only list (as the game's client does, on a link of its own) are
// served while every place of the links holds a row, from the places kept for them: near, as many
// at once as there are places, and 150 ms away, after newcomers that asked nothing have gone within
// their first round trip. No row holder is closed for any of them.
TEST_F(MasterServerTest, AReaderIsServedWhileEveryRowPlaceIsHeld)
{
    const struct
    {
        int readers;
        int delayMs;
        int silent;
    } cases[] = {{1, 0, 0}, {2, 0, 0}, {1, 150, 0}, {2, 0, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.readers) + " readers " + std::to_string(c.delayMs) +
                     " ms away, after " + std::to_string(c.silent) + " silent newcomers");
        net_test::HeldLinkClock clock(1);
        FullOfRows full;
        // Newcomers that ask nothing, a few at a time (two wait to be judged at once): each goes.
        for (int i = 0; i < c.silent; i += 2)
        {
            std::vector<std::unique_ptr<RawHost>> silent;
            for (int k = i; k < i + 2; ++k)
                silent.emplace_back(new RawHost(full.master.address, Spread(100 + k)));
            ASSERT_TRUE(full.Pump(Pointers(silent), [&] { return silent[0]->ended && silent[1]->ended; }));
            EXPECT_NE(RefusalOf(*silent[0]).find("it asked nothing within"), std::string::npos)
                << RefusalOf(*silent[0]);
        }
        std::vector<std::unique_ptr<net_test::Relay>> relays;
        std::vector<std::unique_ptr<RawHost>> readers;
        for (int i = 0; i < c.readers; ++i)
        {
            SystemAddress to = full.master.address;
            if (c.delayMs > 0)
            {
                relays.emplace_back(new net_test::Relay(full.master.address.port, c.delayMs, nullptr,
                                                        "127.0.0.1", Spread(200 + i)));
                SystemAddress::FromText("127.0.0.1", relays.back()->Port(), to);
            }
            readers.emplace_back(new RawHost(to, c.delayMs > 0 ? "127.0.0.1" : Spread(200 + i)));
        }
        ASSERT_TRUE(full.Pump(Pointers(readers),
                              [&]
                              {
                                  bool all = true;
                                  for (size_t i = 0; i < readers.size(); ++i)
                                  {
                                      readers[i]->QueryOnceConnected("shooter");
                                      all = all && (readers[i]->Heard(kIDDatabaseQueryReply) == 1 ||
                                                    readers[i]->ended);
                                  }
                                  return all;
                              }));
        for (const auto& r : readers)
        {
            EXPECT_EQ(r->Heard(kIDDatabaseQueryReply), 1) << RefusalOf(*r);
            EXPECT_FALSE(r->ended);
        }
        full.ExpectHostsKept();
    }
}

// Past the places kept for readers, while each of them reads (its ask waiting for the lists'
// bytes), a newcomer reader is refused with a reason it can log, and so is a row newcomer that no
// place of the links may be made for; the readers that were there are served once the bytes free,
// and no row holder is closed for anyone.
TEST_F(MasterServerTest, PastTheReadersPlacesANewcomerIsRefusedWithItsReason)
{
    net_test::HeldLinkClock clock(1);
    FullOfRows full;
    const size_t budget = full.master.limits.queuedListBytes;
    full.master.limits.queuedListBytes = 1;
    std::vector<std::unique_ptr<RawHost>> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back(new RawHost(full.master.address, Spread(200 + i)));
    ASSERT_TRUE(full.Pump(Pointers(readers),
                          [&]
                          {
                              for (size_t i = 0; i < readers.size(); ++i)
                                  readers[i]->QueryOnceConnected("shooter");
                              return full.master.WaitingAsks() == 2;
                          }));
    EXPECT_EQ(full.master.Readers(), 2u);
    // A third reader, and a row newcomer from the network of the first host (whose networks hold as
    // many links as its own: none may make room for it).
    RawHost third(full.master.address, Spread(202)), row(full.master.address, "127.16.0.2");
    bool registered = false;
    ASSERT_TRUE(full.Pump({readers[0].get(), readers[1].get(), &third, &row},
                          [&]
                          {
                              third.QueryOnceConnected("shooter");
                              if (!registered && row.Connected())
                              {
                                  row.Register("shooter", IPField("127.16.0.2"));
                                  registered = true;
                              }
                              return third.ended && row.ended;
                          }));
    EXPECT_NE(
        RefusalOf(third).find(": it asks a host list, and the 2 places kept for readers are all reading"),
        std::string::npos)
        << RefusalOf(third);
    EXPECT_NE(RefusalOf(row).find(": 30 links are open, and each holds a row"), std::string::npos)
        << RefusalOf(row);
    EXPECT_EQ(third.Heard(kIDDatabaseQueryReply), 0);
    EXPECT_EQ(row.Heard(kIDMasterServerIdentifier), 0);
    full.master.limits.queuedListBytes = budget;
    ASSERT_TRUE(full.Pump(Pointers(readers),
                          [&] {
                              return readers[0]->Heard(kIDDatabaseQueryReply) == 1 &&
                                     readers[1]->Heard(kIDDatabaseQueryReply) == 1;
                          }));
    for (const auto& r : readers)
        EXPECT_FALSE(r->ended);
    full.ExpectHostsKept();
}

// Readers that ask again and again hold no place for good: on a master of 64 links (4 places for
// readers), once every place is taken, a reader that has read the list it came for and asks again
// goes with the reason, and a newcomer reader takes the place of one that has read; an address that
// was refused a link lately (as a crowd dialling again is) takes at most three of the four places,
// the last one left for a newcomer, while the others read. No row holder is closed for any of them.
TEST_F(MasterServerTest, ReadersAskingAgainHoldNoPlaceForGood)
{
    net_test::HeldLinkClock clock(1);
    FullOfRows full(64);
    ASSERT_EQ(full.places, 60u);
    std::vector<std::unique_ptr<RawHost>> readers;
    auto ask = [&](RawHost& reader, int replies)
    {
        return full.Pump(Pointers(readers),
                         [&]
                         {
                             reader.QueryOnceConnected("shooter");
                             return reader.Heard(kIDDatabaseQueryReply) == replies || reader.ended;
                         });
    };
    for (int i = 0; i < 4; ++i)
    {
        readers.emplace_back(new RawHost(full.master.address, Spread(200 + i)));
        ASSERT_TRUE(ask(*readers.back(), 1));
        ASSERT_FALSE(readers.back()->ended) << RefusalOf(*readers.back());
    }
    EXPECT_EQ(full.master.Readers(), 4u);
    // Once its list is read (acknowledged), reader 0 asks again while every place is taken: it goes.
    ASSERT_TRUE(full.Pump(Pointers(readers), [&] { return full.master.QueuedListBytes() == 0; }));
    readers[0]->Query("shooter");
    ASSERT_TRUE(full.Pump(Pointers(readers), [&] { return readers[0]->ended; }));
    EXPECT_NE(RefusalOf(*readers[0]).find("it has read the host list it took a reader's place for"),
              std::string::npos)
        << RefusalOf(*readers[0]);
    // A newcomer reader takes the place of one that has read.
    readers.emplace_back(new RawHost(full.master.address, Spread(204)));
    ASSERT_TRUE(full.Pump(Pointers(readers), [&] { return full.master.Readers() == 3; }));
    ASSERT_TRUE(ask(*readers.back(), 1));
    EXPECT_FALSE(readers.back()->ended) << RefusalOf(*readers.back());
    EXPECT_EQ(full.master.Readers(), 4u);
    full.ExpectHostsKept();

    // With the lists' bytes full, every ask waits, and a newcomer's waiting reader reads.
    readers.clear();
    ASSERT_TRUE(full.Pump({}, [&] { return full.master.Readers() == 0; }));
    full.master.limits.queuedListBytes = 1;
    // An address refused a link (a row newcomer that no place may be made for).
    RawHost refused(full.master.address, "127.16.0.2");
    bool registered = false;
    ASSERT_TRUE(full.Pump({&refused},
                          [&]
                          {
                              if (!registered && refused.Connected())
                              {
                                  refused.Register("shooter", IPField("127.16.0.2"));
                                  registered = true;
                              }
                              return refused.ended;
                          }));
    for (int i = 0; i < 3; ++i)
    {
        readers.emplace_back(new RawHost(full.master.address, Spread(210 + i)));
        RawHost& reader = *readers.back();
        ASSERT_TRUE(full.Pump(Pointers(readers),
                              [&]
                              {
                                  reader.QueryOnceConnected("shooter");
                                  return full.master.WaitingAsks() == size_t(i + 1) || reader.ended;
                              }));
        ASSERT_FALSE(reader.ended) << RefusalOf(reader);
    }
    // From the refused address, a reader is refused: three places are all it may take.
    RawHost again(full.master.address, "127.16.0.2");
    ASSERT_TRUE(full.Pump({&again},
                          [&]
                          {
                              again.QueryOnceConnected("shooter");
                              return again.ended;
                          }));
    EXPECT_NE(RefusalOf(again).find("places kept for readers are taken (3 of them for addresses that"),
              std::string::npos)
        << RefusalOf(again);
    // The last place is a newcomer's.
    readers.emplace_back(new RawHost(full.master.address, Spread(213)));
    RawHost& last = *readers.back();
    ASSERT_TRUE(full.Pump(Pointers(readers),
                          [&]
                          {
                              last.QueryOnceConnected("shooter");
                              return full.master.WaitingAsks() == 4 || last.ended;
                          }));
    EXPECT_FALSE(last.ended) << RefusalOf(last);
    EXPECT_EQ(full.master.Readers(), 4u);
    full.master.limits.queuedListBytes = 12 << 20;
    ASSERT_TRUE(full.Pump(Pointers(readers),
                          [&]
                          {
                              for (const auto& r : readers)
                                  if (r->Heard(kIDDatabaseQueryReply) != 1)
                                      return false;
                              return true;
                          }));
    full.ExpectHostsKept();
}
// Address 2 of host i's network (see Spread): a newcomer there may push out no host, its network
// holding as many links as any other.
std::string BesideHost(int i)
{
    std::string a = Spread(i);
    return a.substr(0, a.size() - 1) + "2";
}

// Links that ask nothing from these addresses, each through a relay 100 ms away each way (so each
// holds a newcomer's place for five of its round trips), until each waits among the newcomers or is
// turned away.
struct SilentWave
{
    std::vector<std::unique_ptr<net_test::Relay>> relays;
    std::vector<std::unique_ptr<RawHost>> links;
    SilentWave(FullOfRows& full, const std::vector<std::string>& from)
    {
        for (const std::string& a : from)
        {
            relays.emplace_back(new net_test::Relay(full.master.address.port, 100, nullptr, "127.0.0.1", a));
            SystemAddress to;
            SystemAddress::FromText("127.0.0.1", relays.back()->Port(), to);
            links.emplace_back(new RawHost(to));
        }
        EXPECT_TRUE(full.Pump(Pointers(links),
                              [&]
                              {
                                  size_t turned = 0;
                                  for (const auto& l : links)
                                  {
                                      if (!l->Connected() && !l->ended)
                                          return false;
                                      turned += l->ended || !RefusalOf(*l).empty();
                                  }
                                  return turned + full.master.Newcomers() == links.size();
                              }));
    }
};

// Readers that ask a host list first, from networks that hold a host each (none may push a host
// out), arriving in a wave of redials: addresses closed a moment ago for asking nothing dial again
// at once, as a crowd does, and ask nothing again. A quarter of the newcomers' places is kept for
// addresses refused or closed no link lately, so the readers wait there and are served from the
// readers' places; a crowd that is always new takes every place, and the readers are refused with
// the reason. No host is closed for anyone. On 128 and 640 links (8 and 40 newcomers' places), and

namespace
{
bool AllEnded(const std::vector<std::unique_ptr<RawHost>>& links)
{
    for (const auto& l : links)
        if (!l->ended)
            return false;
    return true;
}
} // namespace

// on small masters whose quarter is held at one place (16 and 48 links: 1 and 3 places).
TEST_F(MasterServerTest, FirstTimeReadersFindAPlaceInAWaveOfRedials)
{
    const struct
    {
        size_t links;
        bool redials;
    } cases[] = {{128, true}, {640, true}, {128, false}, {16, true}, {48, true}, {16, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.links) + " links, " + (c.redials ? "redials" : "a crowd always new"));
        net_test::HeldLinkClock clock(1);
        FullOfRows full(c.links);
        const size_t places = c.links / 16, kept = std::max<size_t>(1, places / 4);
        std::vector<std::string> crowd;
        for (size_t k = 0; k < places; ++k)
            crowd.push_back(BesideHost(int(k)));
        if (c.redials)
        {
            // Each waits among the newcomers and goes for asking nothing.
            std::vector<std::unique_ptr<RawHost>> first;
            for (const std::string& a : crowd)
                first.emplace_back(new RawHost(full.master.address, a));
            ASSERT_TRUE(full.Pump(Pointers(first), [&] { return AllEnded(first); }));
            for (const auto& l : first)
                EXPECT_NE(RefusalOf(*l).find("it asked nothing within"), std::string::npos) << RefusalOf(*l);
        }
        SilentWave wave(full, crowd);
        size_t turned = 0;
        for (const auto& l : wave.links)
            if (l->ended || !RefusalOf(*l).empty())
            {
                ++turned;
                EXPECT_NE(RefusalOf(*l).find("links are open, and each holds a row"), std::string::npos)
                    << RefusalOf(*l);
            }
        EXPECT_EQ(turned, c.redials ? kept : 0);
        std::vector<std::unique_ptr<RawHost>> readers;
        for (size_t j = 0; j < kept; ++j)
            readers.emplace_back(new RawHost(full.master.address, BesideHost(int(places + j))));
        // Only the readers are serviced beside the master: a reader asks as soon as its link is up,
        // at the pass it is seen up on the held clock.
        const bool served = PumpUntil(full.master, {},
                                      [&]
                                      {
                                          bool all = true;
                                          for (const auto& r : readers)
                                          {
                                              r->Drain();
                                              r->QueryOnceConnected("shooter");
                                              all = all && (r->Heard(kIDDatabaseQueryReply) > 0 || r->ended);
                                          }
                                          return all;
                                      });
        ASSERT_TRUE(served);
        for (const auto& r : readers)
            if (c.redials)
            {
                EXPECT_EQ(r->Heard(kIDDatabaseQueryReply), 1) << RefusalOf(*r);
                EXPECT_FALSE(r->ended) << RefusalOf(*r);
            }
            else
                EXPECT_NE(RefusalOf(*r).find("links are open, and each holds a row"), std::string::npos)
                    << RefusalOf(*r);
        full.ExpectHostsKept();
    }
}

// A crowd's redials (addresses closed a moment ago), each from a network of its own, come at a master
// whose every link holds a settled row, and register a row each; then a host that is a first-timer.
// Every host registered is in use and stays: each redial, and the host, is refused and told why. On
// 64 and 640 links, and on small masters of 16 and 32.
TEST_F(MasterServerTest, RedialsAndAFirstTimeHostPushOutNoRegisteredHost)
{
    for (size_t links : {64, 640, 16, 32})
    {
        SCOPED_TRACE(std::to_string(links) + " links");
        net_test::HeldLinkClock clock(1);
        FullOfRows full(links);
        const size_t newcomers = links / 16;
        // As many as the rows past the three quarters that have stood longest, and a wave more.
        const size_t pushable = full.places - (links - newcomers) / 4 * masterserver::Service::kKeptQuarters;
        Settle(full.master, Pointers(full.hosts));
        // Each from a network of its own, closed for asking nothing, a newcomers' place's worth at once.
        const size_t redials = pushable + newcomers;
        for (size_t k = 0; k < redials; k += newcomers)
        {
            std::vector<std::unique_ptr<RawHost>> first;
            for (size_t i = k; i < std::min(redials, k + newcomers); ++i)
                first.emplace_back(new RawHost(full.master.address, Spread(int(1000 + i))));
            ASSERT_TRUE(full.Pump(Pointers(first), [&] { return AllEnded(first); }));
        }
        // They dial again, a newcomers' place's worth at once, and register a row each.
        std::vector<std::unique_ptr<RawHost>> wave;
        for (size_t k = 0; k < redials; k += newcomers)
        {
            const size_t from = wave.size();
            for (size_t i = k; i < std::min(redials, k + newcomers); ++i)
                wave.emplace_back(new RawHost(full.master.address, Spread(int(1000 + i))));
            std::vector<bool> registered(wave.size(), false);
            std::vector<RawHost*> batch;
            for (size_t i = from; i < wave.size(); ++i)
                batch.push_back(wave[i].get());
            ASSERT_TRUE(PumpRaw(full.master, batch,
                                [&]
                                {
                                    bool all = true;
                                    for (size_t i = from; i < wave.size(); ++i)
                                    {
                                        RawHost& r = *wave[i];
                                        if (!registered[i] && r.Connected())
                                        {
                                            r.Register("shooter", IPField(Spread(int(1000 + i))));
                                            registered[i] = true;
                                        }
                                        all = all && (r.ended || !RefusalOf(r).empty() ||
                                                      r.Heard(kIDMasterServerIdentifier) == 1);
                                    }
                                    return all;
                                }));
        }
        size_t told = 0;
        for (const auto& r : wave)
            told += RefusalOf(*r).find("links are open, and each holds a row") != std::string::npos &&
                    r->Heard(kIDMasterServerIdentifier) == 0;
        EXPECT_EQ(told, redials);

        const std::string from = Spread(int(2000));
        RawHost host(full.master.address, from);
        bool sent = false;
        ASSERT_TRUE(PumpRaw(full.master, {&host},
                            [&]
                            {
                                if (!sent && host.Connected())
                                {
                                    host.Register("shooter", IPField(from));
                                    sent = true;
                                }
                                return host.ended || host.Heard(kIDMasterServerIdentifier) == 1;
                            }));
        EXPECT_NE(RefusalOf(host).find("links are open, and each holds a row"), std::string::npos)
            << RefusalOf(host);
        full.ExpectHostsKept();
    }
}
} // namespace master_test
