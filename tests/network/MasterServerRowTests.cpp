// The master server's host rows and game types: what a link, an address and a network may hold, full
// game types and row bytes, incumbents against crowds, and the addresses a row publishes.
#include <gtest/gtest.h>

#include "tests/network/MasterServerTestSupport.h"

// In the helpers' namespace: a unity build puts other files beside these, so no using-directive.
namespace master_test
{

// A claimed address is dotted numbers or nothing: a name is not looked up (the server would wait on
// the resolver for every one a host sends), even one that names a loopback address.
TEST_F(MasterServerTest, ClaimedHostNamesAreNotResolved)
{
    masterserver::MasterServer master("no socket");
    std::vector<uint8_t> claimed = IPField("localhost");
    const std::vector<uint8_t> numeric = IPField("10.66.66.66");
    claimed.insert(claimed.end(), numeric.begin(), numeric.end());
    BitStream out;
    out.WriteU8(kIDDatabaseUpdateRow);
    EncodeString("shooter", 1024, out);
    out.WriteBit(false);
    out.WriteU8(6);
    for (const DatabaseCell& c :
         {Cell(kCellNumeric, 0), Cell(kCellString, 0, "g"), Cell(kCellNumeric, 1), Cell(kCellNumeric, 4),
          Cell(kCellNumeric, 0), Cell(kCellBinary, 0, "", claimed)})
    {
        EncodeString("cell", 1024, out);
        WriteDatabaseCell(out, c);
    }
    PeerPacket p;
    p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    ASSERT_TRUE(SystemAddress::FromText("192.168.1.7", 40000, p.sender));
    master.Handle(p, 0);
    ASSERT_EQ(master.tables["shooter"].size(), 1u);
    EXPECT_EQ(Fields(master.tables["shooter"][0].cells[5].binary),
              (std::vector<std::string>{"192.168.1.7", "10.66.66.66"}));
}

// A row is kept up to a size: the largest the game's client can send is, one with a cell of 8 KiB
// on top is not.
TEST_F(MasterServerTest, RowsAreKeptUpToASize)
{
    masterserver::MasterServer master("no socket");
    master.limits.rowsPerLink = master.limits.rowsPerAddress = 10;
    // The code table's longest code is that of byte 1.
    const std::string longest(1024, '\x01');
    std::vector<uint8_t> addresses;
    for (int i = 0; i < kMaxInterfaceAddresses; ++i)
    {
        const std::vector<uint8_t> field = IPField("192.168.100.10" + std::to_string(i % 10));
        addresses.insert(addresses.end(), field.begin(), field.end());
    }
    std::vector<DatabaseCell> cells = {Cell(kCellNumeric, 1),     Cell(kCellString, 0, longest),
                                       Cell(kCellNumeric, 1000),  Cell(kCellNumeric, 1000),
                                       Cell(kCellNumeric, 1),     Cell(kCellBinary, 0, "", addresses),
                                       Cell(kCellNumeric, 65535), Cell(kCellString, 0, longest)};
    const char* const names[8] = {
        "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
        "Port", "Comment"};
    for (int i = 0; i < 8; ++i)
        cells[i].name = names[i];
    PeerPacket p;
    ASSERT_TRUE(SystemAddress::FromText("192.168.1.7", 40000, p.sender));
    for (const bool tooLarge : {false, true})
    {
        if (tooLarge)
            cells.push_back(Cell(kCellBinary, 0, "", std::vector<uint8_t>(8192, 7)));
        BitStream out;
        WriteUpdateRowRequest(out, longest, cells, false, 0);
        p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
        master.Handle(p, 0);
        EXPECT_EQ(master.tables[longest].size(), 1u) << tooLarge;
    }
}

// A host's private addresses reach only clients on its own address; others get the link's address.
TEST_F(MasterServerTest, PrivateAddressesOnlyForTheHostsNetwork)
{
    masterserver::MasterServer master;
    RawHost host(master.address, "127.0.0.2");
    ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return host.Connected(); }));
    std::vector<uint8_t> claimed = IPField("127.0.0.2");
    const std::vector<uint8_t> lan = IPField("10.66.66.66");
    claimed.insert(claimed.end(), lan.begin(), lan.end());
    host.Register("shooter", claimed);
    ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return host.Heard(kIDMasterServerIdentifier) == 1; }));
    const struct
    {
        const char* from;
        std::vector<std::string> listed;
    } cases[] = {
        {"127.0.0.2", {"127.0.0.2", "10.66.66.66"}},
        {"127.0.0.3", {"127.0.0.2"}},
    };
    for (const auto& c : cases)
    {
        RawHost client(master.address, c.from);
        ASSERT_TRUE(PumpRaw(master, {&host, &client}, [&] { return client.Connected(); })) << c.from;
        client.Query("shooter");
        ASSERT_TRUE(
            PumpRaw(master, {&host, &client}, [&] { return client.Heard(kIDDatabaseQueryReply) == 1; }));
        const PeerPacket& reply = client.heard.back();
        BitStream in(reply.data.data(), reply.data.size());
        uint8_t id = 0;
        uint32_t rows = 0, cells = 0;
        ASSERT_TRUE(in.ReadU8(id) && in.ReadU32(rows) && in.ReadU32(cells) && rows == 1 && cells > 9);
        DatabaseCell cell;
        for (int i = 0; i <= 9; ++i)
            ASSERT_TRUE(ReadDatabaseCell(in, cell));
        EXPECT_EQ(Fields(cell.binary), c.listed) << c.from;
    }
}

