// The master server's hosts that come after a crowd has filled it: each is listed and stays, or is
// told why it is not, and the master's log names every host it lost. Real links from many loopback
// addresses, on the held clock.
#include "tests/network/MasterServerTestSupport.h"

#include <map>
#include <random>

// In the helpers' namespace: a unity build puts other files beside these, so no using-directive.
namespace master_test
{
namespace
{
// A host as the game's client is one: it registers the moment its link opens.
struct LateHost
{
    std::unique_ptr<RawHost> link;
    bool sent = false;
    explicit LateHost(const SystemAddress& master, const std::string& from) : link(new RawHost(master, from))
    {
    }
    void Step()
    {
        link->Drain();
        if (!sent && link->Connected())
        {
            link->Register("shooter", IPField(link->peer.GetInternalID().ToString(false)));
            sent = true;
        }
    }
    // Refused by the master with its line, told a line, or turned away as it dialled (the peer's own
    // refusal, "not accepting new connections", which the game's client logs).
    bool Told() const { return link->turnedAway || !RefusalOf(*link).empty() || !MessagesOf(*link).empty(); }
    bool Listed(const masterserver::MasterServer& master) const
    {
        const SystemAddress self = link->peer.GetInternalID();
        auto found = master.tables.find("shooter");
        bool row = false;
        if (found != master.tables.end())
            for (const auto& r : found->second)
                row = row || r.owner == self;
        return row && link->Connected() && !link->ended && link->Heard(kIDMasterServerIdentifier) == 1;
    }
    std::string Why() const
    {
        std::string why = RefusalOf(*link);
        for (const std::string& m : MessagesOf(*link))
            why += " | " + m;
        return why;
    }
};

// Every row the master has held, and whether a line of its log named it as it went: a row that is
// gone with no line naming its host is one the master lost untold.
struct RowLedger
{
    std::map<uint32_t, std::string> held;
    std::set<uint32_t> named;
    std::vector<std::string> untold;
    void Heard(const std::string& line)
    {
        const size_t at = line.find("host ");
        if (at == std::string::npos ||
            (line.rfind("removed host", 0) != 0 && line.rfind("pushed out host", 0) != 0))
            return;
        named.insert(static_cast<uint32_t>(strtoul(line.c_str() + at + 5, nullptr, 10)));
    }
    void Look(const masterserver::MasterServer& master)
    {
        std::map<uint32_t, std::string> now;
        for (const auto& t : master.tables)
            for (const auto& r : t.second)
                now[r.id] = r.owner.ToString();
        for (const auto& was : held)
            if (!now.count(was.first) && !named.count(was.first))
                untold.push_back("host " + std::to_string(was.first) + " of " + was.second);
        held.swap(now);
    }
};

// A master of `links` links that a crowd of `crowdSize` one-row networks (twice the links, one per
// /24, each dialling again the moment its link closes) fills for `crowdMs` first; then `single`
// hosts each from a network of its own (100 ms apart) and `behindOne` hosts behind one address, a port each
// at once. After `stayMs` more each host is listed, its link and row kept, or was told why not; no
// row went without a line. The held clock moves `stepMs` a pass.
void LateHostsAfterACrowd(size_t links, int crowdSize, uint64_t crowdMs, int single, int behindOne,
                          uint64_t stayMs, uint64_t stepMs, int* listed = nullptr, int readers = 0)
{
    net_test::HeldLinkClock clock(stepMs);
    masterserver::MasterServer::Limits limits;
    limits.links = links;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    master.keepSeen = false;
    RowLedger ledger;
    master.log = [&](const std::string& line) { ledger.Heard(line); };
    DiallingCrowd crowd(master.address, 0, crowdSize);
    const uint64_t begin = PeerTimeMs();
    while (PeerTimeMs() < begin + crowdMs)
    {
        master.Pump();
        crowd.Step();
        ledger.Look(master);
        net_test::HeldLinkClock::Pass(0);
    }
    ASSERT_GE(master.LinkCount(), links / 2);
    // The single hosts one every 100 ms, then those behind one address at once.
    std::vector<std::unique_ptr<LateHost>> hosts;
    const uint64_t arrived = PeerTimeMs();
    const uint64_t last = arrived + 100 * static_cast<uint64_t>(single);
    while (PeerTimeMs() < last + stayMs)
    {
        const uint64_t now = PeerTimeMs();
        if (hosts.size() < static_cast<size_t>(single) && now >= arrived + 100 * hosts.size())
            hosts.emplace_back(new LateHost(master.address, Spread(2000 + static_cast<int>(hosts.size()))));
        if (hosts.size() == static_cast<size_t>(single) && now >= last)
            for (int i = 0; i < behindOne; ++i)
                hosts.emplace_back(new LateHost(master.address, "127.5.0.1"));
        master.Pump();
        crowd.Step();
        for (auto& h : hosts)
            h->Step();
        ledger.Look(master);
        net_test::HeldLinkClock::Pass(0);
    }
    int kept = 0;
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const LateHost& h = *hosts[i];
        const bool isListed = h.Listed(master);
        kept += isListed;
        EXPECT_TRUE(isListed || h.Told())
            << "host " << i << " from " << h.link->peer.GetInternalID().ToString()
            << ": neither listed nor told why (ended " << h.link->ended << ", turned away "
            << h.link->turnedAway << ", sent " << h.sent << ", heard " << h.link->heard.size() << ")";
        EXPECT_FALSE(isListed && !RefusalOf(*h.link).empty()) << h.Why();
    }
    EXPECT_TRUE(ledger.untold.empty())
        << ledger.untold.size() << " rows gone without a line, the first " << ledger.untold.front();
    EXPECT_EQ(crowd.lostUntold, 0);
    if (listed)
        *listed = kept;
    // Then readers behind one address ask the list at once: each gets one whole list, or is told why.
    std::vector<std::unique_ptr<RawHost>> asking;
    for (int i = 0; i < readers; ++i)
        asking.emplace_back(new RawHost(master.address, "127.6.0.1", size_t(16) << 20));
    const uint64_t asked = PeerTimeMs();
    auto answered = [&](const RawHost& r)
    { return r.Heard(kIDDatabaseQueryReply) > 0 || r.ended || !MessagesOf(r).empty(); };
    bool all = false;
    while (!all && PeerTimeMs() < asked + 60000)
    {
        master.Pump();
        crowd.Step();
        for (auto& h : hosts)
            h->Step();
        all = true;
        for (auto& r : asking)
        {
            r->Drain();
            r->QueryOnceConnected("shooter");
            all = all && answered(*r);
        }
        ledger.Look(master);
        net_test::HeldLinkClock::Pass(0);
    }
    for (size_t i = 0; i < asking.size(); ++i)
    {
        const RawHost& r = *asking[i];
        const bool told = r.turnedAway || !RefusalOf(r).empty() || !MessagesOf(r).empty();
        EXPECT_TRUE(r.Heard(kIDDatabaseQueryReply) == 1 || told)
            << "reader " << i << ": no list and no reason";
        if (r.Heard(kIDDatabaseQueryReply) == 1)
        {
            const PeerPacket* list = nullptr;
            for (const PeerPacket& p : r.heard)
                list = p.data[0] == kIDDatabaseQueryReply ? &p : list;
            BitStream in(list->data.data(), list->data.size());
            in.IgnoreBits(8);
            uint32_t rows = 0;
            EXPECT_TRUE(in.ReadU32(rows) && rows > 0) << "reader " << i;
        }
    }
    EXPECT_TRUE(ledger.untold.empty())
        << ledger.untold.size() << " rows gone without a line, the first " << ledger.untold.front();
}
} // namespace

