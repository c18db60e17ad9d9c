// Host lists asked by many readers behind one address or one network: each ask is served in its
// turn, never dropped in silence, while what they read moves. Real links on the held clock.
#include "tests/network/MasterServerTestSupport.h"

#include <random>

// In the helpers' namespace: a unity build puts other files beside these, so no using-directive.
namespace master_test
{
namespace
{
// A master whose "shooter" type holds `rows` rows of hosts on networks of their own, 20 a host; the
// readers' address keeps the allowance of 20 requests a second, which one such list overdraws.
struct ManyRowsMaster
{
    masterserver::MasterServer master;
    std::vector<std::unique_ptr<RawHost>> hosts;
    static masterserver::MasterServer::Limits Limits(size_t readersPerAddress)
    {
        masterserver::MasterServer::Limits limits;
        limits.rowsPerLink = limits.rowsPerAddress = limits.rowsPerNetwork = 20;
        limits.linksPerAddress = readersPerAddress;
        limits.linksPerNetwork = std::max<size_t>(limits.linksPerNetwork, readersPerAddress + 8);
        return limits;
    }
    ManyRowsMaster(int rows, size_t readersPerAddress) : master("127.0.0.1", 0, Limits(readersPerAddress))
    {
        master.keepSeen = false;
        for (int h = 0; h * 20 < rows; ++h)
            hosts.emplace_back(new RawHost(master.address, Spread(h)));
        EXPECT_TRUE(PumpRaw(master, Pointers(hosts), [&] { return AllConnected(Pointers(hosts)); }));
        for (size_t h = 0; h < hosts.size(); ++h)
            for (int i = 0; i < 20; ++i)
                hosts[h]->Register("shooter", IPField(Spread(int(h))), 22, std::string(100, 'c'));
        EXPECT_TRUE(PumpRaw(master, Pointers(hosts),
                            [&] { return master.tables["shooter"].size() == size_t(rows); }));
    }
};

// A master of a list of about 800 KB that keeps no seen rows, and readers each behind a relay of its
// own, `delayMs` away each way, from its own address 127.9.0.N of one network (a carrier's pool of
// addresses, one a reader), asking for the list.
struct RelayedListReaders
{
    LargeListReaders large;
    std::vector<std::unique_ptr<net_test::Relay>> relays;
    std::vector<std::unique_ptr<RawHost>> readers;

    void Make()
    {
        ASSERT_NO_FATAL_FAILURE(large.Make(0, 10));
        large.master.keepSeen = false;
    }
    void Add(int delayMs, const net_test::Relay::Filter& fromReader,
             const net_test::Relay::Filter& fromMaster)
    {
        relays.emplace_back(new net_test::Relay(large.master.address.port, delayMs, fromReader, "127.0.0.1",
                                                "127.9.0." + std::to_string(relays.size() + 1), nullptr,
                                                fromMaster));
        SystemAddress to;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relays.back()->Port(), to));
        readers.emplace_back(new RawHost(to, "127.0.0.1", size_t(16) << 20));
    }
    // Links every reader, gives their network a share of a quarter of the lists' bytes (a few
    // readers' rooms at a time) and has each ask for the list; `all` is what to pump from then on.
    void LinkAndAsk(std::vector<RawHost*>& all)
    {
        all = Pointers(readers);
        for (const auto& h : large.hosts)
            all.push_back(h.get());
        ASSERT_TRUE(PumpRaw(large.master, all, [&] { return AllConnected(Pointers(readers)); }));
        large.master.limits.queuedListBytes = size_t(2) << 20;
        for (auto& r : readers)
            r->Query("shooter");
    }
    bool EachReadOrEnded() const
    {
        for (const auto& r : readers)
            if (r->Heard(kIDDatabaseQueryReply) == 0 && !r->ended)
                return false;
        return true;
    }
    // Each reader read its list once and was told nothing.
    void ExpectEachReadOneList() const
    {
        for (size_t i = 0; i < readers.size(); ++i)
        {
            EXPECT_EQ(readers[i]->Heard(kIDDatabaseQueryReply), 1)
                << "reader " << i << ": " << RefusalOf(*readers[i]);
            for (const std::string& m : MessagesOf(*readers[i]))
                ADD_FAILURE() << "reader " << i << ": " << m;
        }
    }
};
} // namespace