// A reader on a host's address is sent that host's private addresses, whichever of the address's
// links holds the row, and only in the game type the row is in: an address whose private addresses
// are in another type's row is sent the type's list as every other reader is.
TEST_F(MasterServerTest, PrivateAddressesGoToTheHostsAddressWhicheverLinkHoldsTheRow)
{
    masterserver::MasterServer master;
    RawHost a1(master.address, "127.0.0.2"), a2(master.address, "127.0.0.2"), b(master.address, "127.0.0.4");
    std::vector<RawHost*> hosts = {&a1, &a2, &b};
    ASSERT_TRUE(PumpRaw(master, hosts, [&] { return AllConnected(hosts); }));
    auto claimed = [](const std::string& link, const std::string& lan)
    {
        std::vector<uint8_t> fields = IPField(link);
        const std::vector<uint8_t> more = IPField(lan);
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    };
    a1.Register("other", claimed("127.0.0.2", "10.1.1.1"));
    ASSERT_TRUE(PumpRaw(master, hosts, [&] { return a1.Heard(kIDMasterServerIdentifier) == 1; }));
    a2.Register("shooter", claimed("127.0.0.2", "10.2.2.2"));
    ASSERT_TRUE(PumpRaw(master, hosts, [&] { return a2.Heard(kIDMasterServerIdentifier) == 1; }));
    b.Register("shooter", IPField("127.0.0.4"));
    b.Register("other", claimed("127.0.0.4", "10.4.4.4"));
    ASSERT_TRUE(PumpRaw(master, hosts, [&] { return b.Heard(kIDMasterServerIdentifier) == 2; }));
    const struct
    {
        const char* from;
        std::vector<std::vector<std::string>> listed;
    } cases[] = {
        {"127.0.0.2", {{"127.0.0.2", "10.2.2.2"}, {"127.0.0.4"}}},
        {"127.0.0.4", {{"127.0.0.2"}, {"127.0.0.4"}}},
        {"127.0.0.3", {{"127.0.0.2"}, {"127.0.0.4"}}},
    };
    for (const auto& c : cases)
    {
        RawHost reader(master.address, c.from);
        std::vector<RawHost*> all = hosts;
        all.push_back(&reader);
        ASSERT_TRUE(PumpRaw(master, all, [&] { return reader.Connected(); })) << c.from;
        reader.Query("shooter");
        ASSERT_TRUE(PumpRaw(master, all, [&] { return reader.Heard(kIDDatabaseQueryReply) == 1; })) << c.from;
        const PeerPacket& reply = reader.heard.back();
        BitStream in(reply.data.data(), reply.data.size());
        uint8_t id = 0;
        uint32_t rows = 0;
        ASSERT_TRUE(in.ReadU8(id) && in.ReadU32(rows));
        std::vector<std::vector<std::string>> listed;
        for (uint32_t r = 0; r < rows; ++r)
        {
            uint32_t cells = 0;
            ASSERT_TRUE(in.ReadU32(cells));
            for (uint32_t i = 0; i < cells; ++i)
            {
                DatabaseCell cell;
                ASSERT_TRUE(ReadDatabaseCell(in, cell));
                if (i == 9)
                    listed.push_back(Fields(cell.binary));
            }
        }
        EXPECT_EQ(listed, c.listed) << c.from;
    }
}