// A crowd of one-row networks, twice the master's links, each dialling again the moment its link
// closes, fills the master; 20 single hosts and 8 behind one address come after it and register as
// their links open. 60 s later each is listed, or was told why not; no host went without a line in
// the master's log.
TEST_F(MasterServerTest, LateHostsAfterARedialingCrowdAreListedOrToldWhy)
{
    LateHostsAfterACrowd(100, 200, 10000, 20, 8, 60000, 5);
}

// Ten times as many late hosts, 200 single and 80 behind one address (past the links one address may
// hold), at a master of 400 links that a crowd of 800 fills.
TEST_F(MasterServerTest, TenTimesTheLateHostsAreListedOrToldWhy)
{
    LateHostsAfterACrowd(400, 800, 10000, 200, 80, 60000, 5);
}

// Random mixes, each judged by its own ledger: a crowd of some size at a master of some links, for
// some time, then late hosts single and behind one address, then readers behind one address asking a
// list at once. Every late host is listed or told why, every reader gets one whole list or is told
// why, and no row goes without a line.
TEST_F(MasterServerTest, RandomMixesOfCrowdsLateHostsAndReadersKeepTheLedger)
{
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const size_t links = size_t(pick(3, 12)) * 16;
        const int crowd = int(links) * pick(1, 3), single = pick(1, 30), behindOne = pick(1, 12);
        const int readers = pick(1, 12);
        SCOPED_TRACE(std::to_string(links) + " links, a crowd of " + std::to_string(crowd) + ", " +
                     std::to_string(single) + " single and " + std::to_string(behindOne) +
                     " hosts behind one address, " + std::to_string(readers) + " readers behind another");
        int listed = 0;
        LateHostsAfterACrowd(links, crowd, uint64_t(pick(2, 15)) * 1000, single, behindOne, 20000, 5, &listed,
                             readers);
    }
}
} // namespace master_test