// Readers on links of their own and the game's clients (RequestHostList), all behind one address,
// ask for a list of 400 and of 2 000 rows at once: one such list costs more than the address's
// allowance of a second, and every ask past it waits and is served in its turn, the others sharing
// the list the first paid for. Each gets one whole list; 9 readers and 3 Players, and ten times as
// many readers.
TEST_F(MasterServerTest, ReadersBehindOneAddressEachGetOneWholeList)
{
    const struct
    {
        int rows, readers, players;
    } cases[] = {{400, 9, 3}, {2000, 9, 3}, {400, 90, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.readers) + " readers and " + std::to_string(c.players) + " Players, " +
                     std::to_string(c.rows) + " rows");
        net_test::HeldLinkClock clock(1);
        ManyRowsMaster many(c.rows, size_t(c.readers + c.players));
        masterserver::MasterServer& master = many.master;
        std::vector<std::string> dropped;
        master.log = [&](const std::string& line)
        {
            if (line.find("dropped") != std::string::npos)
                dropped.push_back(line);
        };
        std::vector<std::unique_ptr<RawHost>> readers;
        for (int i = 0; i < c.readers; ++i)
            readers.emplace_back(new RawHost(master.address, "127.0.0.1", size_t(16) << 20));
        std::vector<std::unique_ptr<Host>> players;
        std::vector<Host*> frames;
        for (int i = 0; i < c.players; ++i)
        {
            players.emplace_back(new Host(master.address));
            frames.push_back(players.back().get());
        }
        std::vector<RawHost*> all = Pointers(readers);
        for (const auto& h : many.hosts)
            all.push_back(h.get());
        ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(Pointers(readers)); }));
        for (auto& r : readers)
            r->Query("shooter");
        for (auto& p : players)
            p->master.QueryHostList("shooter");
        auto listed = [&]
        {
            bool each = true;
            for (auto& r : readers)
            {
                r->Drain();
                each = each && r->Heard(kIDDatabaseQueryReply) >= 1;
            }
            for (auto& h : many.hosts)
                h->Drain();
            for (auto& p : players)
                each = each && p->Has("OnMasterServerEvent 4");
            return each;
        };
        EXPECT_TRUE(PumpUntil(master, frames, listed, 120000));
        for (size_t i = 0; i < readers.size(); ++i)
        {
            ASSERT_EQ(readers[i]->Heard(kIDDatabaseQueryReply), 1)
                << "reader " << i << ": " << RefusalOf(*readers[i]);
            const PeerPacket* list = nullptr;
            for (const PeerPacket& p : readers[i]->heard)
                list = p.data[0] == kIDDatabaseQueryReply ? &p : list;
            BitStream in(list->data.data(), list->data.size());
            in.IgnoreBits(8);
            uint32_t rows = 0;
            ASSERT_TRUE(in.ReadU32(rows));
            EXPECT_EQ(rows, uint32_t(c.rows)) << "reader " << i;
        }
        for (size_t i = 0; i < players.size(); ++i)
            EXPECT_EQ(players[i]->master.PollHostList().size(), size_t(c.rows)) << "Player " << i;
        EXPECT_TRUE(dropped.empty()) << dropped.front();
    }
}

// A reader asks again while it is still reading its first large list: the ask is not dropped as one
// of a link that does not read; it waits until the first is read and is then served.
TEST_F(MasterServerTest, AReaderAskingAgainWhileItReadsIsServedOnceItHasRead)
{
    net_test::HeldLinkClock clock(1);
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(1, 4));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    RawHost& reader = *readers.links[0];
    std::vector<RawHost*> all = Pointers(readers.links);
    for (const auto& h : readers.hosts)
        all.push_back(h.get());
    reader.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, all, [&] { return master.peer.GetPendingSends(readers.Link(0)) > 64; }));
    reader.Query("shooter");
    ASSERT_TRUE(
        PumpRaw(master, all, [&] { return reader.Heard(kIDDatabaseQueryReply) == 2 || reader.ended; }));
    EXPECT_EQ(reader.Heard(kIDDatabaseQueryReply), 2) << RefusalOf(reader);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("dropped"), std::string::npos) << line;
}
} // namespace master_test