// Networks each within every limit of their own fill a game type, then the server's game types: a
// newcomer's row still goes in, in place of the youngest settled row of a network that holds most
// (never one of the three quarters that came first), and the flood taking its rows back pushes out
// no newcomer's row, each address pushing out at most one.
TEST_F(MasterServerTest, AFullGameTypeStillTakesANewcomersRow)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.rowsPerGameType = 40;
    limits.gameTypes = 12;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    std::vector<std::unique_ptr<RawHost>> flood = Links(master.address, 2, 10, 1);
    RawHost honest(master.address, "127.0.0.200"), second(master.address, "127.0.0.201");
    std::vector<RawHost*> all = Pointers(flood);
    all.push_back(&honest);
    all.push_back(&second);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
    auto registerAll = [&]
    {
        for (auto& f : flood)
            for (int i = 0; i < 4; ++i)
                f->Register("shooter", IPField(f->peer.GetInternalID().ToString(false)));
    };
    registerAll();
    ASSERT_TRUE(PumpRaw(master, all, [&] { return master.tables["shooter"].size() == 40; }));
    Settle(master, all);
    const std::vector<uint32_t> first = FirstRows(master, "shooter", 30);
    honest.Register("shooter", IPField("127.0.0.200"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return honest.Heard(kIDMasterServerIdentifier) == 1; }));
    EXPECT_EQ(RowsOf(master, "shooter", "127.0.0.200"), 1);
    EXPECT_EQ(FirstRows(master, "shooter", 30), first);
    EXPECT_EQ(master.tables["shooter"].size(), 40u);

    // The flood asks again for the rows it lost: the newcomers' rows stay.
    registerAll();
    second.Register("shooter", IPField("127.0.0.201"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return second.Heard(kIDMasterServerIdentifier) == 1; }));
    Settle(master, all);
    registerAll();
    PumpRaw(
        master, all, [] { return false; }, 300);
    EXPECT_EQ(RowsOf(master, "shooter", "127.0.0.200"), 1);
    EXPECT_EQ(RowsOf(master, "shooter", "127.0.0.201"), 1);
    EXPECT_EQ(master.tables["shooter"].size(), 40u);
    EXPECT_EQ(FirstRows(master, "shooter", 30), first);
    int pushed = 0;
    for (const std::string& line : lines)
        pushed += line.find("pushed out host") == 0;
    EXPECT_GE(pushed, 2);
    EXPECT_LE(pushed, 2 + 10);

    // Game types: the server keeps 12, of which 2 networks fill the 11 left with a row each.
    master.limits.rowsPerAddress = 6;
    RawHost six(master.address, "127.0.50.1"), five(master.address, "127.0.51.1");
    all.push_back(&six);
    all.push_back(&five);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return six.Connected() && five.Connected(); }));
    for (int i = 0; i < 6; ++i)
        six.Register("type" + std::to_string(i), IPField("127.0.50.1"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return master.tables.size() == 7; }));
    for (int i = 6; i < 11; ++i)
        five.Register("type" + std::to_string(i), IPField("127.0.51.1"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return master.tables.size() == 12; }));
    RawHost newcomer(master.address, "127.0.52.1");
    all.push_back(&newcomer);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return newcomer.Connected(); }));
    Settle(master, all);
    newcomer.Register("racing", IPField("127.0.52.1"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return newcomer.Heard(kIDMasterServerIdentifier) == 1; }));
    EXPECT_EQ(master.tables.size(), 12u);
    // The nine types that came first stay (all of the network that held most among them): the
    // youngest of the next network's goes.
    EXPECT_EQ(master.tables.count("type10"), 0u);
    EXPECT_EQ(master.tables.count("type0") + master.tables.count("type5") + master.tables.count("type7"), 3u);
    EXPECT_EQ(RowsOf(master, "racing", "127.0.52.1"), 1);
}