namespace master_test
{
// A newcomer on a full master whose client has the verdict late (its process busy, its network slow
// one way): its time to ask runs from when the master hears the client has the verdict, not from the
// link's opening, so the row it sends the moment the verdict comes is judged, and takes the place a
// host that left meanwhile made. Held back 300 ms and 2 s, within the bound of a link that never
// acknowledges.
TEST_F(MasterServerTest, ANewcomersTimeToAskRunsFromWhenItsClientHasTheVerdict)
{
    for (uint64_t lateMs : {uint64_t(300), uint64_t(2000)})
    {
        SCOPED_TRACE(std::to_string(lateMs) + " ms late");
        net_test::HeldLinkClock clock(1);
        masterserver::MasterServer::Limits limits = ListLimits();
        limits.links = 32;
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        std::vector<std::string> lines;
        master.log = [&](const std::string& line) { lines.push_back(line); };
        std::vector<std::unique_ptr<RawHost>> hosts;
        for (int i = 0; i < 30; ++i)
            hosts.emplace_back(new RawHost(master.address, Spread(i)));
        ASSERT_TRUE(PumpRaw(master, Pointers(hosts), [&] { return AllConnected(Pointers(hosts)); }));
        for (int i = 0; i < 30; ++i)
            hosts[i]->Register("shooter", IPField(Spread(i)));
        ASSERT_TRUE(PumpRaw(master, Pointers(hosts), [&] { return master.tables["shooter"].size() == 30; }));
        Settle(master, Pointers(hosts));
        // The newcomer waits among the newcomers; then its client is not serviced for lateMs.
        RawHost late(master.address, "127.3.0.1");
        ASSERT_TRUE(PumpRaw(master, Pointers(hosts),
                            [&]
                            {
                                // Seen placed before its client hears the verdict that went with it.
                                if (master.Newcomers() == 1)
                                    return true;
                                late.peer.ServiceSocket();
                                return false;
                            }));
        hosts[0]->peer.CloseConnection(master.address, true);
        ASSERT_TRUE(PumpRaw(
            master, Pointers(hosts), [&] { return RowsOf(master, "shooter", Spread(0)) == 0; }, int(lateMs)));
        PumpRaw(
            master, Pointers(hosts), [] { return false; }, int(lateMs));
        bool sent = false;
        ASSERT_TRUE(PumpRaw(master, Pointers(hosts),
                            [&]
                            {
                                late.Drain();
                                if (!sent && late.Connected())
                                {
                                    late.Register("shooter", IPField("127.3.0.1"));
                                    sent = true;
                                }
                                return late.ended || late.Heard(kIDMasterServerIdentifier) == 1;
                            }));
        EXPECT_EQ(late.Heard(kIDMasterServerIdentifier), 1) << RefusalOf(late);
        EXPECT_EQ(RowsOf(master, "shooter", "127.3.0.1"), 1);
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("asked nothing"), std::string::npos) << line;
    }
}