namespace master_test
{
// 40 readers in one network (a carrier's pool of addresses, one a reader), each 100 ms away each way,
// ask a list of about 800 KB at once: with one in 50 of the master's large datagrams lost, and with
// one in 20 of every datagram lost both ways (at random, seeded). ENet's wait to send a lost datagram
// again doubles at each loss of it, to seconds, while what follows it is read: the reader's data on
// its way moves, and it is not closed as stalled. Their network's share of the lists' bytes holds
// only some of them at a time: the others' asks wait while the network's lists move, and every
// reader reads its list.
TEST_F(MasterServerTest, ReadersOfOneNetworkOnALossyFarLinkAllRead)
{
    for (const bool everyDatagram : {false, true})
    {
        SCOPED_TRACE(everyDatagram ? "one in 20 of every datagram lost" : "one in 50 of the large ones lost");
        net_test::HeldLinkClock clock(20);
        RelayedListReaders far;
        ASSERT_NO_FATAL_FAILURE(far.Make());
        masterserver::MasterServer& master = far.large.master;
        std::vector<std::string> lines;
        master.log = [&](const std::string& line)
        {
            if (line.find("dropped") != std::string::npos ||
                line.find("closed the link") != std::string::npos)
                lines.push_back(line);
        };
        for (int i = 0; i < 40; ++i)
        {
            auto count = std::make_shared<int>(0);
            auto random = std::make_shared<std::mt19937>(static_cast<unsigned>(i + 1));
            net_test::Relay::Filter fromMaster = [count](const uint8_t*, size_t length)
            { return length > 1000 && ++*count % 50 == 0; };
            net_test::Relay::Filter fromReader = nullptr;
            if (everyDatagram)
                fromMaster = fromReader = [random](const uint8_t*, size_t)
                { return std::uniform_int_distribution<int>(0, 19)(*random) == 0; };
            ASSERT_NO_FATAL_FAILURE(far.Add(100, fromReader, fromMaster));
        }
        std::vector<RawHost*> all;
        ASSERT_NO_FATAL_FAILURE(far.LinkAndAsk(all));
        size_t waited = 0;
        EXPECT_TRUE(PumpRaw(
            master, all,
            [&]
            {
                waited = std::max(waited, master.WaitingAsks());
                return far.EachReadOrEnded();
            },
            600000));
        // Some asks did wait for the network's share.
        EXPECT_GT(waited, 0u);
        far.ExpectEachReadOneList();
        for (const std::string& line : lines)
            ADD_FAILURE() << line;
    }
}

// One step past the readers above: as many readers as one network may link (64), 150 ms away each
// way, one in 20 of every datagram lost both ways. A reader's own link gives up, as the master's does,
// only on ENet's usual timeouts, never on its dial's 6 s: every reader reads its list, none closed as
// stalled nor told anything.
TEST_F(MasterServerTest, ANetworksWholeShareOfReadersOnALossyFarLinkAllRead)
{
    net_test::HeldLinkClock clock(20);
    RelayedListReaders far;
    ASSERT_NO_FATAL_FAILURE(far.Make());
    masterserver::MasterServer& master = far.large.master;
    // A reader that has read its list and stays silent is closed as idle in time: that is no line here.
    std::vector<std::string> lines;
    master.log = [&](const std::string& line)
    {
        if (line.find("dropped") != std::string::npos || line.find("unread") != std::string::npos)
            lines.push_back(line);
    };
    const int count = static_cast<int>(master.limits.linksPerNetwork);
    for (int i = 0; i < count; ++i)
    {
        auto random = std::make_shared<std::mt19937>(static_cast<unsigned>(100 + i));
        net_test::Relay::Filter lose = [random](const uint8_t*, size_t)
        { return std::uniform_int_distribution<int>(0, 19)(*random) == 0; };
        ASSERT_NO_FATAL_FAILURE(far.Add(150, lose, lose));
    }
    std::vector<RawHost*> all;
    ASSERT_NO_FATAL_FAILURE(far.LinkAndAsk(all));
    EXPECT_TRUE(PumpRaw(
        master, all, [&] { return far.EachReadOrEnded(); }, 1200000));
    far.ExpectEachReadOneList();
    for (const std::string& line : lines)
        ADD_FAILURE() << line;
}
} // namespace master_test