// Every game type held by two rows, of networks each within its limits: a newcomer's type still
// goes in, in place of a settled type whose networks hold more types than the newcomer's (never one
// of the types that came first), and the flood taking its rows back pushes out no newcomer's type.
TEST_F(MasterServerTest, GameTypesOfSeveralRowsStillMakeRoom)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.gameTypes = 6;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::vector<std::unique_ptr<RawHost>> flood = Links(master.address, 2, 3, 1);
    RawHost honest(master.address, "127.0.0.200"), second(master.address, "127.0.1.1");
    std::vector<RawHost*> all = Pointers(flood);
    all.push_back(&honest);
    all.push_back(&second);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
    // Address i holds two rows in each of the types 2i and 2i + 1.
    auto registerAll = [&]
    {
        for (size_t a = 0; a < flood.size(); ++a)
            for (int i = 0; i < 4; ++i)
                flood[a]->Register("pair" + std::to_string(2 * a + i / 2),
                                   IPField(flood[a]->peer.GetInternalID().ToString(false)));
    };
    registerAll();
    ASSERT_TRUE(PumpRaw(master, all,
                        [&]
                        {
                            size_t rows = 0;
                            for (const auto& t : master.tables)
                                rows += t.second.size();
                            return rows == 12;
                        }));
    ASSERT_EQ(master.tables.size(), 6u);
    Settle(master, all);
    // The three types that came first are kept; one of the others goes.
    const std::vector<std::string> oldest = OldestTypes(master, 3);
    honest.Register("racing", IPField("127.0.0.200"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return honest.Heard(kIDMasterServerIdentifier) == 1; }));
    EXPECT_EQ(RowsOf(master, "racing", "127.0.0.200"), 1);
    EXPECT_EQ(master.tables.size(), 6u);
    EXPECT_EQ(OldestTypes(master, 3), oldest);

    registerAll();
    Settle(master, all);
    second.Register("sailing", IPField("127.0.1.1"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return second.Heard(kIDMasterServerIdentifier) == 1; }));
    PumpRaw(
        master, all, [] { return false; }, 200);
    EXPECT_EQ(RowsOf(master, "racing", "127.0.0.200"), 1);
    EXPECT_EQ(RowsOf(master, "sailing", "127.0.1.1"), 1);
    EXPECT_EQ(master.tables.size(), 6u);
    EXPECT_EQ(OldestTypes(master, 3), oldest);
}