// Eight hosts behind one address, a port each, register at a game type full of settled rows of
// networks that hold four of it each: each is a newcomer of its own, so each pushes out a row while
// the networks it pushes would still hold more than its own (three rows); the others are told why
// their rows are not listed.
TEST_F(MasterServerTest, HostsBehindOneAddressEachRegisterOrAreToldWhy)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.rowsPerGameType = 40;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    std::vector<std::unique_ptr<RawHost>> flood = Links(master.address, 2, 10, 1);
    ASSERT_TRUE(PumpRaw(master, Pointers(flood), [&] { return AllConnected(Pointers(flood)); }));
    for (auto& f : flood)
        for (int i = 0; i < 4; ++i)
            f->Register("shooter", IPField(f->peer.GetInternalID().ToString(false)));
    ASSERT_TRUE(PumpRaw(master, Pointers(flood), [&] { return master.tables["shooter"].size() == 40; }));
    Settle(master, Pointers(flood));
    std::vector<std::unique_ptr<RawHost>> nat;
    for (int i = 0; i < 8; ++i)
        nat.emplace_back(new RawHost(master.address, "127.0.0.200"));
    std::vector<RawHost*> all = Pointers(flood);
    for (const auto& n : nat)
        all.push_back(n.get());
    std::vector<bool> sent(nat.size(), false);
    ASSERT_TRUE(PumpRaw(master, all,
                        [&]
                        {
                            bool done = true;
                            for (size_t i = 0; i < nat.size(); ++i)
                            {
                                if (!sent[i] && nat[i]->Connected())
                                {
                                    nat[i]->Register("shooter", IPField("127.0.0.200"));
                                    sent[i] = true;
                                }
                                done = done && (nat[i]->Heard(kIDMasterServerIdentifier) == 1 ||
                                                !MessagesOf(*nat[i]).empty() || nat[i]->ended);
                            }
                            return done;
                        }));
    int registered = 0, told = 0;
    for (const auto& n : nat)
    {
        registered += n->Heard(kIDMasterServerIdentifier);
        const std::vector<std::string> messages = MessagesOf(*n);
        told +=
            !messages.empty() && messages.front().find("the game type holds 40 rows") != std::string::npos;
        EXPECT_FALSE(n->ended) << RefusalOf(*n);
    }
    EXPECT_EQ(registered, 3);
    EXPECT_EQ(told, 5);
    EXPECT_EQ(RowsOf(master, "shooter", "127.0.0.200"), 3);
    // Each row pushed out was told to its host, and has its line.
    int pushedLines = 0, pushedTold = 0;
    for (const std::string& line : lines)
        pushedLines += line.rfind("pushed out host", 0) == 0;
    for (const auto& f : flood)
        for (const std::string& m : MessagesOf(*f))
            pushedTold += m.rfind("pushed out host", 0) == 0;
    EXPECT_EQ(pushedLines, 3);
    EXPECT_EQ(pushedTold, 3);
}

// 300 hosts, each from an address of its own, register and then end their links at once, past the
// log's budget of lines: the master writes a line for every host it lost.
TEST_F(MasterServerTest, EveryHostLostHasItsLinePastTheLogsBudget)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.links = 640;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    master.keepSeen = false;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    std::vector<std::unique_ptr<RawHost>> hosts;
    for (int i = 0; i < 300; ++i)
        hosts.emplace_back(new RawHost(master.address, Spread(i)));
    ASSERT_TRUE(PumpRaw(master, Pointers(hosts), [&] { return AllConnected(Pointers(hosts)); }));
    for (int i = 0; i < 300; ++i)
        hosts[i]->Register("shooter", IPField(Spread(i)));
    ASSERT_TRUE(PumpRaw(master, Pointers(hosts), [&] { return master.tables["shooter"].size() == 300; }));
    // Half say goodbye, half go silent and are timed out.
    for (int i = 0; i < 300; i += 2)
        hosts[i]->peer.CloseConnection(master.address, true);
    ASSERT_TRUE(PumpRaw(master, Pointers(hosts), [&] { return master.tables["shooter"].size() == 150; }));
    for (int i = 1; i < 300; i += 2)
        hosts[i].reset();
    ASSERT_TRUE(PumpRaw(
        master, {}, [&] { return master.tables.count("shooter") == 0; }, 120000));
    std::set<std::string> named;
    for (const std::string& line : lines)
        if (line.rfind("removed host", 0) == 0)
            named.insert(line.substr(0, line.find(" from")));
    EXPECT_EQ(named.size(), 300u);
}