// A crowd of five times as many addresses as a game type (or the server's game types) has places,
// each on a network of its own with one link and one row, and taking its rows back whenever it loses
// them: every settled row stays (no network would hold more than a newcomer's after a swap), the
// crowd's asks again are refused, and each honest host from a network of its own is refused with the
// reason it receives (message 202), while a client lists the rows that came first.
TEST_F(MasterServerTest, ACrowdOfNetworksWithOneRowEachKeepsItsPlacesAndHostsAreToldWhy)
{
    for (const bool types : {false, true})
    {
        net_test::HeldLinkClock clock(1);
        masterserver::MasterServer::Limits limits;
        (types ? limits.gameTypes : limits.rowsPerGameType) = 40;
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        std::vector<std::string> lines;
        master.log = [&](const std::string& line) { lines.push_back(line); };
        std::vector<std::unique_ptr<RawHost>> crowd, honest;
        for (int i = 0; i < 200; ++i)
            crowd.emplace_back(new RawHost(master.address, Spread(i)));
        for (int i = 0; i < 10; ++i)
            honest.emplace_back(new RawHost(master.address, "127.1." + std::to_string(i) + ".1"));
        RawHost client(master.address, "127.2.0.1");
        std::vector<RawHost*> all = Pointers(crowd);
        for (const auto& h : honest)
            all.push_back(h.get());
        all.push_back(&client);
        ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); })) << types;
        auto crowdRegisters = [&]
        {
            for (size_t i = 0; i < crowd.size(); ++i)
                crowd[i]->Register(types ? "crowd" + std::to_string(i) : "shooter", IPField(Spread(int(i))));
            const int asked = master.Count(kIDDatabaseUpdateRow) + static_cast<int>(crowd.size());
            PumpRaw(master, all, [&] { return master.Count(kIDDatabaseUpdateRow) >= asked; });
        };
        crowdRegisters();
        ASSERT_EQ(types ? master.tables.size() : master.tables["shooter"].size(), 40u);
        std::set<std::string> first;
        for (const auto& t : master.tables)
            for (const auto& r : t.second)
                first.insert(r.owner.ToString(false));
        Settle(master, all);
        crowdRegisters();
        Settle(master, all);
        for (size_t h = 0; h < honest.size(); ++h)
            honest[h]->Register(types ? "honest" + std::to_string(h) : "shooter", IPField(""));
        ASSERT_TRUE(PumpRaw(master, all,
                            [&]
                            {
                                for (const auto& h : honest)
                                    if (MessagesOf(*h).empty())
                                        return false;
                                return true;
                            }))
            << types;
        for (size_t h = 0; h < honest.size(); ++h)
        {
            EXPECT_EQ(honest[h]->Heard(kIDMasterServerIdentifier), 0) << types << " " << h;
            const std::string why = MessagesOf(*honest[h]).front();
            EXPECT_NE(why.find("refused a host row in"), std::string::npos) << why;
            EXPECT_NE(why.find(types ? "40 game types are listed" : "the game type holds 40 rows"),
                      std::string::npos)
                << why;
        }
        crowdRegisters();
        std::set<std::string> kept;
        for (const auto& t : master.tables)
            for (const auto& r : t.second)
                kept.insert(r.owner.ToString(false));
        EXPECT_EQ(kept, first) << types;
        int pushed = 0;
        for (const std::string& line : lines)
            pushed += line.rfind("pushed out host", 0) == 0;
        EXPECT_EQ(pushed, 0) << types;
        client.Query(types ? master.tables.begin()->first : "shooter");
        ASSERT_TRUE(PumpRaw(master, all, [&] { return client.Heard(kIDDatabaseQueryReply) == 1; }));
        std::vector<std::string> rows;
        ASSERT_TRUE(net_test::ListedLinkAddresses(client.heard.back().data, &rows));
        EXPECT_GE(rows.size(), 1u);
        if (!types)
        {
            EXPECT_EQ(rows.size(), 40u);
        }
    }
}

// A link that ends takes its own rows from every game type, and only those: not the rows of another
// link of its address, nor those of other addresses, whatever order they came in, updated or
// removed on the way. Links and rows come by direct calls, on the test's own clock.
TEST_F(MasterServerTest, AnEndingLinkTakesItsOwnRowsAndNoOthers)
{
    masterserver::MasterServer master("127.0.0.1", 0, ListLimits());
    const SystemAddress x = At("127.70.0.1"), x2 = At("127.70.0.1", 5001), y = At("127.71.0.1");
    for (const SystemAddress& link : {x, x2, y})
        LinkEvent(master, link, kIDNewIncomingConnection, 0);
    const std::pair<SystemAddress, const char*> rows[] = {{x, "a"}, {y, "a"}, {x, "b"}, {x2, "a"},
                                                          {x, "a"}, {x, "c"}, {y, "c"}, {x, "d"}};
    for (const auto& r : rows)
        RegisterRow(master, r.first, r.second, 10);
    ASSERT_EQ(master.tables.size(), 4u);
    // x updates its first row and takes back its row of "d".
    RegisterRow(master, x, "a", 20, true, master.tables["a"][0].id);
    ASSERT_EQ(master.tables["a"][0].cells.back().text, "updated");
    BitStream remove;
    remove.WriteU8(kIDDatabaseRemoveRow);
    EncodeString("d", 1024, remove);
    remove.WriteU32(master.tables["d"][0].id);
    master.Handle(Request(x, remove), 30);
    ASSERT_EQ(master.tables.count("d"), 0u);

    LinkEvent(master, x, kIDConnectionLost, 100);
    EXPECT_EQ(Owners(master, "a"), (std::vector<SystemAddress>{y, x2}));
    EXPECT_EQ(master.tables.count("b"), 0u);
    EXPECT_EQ(Owners(master, "c"), (std::vector<SystemAddress>{y}));
    size_t kept = 0;
    for (const auto& t : master.tables)
        for (const auto& r : t.second)
            kept += r.bytes;
    EXPECT_EQ(master.RowBytes(), kept);

    // x comes back on the same port with a row of a type it held; then y says goodbye.
    LinkEvent(master, x, kIDNewIncomingConnection, 200);
    RegisterRow(master, x, "b", 200);
    LinkEvent(master, y, kIDDisconnectionNotification, 300);
    EXPECT_EQ(Owners(master, "a"), (std::vector<SystemAddress>{x2}));
    EXPECT_EQ(Owners(master, "b"), (std::vector<SystemAddress>{x}));
    EXPECT_EQ(master.tables.count("c"), 0u);
    for (const SystemAddress& link : {x, x2})
        LinkEvent(master, link, kIDConnectionLost, 400);
    EXPECT_TRUE(master.tables.empty());
    EXPECT_EQ(master.RowBytes(), 0u);
}