namespace
{
// The id the master gave a host's row (message 201), or 0.
uint32_t RowIdOf(const RawHost& host)
{
    for (const PeerPacket& p : host.heard)
        if (!p.data.empty() && p.data[0] == kIDMasterServerIdentifier)
        {
            BitStream in(p.data.data(), p.data.size());
            in.IgnoreBits(8);
            uint32_t id = 0;
            if (in.ReadU32(id))
                return id;
        }
    return 0;
}

// Sends the host's row again as the game's client does, its id once it has one.
void SendRow(RawHost& host, const std::string& table)
{
    std::vector<DatabaseCell> cells = {
        Cell(kCellNumeric, 0),  Cell(kCellString, 0, "g"),
        Cell(kCellNumeric, 1),  Cell(kCellNumeric, 4),
        Cell(kCellNumeric, 0),  Cell(kCellBinary, 0, "", IPField(host.peer.GetInternalID().ToString(false))),
        Cell(kCellNumeric, 22), Cell(kCellString, 0, "")};
    for (DatabaseCell& c : cells)
        c.name = "cell";
    const uint32_t id = RowIdOf(host);
    BitStream out;
    WriteUpdateRowRequest(out, table, cells, id != 0, id);
    host.peer.Send(out, kReliableOrdered, host.master, false);
}

int LinesStarting(const std::vector<std::string>& lines, const std::string& start)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.rfind(start, 0) == 0;
    return n;
}
} // namespace

// A full game type of settled hosts, and as many late hosts, every host sending its row every 10 s:
// a settled host's network would hold no more than a late one's after a swap, so none is pushed out,
// every read lists every settled host, and each late host is told why at each of its updates (message
// 202). Settled hosts of two rows a network still make room for late hosts of none, once each: the
// places settle, and no host is pushed out in turns. At the figures and ten times them.
TEST_F(MasterServerTest, EqualLateHostsPushOutNoSettledHostAtAFullGameType)
{
    struct Case
    {
        size_t places;
        int rowsPerSettled;
        int rounds;
    };
    for (const Case c : {Case{10, 1, 11}, Case{100, 1, 3}, Case{10, 2, 11}})
    {
        SCOPED_TRACE(std::to_string(c.places) + " places, settled hosts of " +
                     std::to_string(c.rowsPerSettled) + " rows");
        net_test::HeldLinkClock clock(5);
        masterserver::MasterServer::Limits limits;
        limits.rowsPerGameType = c.places;
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        master.keepSeen = false;
        std::vector<std::string> lines;
        master.log = [&](const std::string& line) { lines.push_back(line); };
        // Each host of an address and a /24 of its own; a settled host of two rows holds two links.
        std::vector<std::unique_ptr<RawHost>> settled, late;
        const size_t settledNetworks = c.places / static_cast<size_t>(c.rowsPerSettled);
        for (size_t i = 0; i < settledNetworks; ++i)
            for (int r = 0; r < c.rowsPerSettled; ++r)
                settled.emplace_back(new RawHost(master.address, "127.3." + std::to_string(i) + ".1"));
        for (size_t i = 0; i < c.places; ++i)
            late.emplace_back(new RawHost(master.address, "127.4." + std::to_string(i) + ".1"));
        RawHost reader(master.address, "127.5.0.1", 16 << 20);
        std::vector<RawHost*> all = Pointers(settled);
        for (const auto& h : late)
            all.push_back(h.get());
        all.push_back(&reader);
        ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
        for (auto& h : settled)
            SendRow(*h, "shooter");
        ASSERT_TRUE(PumpRaw(master, all, [&] { return master.tables["shooter"].size() == c.places; }));
        Settle(master, all);
        const uint64_t start = PeerTimeMs();
        int fullReads = 0;
        size_t pushedAfterFirst = 0;
        for (int round = 0; round < c.rounds; ++round)
        {
            ASSERT_TRUE(PumpRaw(master, all, [&] { return PeerTimeMs() >= start + 10000u * round; }));
            const int pushedBefore = LinesStarting(lines, "pushed out host");
            std::vector<size_t> told(late.size());
            for (size_t i = 0; i < late.size(); ++i)
                told[i] = MessagesOf(*late[i]).size();
            for (auto& h : settled)
                SendRow(*h, "shooter");
            for (auto& h : late)
                SendRow(*h, "shooter");
            // Each late host without a row hears why (or that its row was taken) for this update.
            ASSERT_TRUE(PumpRaw(master, all,
                                [&]
                                {
                                    for (size_t i = 0; i < late.size(); ++i)
                                        if (RowIdOf(*late[i]) == 0 && MessagesOf(*late[i]).size() == told[i])
                                            return false;
                                    return true;
                                }))
                << round;
            for (size_t i = 0; i < late.size(); ++i)
                if (RowIdOf(*late[i]) == 0)
                {
                    const std::string why = MessagesOf(*late[i]).back();
                    EXPECT_NE(why.find("refused a host row in \"shooter\""), std::string::npos) << why;
                    EXPECT_NE(why.find("the game type holds " + std::to_string(c.places) + " rows"),
                              std::string::npos)
                        << why;
                }
            if (round > 0)
                pushedAfterFirst +=
                    static_cast<size_t>(LinesStarting(lines, "pushed out host") - pushedBefore);
            // A reader lists every settled host that is still listed; with one row a network, all of them.
            const int replies = reader.Heard(kIDDatabaseQueryReply);
            reader.Query("shooter");
            ASSERT_TRUE(PumpRaw(master, all, [&] { return reader.Heard(kIDDatabaseQueryReply) > replies; }));
            std::vector<std::string> rows;
            ASSERT_TRUE(net_test::ListedLinkAddresses(reader.heard.back().data, &rows));
            EXPECT_EQ(rows.size(), c.places);
            const std::set<std::string> listed(rows.begin(), rows.end());
            size_t settledListed = 0;
            for (size_t i = 0; i < settledNetworks; ++i)
                settledListed += listed.count("127.3." + std::to_string(i) + ".1");
            fullReads += settledListed == settledNetworks;
        }
        EXPECT_EQ(pushedAfterFirst, 0u);
        if (c.rowsPerSettled == 1)
        {
            EXPECT_EQ(LinesStarting(lines, "pushed out host"), 0);
            EXPECT_EQ(fullReads, c.rounds);
            for (const auto& h : late)
                EXPECT_EQ(MessagesOf(*h).size(), static_cast<size_t>(c.rounds));
        }
        else
        {
            // Each push leaves the network it came from one row of the type: never twice a network.
            const int pushed = LinesStarting(lines, "pushed out host");
            EXPECT_GE(pushed, 1);
            EXPECT_LE(pushed, static_cast<int>(settledNetworks));
            EXPECT_EQ(fullReads, c.rounds);
        }
    }
}
} // namespace master_test