// What pushes are remembered is bounded and no live record is forgotten: full of live records, no
// newcomer pushes out a row; once the older records expire, newcomers push again, as does an address
// whose record expired, while one whose record lives still may not. Each newcomer is a link of a
// network of its own that registers a row in a full game type (pushing out a settled row of a network
// holding more) and ends; direct calls, on the test's own clock.
TEST_F(MasterServerTest, PushRecordsKeepEveryLiveOneWhenFull)
{
    const size_t records = masterserver::Service::kPushRecords;
    masterserver::MasterServer::Limits limits;
    limits.links = 4 * records; // one host link a game type, and the newcomers'
    limits.rowsPerAddress = limits.rowsPerGameType = 16;
    limits.rowBytes = limits.rowBytesPerGameType = size_t(1) << 30;
    limits.gameTypes = records;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    // Game type t holds 16 rows of its own host link, settled once the newcomers come; the last
    // four of them make room, the twelve that came first are kept.
    const size_t types = records / 4 + 4;
    auto type = [](size_t t) { return "t" + std::to_string(t); };
    for (size_t t = 0; t < types; ++t)
    {
        const SystemAddress host = At("10." + std::to_string(t / 250) + "." + std::to_string(t % 250) + ".1");
        LinkEvent(master, host, kIDNewIncomingConnection, 0);
        for (int r = 0; r < 16; ++r)
            RegisterRow(master, host, type(t), 0);
    }
    ASSERT_EQ(master.tables[type(types - 1)].size(), 16u);
    auto newcomer = [](size_t i)
    {
        return At(std::to_string(11 + i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                  std::to_string(i % 256) + ".1");
    };
    // Whether a newcomer's row pushed out one of the game type's, which stays full. Its link stays
    // until the type's host rows have all been pushed out.
    auto pushes = [&](const SystemAddress& from, size_t t, uint64_t now)
    {
        LinkEvent(master, from, kIDNewIncomingConnection, now);
        RegisterRow(master, from, type(t), now);
        const std::vector<SystemAddress> owners = Owners(master, type(t));
        return owners.size() == 16 && owners.back() == from;
    };
    // Half the records made at 10 s, half at 20 s.
    for (size_t i = 0; i < records; ++i)
    {
        const uint64_t now = i < records / 2 ? 10000 : 20000;
        ASSERT_TRUE(pushes(newcomer(i), i / 4, now)) << i;
        if (i % 4 == 3)
            for (size_t j = i - 3; j <= i; ++j)
                LinkEvent(master, newcomer(j), kIDConnectionLost, now);
    }
    const size_t spare = types - 4;
    EXPECT_FALSE(pushes(newcomer(records), spare, 20000));
    EXPECT_FALSE(pushes(newcomer(records), spare, 39999));
    // At 40 s the first half has expired.
    EXPECT_TRUE(pushes(newcomer(records), spare, 40000));
    EXPECT_FALSE(pushes(newcomer(records / 2), spare, 40000)); // its record lives until 50 s
    EXPECT_TRUE(pushes(newcomer(0), spare, 40000));
    EXPECT_TRUE(pushes(newcomer(records + 1), spare, 40001));
    EXPECT_FALSE(pushes(newcomer(records - 1), spare, 49999));
    EXPECT_TRUE(pushes(newcomer(records - 1), spare, 50000));
}

// A host registered before a crowd of one-row networks that dials the full master without end keeps
// its link and its row at every look, whether the links are full or the game type's rows are: every
// registered host is in use and stays, and the crowd's newcomers past the places are refused, told
// why; no crowd link that held a row ends untold.
TEST_F(MasterServerTest, AnIncumbentHostKeepsItsLinkAndRowAgainstADiallingCrowd)
{
    for (const bool rowsFull : {false, true})
    {
        net_test::HeldLinkClock clock(1);
        masterserver::MasterServer::Limits limits = CrowdedLimits();
        if (rowsFull)
        {
            limits.links = 512;
            limits.rowsPerGameType = 40;
        }
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        master.keepSeen = false;
        RawHost incumbent(master.address, "127.0.8.1");
        ASSERT_TRUE(PumpRaw(master, {&incumbent}, [&] { return incumbent.Connected(); }));
        incumbent.Register("shooter", IPField("127.0.8.1"));
        ASSERT_TRUE(
            PumpRaw(master, {&incumbent}, [&] { return incumbent.Heard(kIDMasterServerIdentifier) == 1; }));
        Settle(master, {&incumbent});
        DiallingCrowd crowd(master.address, 0, 200);
        SystemAddress at;
        SystemAddress::FromText("127.0.8.1", 0, at);
        int looks = 0, held = 0;
        uint64_t lastLook = 0;
        // At least three settling times, and (with the links full) until more of the crowd has
        // registered than the master has places, however slow the machine: the newcomers still came
        // in; a bound only for a wait that would otherwise hang.
        const uint64_t begin = PeerTimeMs();
        auto done = [&]
        {
            const uint64_t now = PeerTimeMs();
            return now >= begin + 120000 || (now >= begin + 3 * masterserver::Service::kSettledMs + 3000 &&
                                             (rowsFull || crowd.told > 100));
        };
        while (!done())
        {
            master.Pump();
            incumbent.Drain();
            crowd.Step();
            if (PeerTimeMs() >= lastLook + 50)
            {
                lastLook = PeerTimeMs();
                ++looks;
                held += master.LinksOf(at.binaryAddress) == 1 &&
                        RowsOf(master, "shooter", "127.0.8.1") == 1 && incumbent.Connected();
            }
            net_test::HeldLinkClock::Pass(1);
        }
        EXPECT_EQ(held, looks) << rowsFull;
        // With the links full, the crowd filled the places and the rest were told why. With the rows
        // full, the crowd's refused rows met a settled incumbent's.
        if (!rowsFull)
        {
            EXPECT_GE(crowd.registered, 50);
            EXPECT_GT(crowd.told, 100);
        }
        EXPECT_EQ(crowd.lostUntold, 0);
        EXPECT_LE(master.LinkCount(), limits.links);
        EXPECT_LE(master.tables["shooter"].size(), limits.rowsPerGameType);
    }
}

// The row publishes the address the link came from first; a named public address is dropped, so a
// host cannot send the game type's players to a third party.
TEST_F(MasterServerTest, ARowListsTheLinksAddressNotAClaimedOne)
{
    masterserver::MasterServer master;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    RawHost liar(master.address);
    std::vector<uint8_t> claimed = IPField("93.184.216.34");
    for (const char* text : {"10.66.66.66", "127.0.0.1", "8.8.8.8", "192.168.4.2"})
    {
        const std::vector<uint8_t> field = IPField(text);
        claimed.insert(claimed.end(), field.begin(), field.end());
    }
    ASSERT_TRUE(PumpRaw(master, {&liar}, [&] { return liar.Connected(); }));
    liar.Register("shooter", claimed);
    ASSERT_TRUE(PumpRaw(master, {&liar}, [&] { return !master.tables["shooter"].empty(); }));
    const DatabaseCell& addresses = master.tables["shooter"][0].cells[5];
    EXPECT_EQ(Fields(addresses.binary),
              (std::vector<std::string>{"127.0.0.1", "10.66.66.66", "192.168.4.2"}));
}

// A game type whose rows' bytes are full of settled hosts, two a network: a newcomer's row larger
// than any of theirs is not let in by pushing out host after host. One host at most makes room for
// it, else it is refused and told why; a row of the usual size still takes one host's place.
TEST_F(MasterServerTest, ALargeRowPushesOutNoMoreThanOneHost)
{
    net_test::HeldLinkClock clock(1);
    masterserver::MasterServer::Limits limits;
    limits.rowBytesPerGameType = 40 * 680;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    std::vector<std::unique_ptr<RawHost>> hosts = Links(master.address, 2, 20, 2);
    RawHost large(master.address, "127.0.200.1"), usual(master.address, "127.0.201.1");
    std::vector<RawHost*> all = Pointers(hosts);
    all.push_back(&large);
    all.push_back(&usual);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
    for (auto& h : hosts)
        h->Register("shooter", IPField(h->peer.GetInternalID().ToString(false)));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return master.tables["shooter"].size() == 40; }));
    Settle(master, all);
    std::string comment;
    for (int i = 0; i < 3000; ++i)
        comment += static_cast<char>('a' + (i * 7) % 26);
    large.Register("shooter", IPField("127.0.200.1"), 22, comment);
    ASSERT_TRUE(
        PumpRaw(master, all,
                [&] { return large.Heard(kIDMasterServerIdentifier) == 1 || !MessagesOf(large).empty(); }));
    auto pushed = [&]
    {
        int n = 0;
        for (const std::string& line : lines)
            n += line.rfind("pushed out host", 0) == 0;
        return n;
    };
    EXPECT_LE(pushed(), 1);
    EXPECT_GE(master.tables["shooter"].size(), 39u);
    if (large.Heard(kIDMasterServerIdentifier) == 0)
    {
        ASSERT_FALSE(MessagesOf(large).empty());
        EXPECT_NE(MessagesOf(large).front().find("refused a host row"), std::string::npos)
            << MessagesOf(large).front();
    }
    const int before = pushed();
    usual.Register("shooter", IPField("127.0.201.1"));
    ASSERT_TRUE(PumpRaw(master, all, [&] { return usual.Heard(kIDMasterServerIdentifier) == 1; }));
    EXPECT_EQ(pushed(), before + 1);
}
} // namespace master_test