namespace master_test
{
// A master started under a crowd of 2 000 one-row networks that all dial it at once and again the
// moment a link is refused or closed, as after a restart: in every period of its log (5 s, on the
// held clock) it writes at most its budget of lines and one line of counts a kind besides, an
// address's line of a kind at most once, and a line for every host row it lost.
TEST_F(MasterServerTest, ARestartUnderARedialingCrowdKeepsTheLogWithinItsBudget)
{
    net_test::HeldLinkClock clock(10);
    masterserver::MasterServer master("127.0.0.1", 0);
    master.keepSeen = false;
    std::vector<std::pair<uint64_t, std::string>> lines;
    RowLedger ledger;
    master.log = [&](const std::string& line)
    {
        lines.emplace_back(PeerTimeMs(), line);
        ledger.Heard(line);
    };
    DiallingCrowd crowd(master.address, 0, 2000);
    const uint64_t begin = PeerTimeMs();
    while (PeerTimeMs() < begin + 20000)
    {
        master.Pump();
        crowd.Step();
        ledger.Look(master);
        net_test::HeldLinkClock::Pass(0);
    }
    std::map<uint64_t, int> written, counts;
    std::map<uint64_t, std::set<std::string>> kinds;
    std::map<std::pair<uint64_t, std::string>, int> perAddress;
    for (const auto& l : lines)
    {
        const uint64_t period = l.first / 5000;
        const std::string& line = l.second;
        if (line.rfind("also in the last ", 0) == 0)
        {
            ++counts[period];
            kinds[period].insert(line.substr(line.find(": ")));
        }
        else if (line.rfind("removed host", 0) != 0 && line.rfind("pushed out host", 0) != 0)
        {
            ++written[period];
            // The line's kind is its words up to the address, the address up to its port.
            const size_t at = line.find("127.");
            if (at != std::string::npos)
                ++perAddress[{period, line.substr(0, line.find(':', at))}];
        }
    }
    EXPECT_GE(written.size(), 2u);
    for (const auto& w : written)
    {
        EXPECT_LE(w.second, 100) << "period " << w.first;
        EXPECT_EQ(counts[w.first], static_cast<int>(kinds[w.first].size())) << "period " << w.first;
    }
    for (const auto& a : perAddress)
        EXPECT_EQ(a.second, 1) << a.first.second << " in period " << a.first.first;
    EXPECT_GT(crowd.told, 2000);
    EXPECT_TRUE(ledger.untold.empty())
        << ledger.untold.size() << " rows gone without a line, the first " << ledger.untold.front();
    EXPECT_EQ(crowd.lostUntold, 0);
}
} // namespace master_test
