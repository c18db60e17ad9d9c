// Host registration and host-list queries against a loopback master server, the replies a hostile
// or broken master server may send, and the connection test against a loopback tester.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/StringCompressor.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/LocalAddress.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerService.h"
#include "tests/network/HostListRows.h"
#include "tests/network/MasterDirectCalls.h"
#include "tests/network/LoopbackRelay.h"
#include "tests/network/LoopbackSockets.h"
#include "tests/support/ChildRun.h"

namespace
{
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void Listen(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof text, format, args);
    Logged().push_back(text);
}

int LoggedCount(const std::string& text)
{
    int n = 0;
    for (const std::string& line : Logged())
        n += line.find(text) != std::string::npos;
    return n;
}

struct Host
{
    NetworkManagerCore core;
    MasterServerClient master{core};
    std::vector<std::string> events;
    explicit Host(const SystemAddress& masterAddress)
    {
        core.SetDebugLevel(2);
        core.SetBindAddress("127.0.0.1");
        master.SetAddress(masterAddress);
        core.SetMasterServerFilter([this](const PeerPacket& p) { return master.OnSessionPacket(p); });
        master.SetNotifyHook([this](const char* m, int a)
                             { events.push_back(std::string(m) + " " + std::to_string(a)); });
    }
    bool Has(const std::string& e) const
    {
        for (const std::string& x : events)
            if (x == e)
                return true;
        return false;
    }
    void Frame()
    {
        core.PumpFrame();
        master.Update();
    }
};

// A bound of its own is for a wait that may rightly end undone; the default only fails a wait that
// would otherwise hang, many times what a loaded machine takes.
template <class Service>
bool PumpUntil(Service& service, std::vector<Host*> hosts, const std::function<bool()>& done,
               int timeoutMs = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        service.Pump();
        for (Host* h : hosts)
            h->Frame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

DatabaseCell Cell(int type, double number = 0, const std::string& text = "", std::vector<uint8_t> bytes = {})
{
    DatabaseCell c;
    c.type = type;
    c.number = number;
    c.text = text;
    c.binary = std::move(bytes);
    return c;
}

std::vector<uint8_t> IPField(const std::string& text)
{
    std::vector<uint8_t> field(16, 0);
    std::memcpy(field.data(), text.data(), std::min<size_t>(text.size(), 16));
    return field;
}

// A reply row: cells 0-3 unread, 4 NAT ... 11 comment, 12 extra text.
std::vector<DatabaseCell> Row(const std::string& name, std::vector<uint8_t> ip, bool withExtra = true)
{
    std::vector<DatabaseCell> cells(4);
    cells.push_back(Cell(kCellNumeric, 1));
    cells.push_back(Cell(kCellString, 0, name));
    cells.push_back(Cell(kCellNumeric, 3));
    cells.push_back(Cell(kCellNumeric, 9));
    cells.push_back(Cell(kCellNumeric, 1));
    cells.push_back(Cell(kCellBinary, 0, "", std::move(ip)));
    cells.push_back(Cell(kCellNumeric, 25000));
    cells.push_back(Cell(kCellString, 0, "a comment"));
    if (withExtra)
        cells.push_back(Cell(kCellString, 0, "extra"));
    return cells;
}

PeerPacket HostListPacket(const std::vector<std::vector<DatabaseCell>>& rows)
{
    BitStream out;
    out.WriteU8(kIDDatabaseQueryReply);
    out.WriteU32(static_cast<uint32_t>(rows.size()));
    for (const std::vector<DatabaseCell>& r : rows)
        masterserver::MasterServer::WriteRow(out, r);
    PeerPacket p;
    p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    return p;
}

PeerPacket Bytes(std::vector<uint8_t> bytes)
{
    PeerPacket p;
    p.data = std::move(bytes);
    return p;
}

class MasterServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Logged().clear();
        AddLogListener(&Listen);
    }
    void TearDown() override { ClearLogListeners(); }
};
} // namespace

TEST_F(MasterServerTest, RegistrationIsRefusedWithoutTypeNameOrRunningServer)
{
    struct Case
    {
        const char* type;
        const char* name;
        const char* error;
        int event;
    };
    const Case cases[] = {
        {"", "g", "Empty game type given during host registration, aborting", 0},
        {"t", "", "Empty game name given during host registration, aborting", 1},
        {"t", "g", "It's not possible to register a host until it is running.", 2},
    };
    for (const Case& c : cases)
    {
        Logged().clear();
        Host host{SystemAddress()};
        host.master.RegisterHost(c.type, c.name, "");
        EXPECT_EQ(LoggedCount(c.error), 1) << c.error;
        EXPECT_EQ(host.events, std::vector<std::string>{"OnMasterServerEvent " + std::to_string(c.event)});
        EXPECT_FALSE(host.master.IsRegistered());
    }
}

TEST_F(MasterServerTest, ServerRegistersAndClientListsIt)
{
    masterserver::MasterServer stub;
    Host server{stub.address};
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    server.core.SetIncomingPassword("s3cret-pass");
    server.master.RegisterHost("shooter", "Arena", "come in");
    ASSERT_TRUE(PumpUntil(stub, {&server}, [&] { return server.Has("OnMasterServerEvent 3"); }));
    EXPECT_EQ(LoggedCount("Received identifier 1 from master server"), 1);
    EXPECT_EQ(server.master.GetIdentifier(), 1);

    // A second registration within 2 seconds reaches the master server as nothing.
    server.master.RegisterHost("shooter", "Arena", "come in");
    PumpUntil(
        stub, {&server}, [] { return false; }, 300);
    EXPECT_EQ(stub.Count(kIDDatabaseUpdateRow), 1);
    ASSERT_EQ(stub.tables["shooter"].size(), 1u);
    EXPECT_EQ(LoggedCount("password protected"), 1);
    EXPECT_EQ(LoggedCount("s3cret-pass"), 0);

    Host client{stub.address};
    client.master.QueryHostList("shooter");
    ASSERT_TRUE(PumpUntil(stub, {&server, &client}, [&] { return client.Has("OnMasterServerEvent 4"); }));
    ASSERT_EQ(client.master.PollHostList().size(), 1u);
    const HostData& host = client.master.PollHostList()[0];
    EXPECT_EQ(host.gameType, "shooter");
    EXPECT_EQ(host.gameName, "Arena");
    EXPECT_EQ(host.connectedPlayers, 1);
    EXPECT_EQ(host.playerLimit, 5);
    EXPECT_TRUE(host.passwordProtected);
    EXPECT_EQ(host.port, server.core.GetPeer().GetBoundPort());
    EXPECT_EQ(host.comment, "come in");
    EXPECT_FALSE(host.guid.empty());

    // Unregistering removes the row.
    server.master.UnregisterHost();
    EXPECT_TRUE(PumpUntil(stub, {&server}, [&] { return stub.tables["shooter"].empty(); }));
    EXPECT_EQ(server.master.GetIdentifier(), -1);

    client.master.QueryHostList("racing");
    ASSERT_TRUE(PumpUntil(stub, {&client}, [&] { return LoggedCount("Unkown game type") == 1; }));
}

TEST_F(MasterServerTest, HostListRepliesAreReadDefensively)
{
    Host host{SystemAddress()};
    host.master.QueryHostList("shooter"); // stores the type; the connection fails without an address
    std::vector<uint8_t> twoAddresses = IPField("10.0.0.2");
    std::vector<uint8_t> second = IPField("192.168.1.20");
    twoAddresses.insert(twoAddresses.end(), second.begin(), second.end());
    std::vector<uint8_t> unterminated = IPField("1234567890123456");
    std::vector<uint8_t> padded = IPField("10.0.0.3");
    padded.resize(32, 0);

    host.master.HandleMessage(
        HostListPacket({Row("first", twoAddresses), Row("no extra", IPField("10.0.0.9"), false),
                        Row("short ip", std::vector<uint8_t>(24, '1')), Row("unterminated", unterminated),
                        Row("padded", padded)}),
        true);
    EXPECT_EQ(LoggedCount("Received malformed data in the host list from the master server\n"), 1);
    EXPECT_EQ(LoggedCount("Malformed data inside IP information packet. Size was 24.000000"), 1);
    EXPECT_TRUE(host.Has("OnMasterServerEvent 4"));
    const std::vector<HostData>& list = host.master.PollHostList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].gameName, "first");
    EXPECT_EQ(list[0].ip, (std::vector<std::string>{"10.0.0.2", "192.168.1.20"}));
    EXPECT_EQ(list[0].useNat, 1);
    EXPECT_EQ(list[0].port, 25000);
    EXPECT_EQ(list[0].guid, "extra");
    EXPECT_EQ(list[1].gameName, "short ip");
    EXPECT_TRUE(list[1].ip.empty());
    EXPECT_EQ(list[2].ip, std::vector<std::string>{"1234567890123456"});
    EXPECT_EQ(list[3].ip, std::vector<std::string>{"10.0.0.3"});

    // A truncated reply keeps what was read before it and still reports the list.
    PeerPacket cut = HostListPacket({Row("whole", IPField("10.0.0.1")), Row("cut", IPField("10.0.0.1"))});
    cut.data.resize(cut.data.size() - 6);
    host.master.HandleMessage(cut, true);
    ASSERT_EQ(host.master.PollHostList().size(), 1u);
    EXPECT_EQ(LoggedCount("Received malformed data in the host list from the master server\n"), 2);
}

TEST_F(MasterServerTest, TextIdentifierAndUnknownReplies)
{
    Host host{SystemAddress()};
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* logged; // null: nothing from the master server is logged
    };
    const Case cases[] = {
        {{202, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}, "Message from master server: hello"},
        {{202, 0, 0, 0, 9, 'h', 'e', 'l', 'l', 'o'}, nullptr},
        {{202, 0, 0, 0, 0}, nullptr},
        {{200, 0, 0, 1, 2}, "Received identifier 258 from master server"},
        {{200, 0, 1}, nullptr},
        {{80}, "Incorrect master server password"},
        {{120, 1}, "Unknown message from master server (0.0.0.0:0) 120"},
    };
    for (const Case& c : cases)
    {
        Logged().clear();
        host.master.HandleMessage(Bytes(c.bytes), true);
        if (c.logged)
            EXPECT_EQ(LoggedCount(c.logged), 1) << c.logged;
        else
            EXPECT_EQ(LoggedCount("master server"), 0) << int(c.bytes[0]);
    }
    EXPECT_EQ(host.master.GetIdentifier(), 258);
    EXPECT_EQ(host.events, std::vector<std::string>{"OnMasterServerEvent 3"});
}

TEST_F(MasterServerTest, RedirectMovesTheQueriesAndTheFacilitator)
{
    masterserver::MasterServer moved;
    Host host{SystemAddress()};
    host.master.QueryHostList("shooter");
    BitStream redirect;
    redirect.WriteU8(kIDMasterServerRedirect);
    redirect.WriteU32(~0x7F000001u);
    redirect.WriteU16(moved.address.port);
    redirect.WriteU32(~0x7F000002u);
    redirect.WriteU16(50010);
    host.master.HandleMessage(
        Bytes(std::vector<uint8_t>(redirect.GetData(), redirect.GetData() + redirect.GetNumberOfBytesUsed())),
        true);
    EXPECT_EQ(host.master.GetAddress(), moved.address);
    EXPECT_EQ(host.core.GetFacilitatorAddress().ToString(), "127.0.0.2:50010");
    EXPECT_EQ(LoggedCount("Redirecting master server host list queries to " + moved.address.ToString()), 1);
    // The query goes again, now to the new master server.
    ASSERT_TRUE(PumpUntil(moved, {&host}, [&] { return moved.Count(kIDDatabaseQueryTable) == 1; }));
}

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

namespace
{
// A host that speaks the master server's wire itself over a real link, saying what it likes.
struct RawHost
{
    Peer peer;
    SystemAddress master;
    std::vector<PeerPacket> heard;
    // Whether its dial failed or its link ended.
    bool ended = false;
    explicit RawHost(const SystemAddress& to, const std::string& from = "127.0.0.1") : master(to)
    {
        peer.Startup(1, 0, from);
        peer.Connect(to.ToString(false), to.port, "");
    }
    bool Connected() const { return peer.IsConnected(master); }
    void Drain()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
        {
            const uint8_t id = p->data.empty() ? 0 : p->data[0];
            if (!p->local)
                heard.push_back(*p);
            else if (id == kIDConnectionAttemptFailed || id == kIDNoFreeIncomingConnections ||
                     id == kIDDisconnectionNotification || id == kIDConnectionLost)
                ended = true;
        }
    }
    int Heard(int id) const
    {
        int n = 0;
        for (const PeerPacket& p : heard)
            n += p.data[0] == id;
        return n;
    }
    void Query(const std::string& table)
    {
        BitStream out;
        WriteQueryRequest(out, table);
        peer.Send(out, kReliableOrdered, master, false);
    }
    void Register(const std::string& table, const std::vector<uint8_t>& addresses, double port = 22,
                  const std::string& comment = "")
    {
        std::vector<DatabaseCell> cells = {Cell(kCellNumeric, 0),    Cell(kCellString, 0, "g"),
                                           Cell(kCellNumeric, 1),    Cell(kCellNumeric, 4),
                                           Cell(kCellNumeric, 0),    Cell(kCellBinary, 0, "", addresses),
                                           Cell(kCellNumeric, port), Cell(kCellString, 0, comment)};
        for (DatabaseCell& c : cells)
            c.name = "cell";
        BitStream out;
        WriteUpdateRowRequest(out, table, cells, false, 0);
        peer.Send(out, kReliableOrdered, master, false);
    }
    void Remove(const std::string& table, uint32_t row)
    {
        BitStream out;
        out.WriteU8(kIDDatabaseRemoveRow);
        EncodeString(table, 1024, out);
        out.WriteU32(row);
        peer.Send(out, kReliableOrdered, master, false);
    }
};

template <class Service, class Done>
bool PumpRaw(Service& master, std::vector<RawHost*> hosts, Done done, int timeoutMs = 60000)
{
    return PumpUntil(
        master, {},
        [&]
        {
            for (RawHost* h : hosts)
                h->Drain();
            return done();
        },
        timeoutMs);
}

std::vector<std::string> Fields(const std::vector<uint8_t>& cell)
{
    std::vector<std::string> out;
    for (size_t at = 0; at + 16 <= cell.size(); at += 16)
        out.emplace_back(reinterpret_cast<const char*>(cell.data() + at),
                         strnlen(reinterpret_cast<const char*>(cell.data() + at), 16));
    return out;
}
} // namespace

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

namespace
{
int RowsOf(const masterserver::MasterServer& master, const std::string& table, const std::string& address)
{
    int n = 0;
    auto found = master.tables.find(table);
    if (found != master.tables.end())
        for (const masterserver::MasterServer::Row& r : found->second)
            n += r.owner.ToString(false) == address;
    return n;
}
} // namespace

// One address opening many links from many ports holds only a few links and rows; another
// address registers beside it.
TEST_F(MasterServerTest, OneAddressHoldsFewLinksAndRows)
{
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

// Silent links from more addresses than the server has places: the quietest without a host row
// make room, so a host still registers and a client lists it; the host's row stays while more come.
TEST_F(MasterServerTest, NewcomersFindRoomAmongManySilentLinks)
{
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

namespace
{
// Address a is 127.0.a.1, each on a network of its own.
std::vector<std::unique_ptr<RawHost>> Links(const SystemAddress& to, int firstAddress, int addresses,
                                            int each)
{
    std::vector<std::unique_ptr<RawHost>> links;
    for (int a = firstAddress; a < firstAddress + addresses; ++a)
        for (int i = 0; i < each; ++i)
            links.emplace_back(new RawHost(to, "127.0." + std::to_string(a) + ".1"));
    return links;
}

bool AllConnected(const std::vector<RawHost*>& hosts)
{
    for (RawHost* h : hosts)
        if (!h->Connected())
            return false;
    return true;
}

// Pumps for a while: long enough for what the master keeps to have settled.
template <class Service> void Settle(Service& service, const std::vector<RawHost*>& hosts)
{
    PumpRaw(
        service, hosts, [] { return false; }, static_cast<int>(masterserver::Service::kSettledMs) + 200);
}

std::vector<RawHost*> Pointers(const std::vector<std::unique_ptr<RawHost>>& links)
{
    std::vector<RawHost*> all;
    for (const auto& l : links)
        all.push_back(l.get());
    return all;
}
} // namespace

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

namespace
{
// The ids of a game type's first rows (they stand longest), and the game types whose first rows are
// the oldest.
std::vector<uint32_t> FirstRows(const masterserver::MasterServer& master, const std::string& type, size_t n)
{
    std::vector<uint32_t> ids;
    for (const masterserver::MasterServer::Row& r : master.tables.at(type))
        if (ids.size() < n)
            ids.push_back(r.id);
    return ids;
}

std::vector<std::string> OldestTypes(const masterserver::MasterServer& master, size_t n)
{
    std::vector<std::pair<uint32_t, std::string>> types;
    for (const auto& t : master.tables)
        types.emplace_back(t.second.front().id, t.first);
    std::sort(types.begin(), types.end());
    std::vector<std::string> oldest;
    for (size_t i = 0; i < std::min(n, types.size()); ++i)
        oldest.push_back(types[i].second);
    return oldest;
}
} // namespace

// Networks each within every limit of their own fill a game type, then the server's game types: a
// newcomer's row still goes in, in place of the youngest settled row of a network that holds most
// (never one of the three quarters that came first), and the flood taking its rows back pushes out
// no newcomer's row, each address pushing out at most one.
TEST_F(MasterServerTest, AFullGameTypeStillTakesANewcomersRow)
{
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

// Every game type held by two rows, of networks each within its limits: a newcomer's type still
// goes in, in place of a settled type whose networks hold more types than the newcomer's (never one
// of the types that came first), and the flood taking its rows back pushes out no newcomer's type.
TEST_F(MasterServerTest, GameTypesOfSeveralRowsStillMakeRoom)
{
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
    std::vector<std::unique_ptr<RawHost>> one = Links(tester.address, 12, 1, 10);
    std::vector<RawHost*> all = Pointers(one);
    PumpRaw(
        tester, all, [] { return false; }, 300);
    EXPECT_EQ(tester.LinksOf(one[0]->peer.GetInternalID().binaryAddress), 8u);
    std::vector<std::unique_ptr<RawHost>> idle = Links(tester.address, 2, 10, 7);
    for (const auto& l : idle)
        all.push_back(l.get());
    PumpRaw(
        tester, all, [] { return false; }, 500);
    EXPECT_LE(tester.LinkCount(), 62u);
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

// A link that does not read is sent host lists only while what waits for it, the list's own
// pieces counted, stays within the limit.
TEST_F(MasterServerTest, PendingPiecesPerLinkStayWithinTheLimit)
{
    masterserver::MasterServer::Limits limits;
    limits.rowsPerLink = 100;
    limits.rowsPerAddress = limits.rowsPerNetwork = 100;
    limits.requestsPerSecond = 10000;
    limits.pendingPerLink = 8;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2"), reader(master.address, "127.0.0.3");
    ASSERT_TRUE(PumpRaw(master, {&host, &reader}, [&] { return host.Connected() && reader.Connected(); }));
    for (int i = 0; i < 30; ++i)
        host.Register("shooter", IPField("127.0.0.2"));
    ASSERT_TRUE(PumpRaw(master, {&host, &reader}, [&] { return master.tables["shooter"].size() == 30; }));
    // The list takes a few pieces: two lists fit within the limit, three do not.
    reader.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, {&host, &reader}, [&] { return reader.Heard(kIDDatabaseQueryReply) == 1; }));
    const PeerPacket& list = reader.heard.back();
    const size_t pieces = masterserver::MasterServer::Pieces(list.data.size());
    ASSERT_GE(pieces, 3u);
    ASSERT_LE(pieces, 4u);

    // The reader sends its queries (its peer serviced once, before the master answers) and never
    // reads again.
    for (int i = 0; i < 30; ++i)
        reader.Query("shooter");
    reader.Drain();
    const SystemAddress readerLink = reader.peer.GetInternalID();
    size_t most = 0;
    PumpUntil(master, {},
              [&]
              {
                  host.Drain();
                  most = std::max(most, master.peer.GetPendingSends(readerLink));
                  return master.Count(kIDDatabaseQueryTable) == 31;
              });
    EXPECT_EQ(master.Count(kIDDatabaseQueryTable), 31);
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, limits.pendingPerLink);
}

// A list larger than what may wait for a link still reaches a host that has just registered, its
// identifier reply not yet acknowledged.
TEST_F(MasterServerTest, AListLargerThanTheLimitReachesANewHost)
{
    masterserver::MasterServer::Limits limits;
    limits.rowsPerLink = limits.rowsPerAddress = limits.rowsPerNetwork = 400;
    limits.requestsPerSecond = 10000;
    limits.pendingPerLink = 16;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost many(master.address, "127.0.0.2"), host(master.address, "127.0.0.3");
    ASSERT_TRUE(PumpRaw(master, {&many, &host}, [&] { return many.Connected() && host.Connected(); }));
    for (int i = 0; i < 300; ++i)
        many.Register("shooter", IPField("127.0.0.2"));
    ASSERT_TRUE(PumpRaw(master, {&many, &host}, [&] { return master.tables["shooter"].size() == 300; }));
    host.Register("shooter", IPField("127.0.0.3"));
    host.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, {&many, &host}, [&] { return host.Heard(kIDDatabaseQueryReply) == 1; }));
    EXPECT_GT(masterserver::MasterServer::Pieces(host.heard.back().data.size()), limits.pendingPerLink);
}

// The address is dotted IPv4 numbers; anything else is a wrong command line that says so.
TEST_F(MasterServerTest, TheToolSaysWhatAnAddressIs)
{
    for (const char* address : {"localhost", "::1", "127.0.0"})
    {
        const test_support::ChildRun run =
            test_support::RunChild({VELTO_MASTERSERVER_PATH, "--address", address, "--port", "1"});
        EXPECT_EQ(run.status, 2) << address << run.output;
        EXPECT_NE(run.output.find("--address takes an IPv4 address in dotted numbers (such as 127.0.0.1 or "
                                  "0.0.0.0), not \"" +
                                  std::string(address) + "\""),
                  std::string::npos)
            << run.output;
    }
}

namespace
{
// A tool's command line through the shell: what it printed on stdout, and on stderr, and its status.
struct Split
{
    int status = -1;
    std::string out, err;
};

Split RunSplit(const std::string& tool, const std::vector<std::string>& args)
{
    std::string line = "exec '" + tool + "'";
    for (const std::string& a : args)
        line += " '" + a + "'";
    Split split;
    const test_support::ChildRun out = test_support::RunChild({"/bin/sh", "-c", line + " 2>/dev/null"});
    const test_support::ChildRun err = test_support::RunChild({"/bin/sh", "-c", line + " 2>&1 >/dev/null"});
    split.status = out.status == err.status ? out.status : -1;
    split.out = out.output;
    split.err = err.output;
    return split;
}
} // namespace

// Every wrong command line of the master server tool says which argument is wrong and why (the
// option, the value, the range), then the usage, on stderr alone, with status 2; a number is taken
// only in digits, the whole argument.
TEST_F(MasterServerTest, TheToolNamesTheWrongArgument)
{
    const struct
    {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--port", "70000"}, "bad value for --port: '70000' (a port from 0 to 65535"},
        {{"--tester-port", "-1"}, "bad value for --tester-port: '-1' (a port from 0 to 65535"},
        {{"--links", "-5"}, "bad value for --links: '-5' (a whole number from 1 to 4000)"},
        {{"--links", "4001"}, "bad value for --links: '4001' (a whole number from 1 to 4000)"},
        {{"--links", " 5"}, "bad value for --links: ' 5' (a whole number from 1 to 4000)"},
        {{"--list-mib", "abc"}, "bad value for --list-mib: 'abc' (a whole number from 1 to 4096)"},
        {{"--list-mib", "1000000"}, "bad value for --list-mib: '1000000' (a whole number from 1 to 4096)"},
        {{"--row-mib", "+3"}, "bad value for --row-mib: '+3' (a whole number from 1 to 4096)"},
        {{"--row-mib-per-game-type", "0"},
         "bad value for --row-mib-per-game-type: '0' (a whole number from 1 to 4096)"},
        {{"--idle-seconds", "1e3"}, "bad value for --idle-seconds: '1e3' (a whole number from 1 to 1000000)"},
        {{"--game-types", "5 "}, "bad value for --game-types: '5 ' (a whole number from 1 to 1000000)"},
        {{"--rows-per-link", "1000001"},
         "bad value for --rows-per-link: '1000001' (a whole number from 1 to 1000000)"},
        {{"--links"}, "bad value for --links: missing"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--port", "0", "stray"}, "unexpected argument 'stray'"},
        {{"--wat", "1"}, "unknown option '--wat'"},
    };
    for (const auto& c : cases)
    {
        const Split run = RunSplit(VELTO_MASTERSERVER_PATH, c.args);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_EQ(run.out, "") << c.says;
        EXPECT_EQ(run.err.find(std::string("masterserver: ") + c.says), 0u) << run.err;
        EXPECT_NE(run.err.find("usage: masterserver"), std::string::npos) << run.err;
    }
}

// Port 0 is one the system picks for each server, named on the line the tool prints once it
// listens, so a caller that needs free ports never frees one for the tool to bind (which another
// process could take first). Both servers answer on the ports named.
TEST_F(MasterServerTest, TheToolOnPortZeroNamesThePortsItListensOn)
{
    const std::string listening = "masterserver: master server on 127.0.0.1:";
    unsigned masterPort = 0, testerPort = 0;
    bool masterLinked = false, testerLinked = false;
    const test_support::ChildRun run = test_support::RunChildUntil(
        {VELTO_MASTERSERVER_PATH, "--port", "0", "--tester-port", "0"},
        [&](const std::string& line)
        {
            if (line.compare(0, listening.size(), listening) != 0 ||
                sscanf(line.c_str() + listening.size(), "%u, connection tester on 127.0.0.1:%u", &masterPort,
                       &testerPort) != 2)
                return false;
            SystemAddress master, tester;
            SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(masterPort), master);
            SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(testerPort), tester);
            RawHost toMaster(master), toTester(tester);
            // A bound for a server that never answers, many times what a loaded machine takes.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while ((!toMaster.Connected() || !toTester.Connected()) && std::chrono::steady_clock::now() < end)
            {
                toMaster.Drain();
                toTester.Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            masterLinked = toMaster.Connected();
            testerLinked = toTester.Connected();
            return true;
        });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(masterPort, 0u) << run.output;
    EXPECT_NE(testerPort, 0u) << run.output;
    EXPECT_NE(masterPort, testerPort) << run.output;
    EXPECT_TRUE(masterLinked) << run.output;
    EXPECT_TRUE(testerLinked) << run.output;
}

namespace
{
// Address i of a crowd spread one to a network: 127.<16 + i / 250>.<i % 250>.1.
std::string Spread(int i)
{
    return "127." + std::to_string(16 + i / 250) + "." + std::to_string(i % 250) + ".1";
}
} // namespace

// A crowd of five times as many addresses as a game type (or the server's game types) has places,
// each on a network of its own with one link and one row, and taking its rows back whenever it loses
// them: every honest host from a network of its own still registers in place of a settled row that
// came after the three quarters that stood longest, no row within its first seconds is pushed out,
// and a client lists them all.
TEST_F(MasterServerTest, ACrowdOfNetworksWithOneRowEachLeavesRoomForHosts)
{
    for (const bool types : {false, true})
    {
        masterserver::MasterServer::Limits limits;
        // Forty places: the thirty that have stood longest are kept, ten make room.
        (types ? limits.gameTypes : limits.rowsPerGameType) = 40;
        masterserver::MasterServer master("127.0.0.1", 0, limits);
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
        Settle(master, all);
        // Each crowd address that lost nothing is refused; each that did pushes out a settled row.
        crowdRegisters();
        Settle(master, all);
        for (size_t h = 0; h < honest.size(); ++h)
            honest[h]->Register(types ? "honest" + std::to_string(h) : "shooter", IPField(""));
        ASSERT_TRUE(PumpRaw(master, all,
                            [&]
                            {
                                for (const auto& h : honest)
                                    if (h->Heard(kIDMasterServerIdentifier) == 0)
                                        return false;
                                return true;
                            }))
            << types;
        // The crowd takes its rows back at once: the newcomers' rows, within their first seconds, stay.
        crowdRegisters();
        for (size_t h = 0; h < honest.size(); ++h)
        {
            const std::string type = types ? "honest" + std::to_string(h) : "shooter";
            EXPECT_EQ(RowsOf(master, type, "127.1." + std::to_string(h) + ".1"), 1) << types << " " << h;
            if (h == 0 || types)
                client.Query(type);
        }
        const size_t lists = types ? honest.size() : 1;
        ASSERT_TRUE(PumpRaw(master, all, [&] { return client.Heard(kIDDatabaseQueryReply) == int(lists); }));
        if (!types)
        {
            // The addresses the rows' links come from, each the first of its address cell.
            std::vector<std::string> rows;
            ASSERT_TRUE(net_test::ListedLinkAddresses(client.heard.back().data, &rows));
            const std::set<std::string> listed(rows.begin(), rows.end());
            for (size_t h = 0; h < honest.size(); ++h)
                EXPECT_EQ(listed.count("127.1." + std::to_string(h) + ".1"), 1u) << h;
        }
        EXPECT_EQ(types ? master.tables.size() : master.tables["shooter"].size(), 40u);
    }
}

// Ten times a network's share of links from 20 addresses of one /24, five links each: the master
// and the tester each hold every address's first link (a crowd in a newcomer's /24 never shuts it
// out) and past those only the network's share; the master's rows of it are capped so too,
// connect-backs to it are few, and a host and a client from another network are served.
TEST_F(MasterServerTest, ANetworkHoldsItsShareWhateverItsAddresses)
{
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

// Every link of a full master holds a row, ten times as many addresses as it has links, each on a
// network of its own: a settled link of the network holding most makes room, so an honest host still
// links, registers and is listed.
TEST_F(MasterServerTest, LinksThatAllHoldRowsStillMakeRoom)
{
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

namespace
{
// Limits that let a test's host and readers register rows and ask lists as fast as they like.
masterserver::MasterServer::Limits ListLimits()
{
    masterserver::MasterServer::Limits limits;
    limits.rowsPerLink = limits.rowsPerAddress = limits.rowsPerNetwork = 100;
    limits.requestsPerSecond = 100000;
    return limits;
}

// host (on 127.0.0.2) links and registers 40 "shooter" rows with comments of 1 000 bytes; then a
// probe on 127.0.0.3 links and asks for the list once: its size in *listBytes.
void FortyLargeRows(masterserver::MasterServer& master, RawHost& host, std::unique_ptr<RawHost>* made,
                    size_t* listBytes)
{
    ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return host.Connected(); }));
    std::string comment;
    for (int i = 0; i < 1000; ++i)
        comment += static_cast<char>('a' + (i * 7) % 26);
    for (int i = 0; i < 40; ++i)
        host.Register("shooter", IPField("127.0.0.2"), 22, comment);
    ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return master.tables["shooter"].size() == 40; }));
    made->reset(new RawHost(master.address, "127.0.0.3"));
    RawHost& probe = **made;
    ASSERT_TRUE(PumpRaw(master, {&host, &probe}, [&] { return probe.Connected(); }));
    probe.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, {&host, &probe}, [&] { return probe.Heard(kIDDatabaseQueryReply) == 1; }));
    *listBytes = probe.heard.back().data.size();
}
} // namespace

// Host lists of rows near the largest, asked by many times more links than the lists' byte budget
// holds, on links that never read: what waits for all links together (one shared copy of the list,
// and each link's record of its pieces) stays within the budget, the slowest readers closed past
// it, and a reader from another network is sent its list.
TEST_F(MasterServerTest, HostListsWaitingForLinksShareOneByteBudget)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    limits.queuedListBytes = 1 << 20;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t listBytes = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &listBytes));
    RawHost& probe = *asker;
    // A budget of about a sixth of the lists asked for.
    master.limits.queuedListBytes = listBytes * 6;

    std::vector<std::unique_ptr<RawHost>> stalled;
    for (int i = 0; i < 60; ++i)
        stalled.emplace_back(new RawHost(master.address, Spread(i)));
    std::vector<RawHost*> stalledLinks = Pointers(stalled);
    ASSERT_TRUE(PumpRaw(master, stalledLinks, [&] { return AllConnected(stalledLinks); }));
    // Each asks once and never reads again (its peer serviced once, so that the query goes).
    size_t most = 0, mostCounted = 0;
    auto waiting = [&]
    {
        size_t pieces = 0;
        for (const auto& l : stalled)
            pieces += master.peer.GetPendingSends(l->peer.GetInternalID());
        return pieces;
    };
    for (const auto& l : stalled)
    {
        l->Query("shooter");
        l->Drain();
        PumpUntil(
            master, {},
            [&]
            {
                host.Drain();
                probe.Drain();
                return false;
            },
            20);
        most = std::max(most, waiting());
        mostCounted = std::max(mostCounted, master.QueuedListBytes());
    }
    PumpUntil(
        master, {},
        [&]
        {
            host.Drain();
            probe.Drain();
            most = std::max(most, waiting());
            return false;
        },
        1000);
    // The budget's pieces, and a list's worth more for the pings ENet adds to links that never read.
    const size_t budgetPieces = master.limits.queuedListBytes / masterserver::MasterServer::kPieceKeepBytes +
                                2 * masterserver::MasterServer::Pieces(listBytes);
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, budgetPieces);
    EXPECT_LE(mostCounted, master.limits.queuedListBytes);
    probe.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, {&host, &probe}, [&] { return probe.Heard(kIDDatabaseQueryReply) == 2; }));
}

namespace
{
// Asks the game type's host list from a link of the master's whose peer is not serviced: whether a
// list was queued for it (a list is a few pieces; a ping may wait too).
PeerPacket Request(const SystemAddress& from, const BitStream& out)
{
    PeerPacket p;
    p.sender = from;
    p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    return p;
}

bool AskedList(masterserver::MasterServer& master, const SystemAddress& from, uint64_t now,
               const char* table = "shooter")
{
    BitStream out;
    WriteQueryRequest(out, table);
    const size_t before = master.peer.GetPendingSends(from);
    master.Handle(Request(from, out), now);
    return master.peer.GetPendingSends(from) > before + 1;
}
} // namespace

// A full master makes room in the order of its rules, whatever order the links came in: first the
// quietest link without a row; with every link holding a row, the youngest settled link of the
// networks holding most links, networks none of whose links has settled passed over for the next,
// and never one of the links that have stood longest; with none, the newcomer is refused with the
// reason. Links and rows come by direct calls, on the test's own clock.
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
    // Each newcomer registers a row too, so that no quiet link makes room. Of fifteen places, the
    // nine links that opened first are kept whatever comes. At 10 000, C holds most but has not
    // settled: of A and B (three each) the youngest settled link goes, B's third, then A's.
    auto newcomer = [&](const std::string& address, uint64_t now)
    {
        open(master, at(address), now);
        row(at(address), now);
    };
    newcomer("127.60.0.1", 10000);
    EXPECT_TRUE(gone("127.41.0.3"));
    EXPECT_EQ(master.LinkCount(), 15u);
    newcomer("127.61.0.1", 10001);
    EXPECT_TRUE(gone("127.40.0.3"));
    EXPECT_FALSE(gone("127.42.0.4"));
    // Once C has settled, its youngest go until it holds as many as A and B, then its next.
    for (int i = 0; i < 3; ++i)
    {
        newcomer("127." + std::to_string(62 + i) + ".0.1", 12000 + i);
        EXPECT_TRUE(gone("127.42.0." + std::to_string(4 - i))) << i;
    }
    // A's and B's links left are among the nine kept: of the networks of one link, the youngest
    // settled goes, the newcomer of 10 001, then that of 10 000, then C's first.
    const char* order[] = {"127.61.0.1", "127.60.0.1", "127.42.0.1"};
    for (int i = 0; i < 3; ++i)
    {
        newcomer("127." + std::to_string(65 + i) + ".0.1", 12003 + i);
        EXPECT_TRUE(gone(order[i])) << order[i];
    }
    // Nothing left may go: the newcomer is refused, and says why.
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    newcomer("127.68.0.1", 12006);
    EXPECT_TRUE(gone("127.68.0.1"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(
        lines.back().find("refused a link from 127.68.0.1:5000: 15 links are open, and each holds a row"),
        std::string::npos)
        << lines.back();
    for (const char* kept :
         {"127.40.0.1", "127.40.0.2", "127.41.0.1", "127.41.0.2", "127.50.0.1", "127.54.0.1"})
        EXPECT_FALSE(gone(kept)) << kept;
    EXPECT_EQ(master.LinkCount(), 15u);
}

namespace
{
SystemAddress At(const std::string& address, uint16_t port = 5000)
{
    SystemAddress a;
    EXPECT_TRUE(SystemAddress::FromText(address, port, a));
    return a;
}

using net_test::LinkEvent;

void RegisterRow(masterserver::MasterServer& master, const SystemAddress& from, const std::string& table,
                 uint64_t now, bool update = false, uint32_t row = 0)
{
    std::vector<DatabaseCell> cells = {
        Cell(kCellNumeric, 0),  Cell(kCellString, 0, "g"),
        Cell(kCellNumeric, 1),  Cell(kCellNumeric, 4),
        Cell(kCellNumeric, 0),  Cell(kCellBinary, 0, "", IPField(from.ToString(false))),
        Cell(kCellNumeric, 22), Cell(kCellString, 0, update ? "updated" : "")};
    for (DatabaseCell& c : cells)
        c.name = "cell";
    BitStream out;
    WriteUpdateRowRequest(out, table, cells, update, row);
    master.Handle(Request(from, out), now);
}

std::vector<SystemAddress> Owners(masterserver::MasterServer& master, const std::string& table)
{
    std::vector<SystemAddress> owners;
    auto found = master.tables.find(table);
    if (found != master.tables.end())
        for (const auto& r : found->second)
            owners.push_back(r.owner);
    return owners;
}
} // namespace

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

// What is remembered of asks for lists is bounded and no live record is forgotten: full of live
// records, an address never remembered is no newcomer (the lists' last quarter is not its); once the
// older records expire, a new address is a newcomer again, as is one whose record expired, while one
// whose record lives is not. Asks come from links of the test's own, each ending once it has asked;
// the budget holds one list only with its last quarter. Direct calls, on the test's own clock.
TEST_F(MasterServerTest, AskRecordsKeepEveryLiveOneWhenFull)
{
    const size_t records = masterserver::Service::kPushRecords;
    masterserver::MasterServer master("127.0.0.1", 0, ListLimits());
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    const SystemAddress host = At("10.0.0.1");
    LinkEvent(master, host, kIDNewIncomingConnection, 0);
    RegisterRow(master, host, "shooter", 0);
    // What a list of the one row counts: its pieces and its copy.
    const size_t estimate = master.RowBytes() - 512 + 64;
    master.limits.queuedListBytes =
        masterserver::MasterServer::Pieces(estimate) * masterserver::MasterServer::kPieceKeepBytes + estimate;
    auto address = [](size_t i)
    { return At("11." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".1"); };
    auto ask = [&](const SystemAddress& from, const std::string& table, uint64_t now)
    {
        LinkEvent(master, from, kIDNewIncomingConnection, now);
        BitStream out;
        WriteQueryRequest(out, table);
        master.Handle(Request(from, out), now);
        LinkEvent(master, from, kIDConnectionLost, now);
    };
    // Whether the address's ask found the last quarter: its list is not refused for the lists' bytes.
    auto newcomer = [&](const SystemAddress& from, uint64_t now)
    {
        lines.clear();
        ask(from, "shooter", now);
        const std::string mine = "dropped a host list for " + from.ToString() + ": ";
        for (const std::string& line : lines)
            if (line.compare(0, mine.size(), mine) == 0 &&
                line.find("the most the server keeps") != std::string::npos)
                return false;
        return true;
    };
    const SystemAddress fresh = At("12.0.0.1");
    ASSERT_TRUE(newcomer(fresh, 1000));
    ASSERT_FALSE(newcomer(fresh, 1000));
    // The records fill: half asked at 10 s, half at 20 s (for a type that has no host).
    for (size_t i = 0; i + 1 < records; ++i)
        ask(address(i), "none", i < records / 2 ? 10000 : 20000);
    // Full of live records: an address never remembered is no newcomer, until the fresh address's
    // record (1 s) expires and makes room for one.
    EXPECT_FALSE(newcomer(At("12.0.0.2"), 30999));
    EXPECT_TRUE(newcomer(At("12.0.0.3"), 31000));
    EXPECT_FALSE(newcomer(At("12.0.0.4"), 31000));
    EXPECT_FALSE(newcomer(At("12.0.0.5"), 39999));
    // At 40 s the first half has expired. Each address is asked for once where it may be refused, so
    // that its refusal is the line written for it.
    EXPECT_TRUE(newcomer(At("12.0.0.6"), 40000));
    EXPECT_FALSE(newcomer(address(records / 2), 45000)); // asked at 20 s
    EXPECT_TRUE(newcomer(address(0), 45000));
    EXPECT_FALSE(newcomer(address(0), 45001));
}

// Past the lists' budget the slowest reader goes first: of the links whose lists wait, the one whose
// lists made progress longest ago, whatever order their addresses are in, and none while that one has
// waited less than half a second; a reader that has read its list whole is not slow. The master's
// peer is serviced only to let that reader read; asks on the test's own clock.
TEST_F(MasterServerTest, AFullListBudgetClosesTheSlowestReaderFirst)
{
    masterserver::MasterServer master("127.0.0.1", 0, ListLimits());
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    std::vector<std::unique_ptr<RawHost>> links;
    for (int i = 0; i < 7; ++i)
        links.emplace_back(new RawHost(master.address, Spread(i)));
    std::vector<RawHost*> all = Pointers(links);
    all.push_back(&host);
    all.push_back(asker.get());
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(Pointers(links)); }));
    const uint64_t now = PeerTimeMs() + 1000;
    auto link = [&](int i) { return links[i]->peer.GetInternalID(); };
    auto ask = [&](int i, uint64_t at) { return AskedList(master, link(i), at); };
    // Reader 2 asks and reads its list whole; then readers 0, 3 and 1 ask, in another order than their
    // addresses', and their lists wait.
    ASSERT_TRUE(ask(2, now));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end &&
           (links[2]->Heard(kIDDatabaseQueryReply) == 0 || master.peer.GetPendingSends(link(2)) > 0))
    {
        master.peer.ServiceSocket();
        master.peer.Flush();
        links[2]->Drain();
        links[2]->peer.WaitForTraffic(1);
    }
    ASSERT_EQ(links[2]->Heard(kIDDatabaseQueryReply), 1);
    ASSERT_EQ(master.peer.GetPendingSends(link(2)), 0u);
    ASSERT_TRUE(ask(0, now + 10));
    ASSERT_TRUE(ask(3, now + 20));
    const size_t before = master.QueuedListBytes();
    ASSERT_TRUE(ask(1, now + 30));
    const size_t one = master.QueuedListBytes() - before;
    auto open = [&](int i) { return master.peer.IsConnected(link(i)); };
    // No room: reader 0's lists have had 249 ms, and none may go yet; reader 2 has read its own.
    master.limits.queuedListBytes = 1024;
    EXPECT_FALSE(ask(6, now + 259));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(open(i)) << i;
    // Room for the lists waiting and half of another.
    master.limits.queuedListBytes = master.QueuedListBytes() + one / 2;
    // Seconds on, past any round trip of theirs.
    EXPECT_TRUE(ask(4, now + 5000));
    EXPECT_FALSE(open(0));
    EXPECT_TRUE(open(1) && open(2) && open(3));
    EXPECT_TRUE(ask(5, now + 5001));
    EXPECT_FALSE(open(3));
    EXPECT_TRUE(open(1) && open(2));
}

namespace
{
// A host behind a relay of `delayMs` each way (the master sees it as 127.0.9.1) links to a full
// master (64 links, a reserve of 4) that a crowd of quiet loopback links keeps filling, one every
// 10 ms, each of its own address, and registers the moment its link is accepted, as the game's client
// does; with loseFirstRow the first datagram of that row is lost on the way and ENet sends it again.
// Whether the row arrived before the host's link was closed to make room.
bool RowThroughRelay(int delayMs, bool loseFirstRow)
{
    masterserver::MasterServer::Limits limits;
    limits.links = 64;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    std::deque<std::unique_ptr<RawHost>> crowd;
    int next = 0;
    auto pumpCrowd = [&]
    {
        for (auto& r : crowd)
            r->Drain();
        while (crowd.size() > 120)
            crowd.pop_front();
    };
    for (; next < 60; ++next)
        crowd.emplace_back(new RawHost(master.address, Spread(next)));
    PumpUntil(master, {},
              [&]
              {
                  pumpCrowd();
                  return master.LinkCount() >= 60;
              });
    std::atomic<int> armed{0};
    net_test::Relay relay(
        master.address.port, delayMs,
        [&](const uint8_t*, size_t length)
        {
            int expected = 1;
            return length > 100 && armed.compare_exchange_strong(expected, 2);
        },
        "127.0.0.1", "127.0.9.1");
    SystemAddress front, behind;
    SystemAddress::FromText("127.0.0.1", relay.Port(), front);
    SystemAddress::FromText("127.0.9.1", 0, behind);
    RawHost host(front, "127.0.9.2");
    bool sent = false, opened = false;
    const uint64_t end = PeerTimeMs() + 8 * static_cast<uint64_t>(delayMs) + 15000;
    uint64_t lastNewcomer = PeerTimeMs();
    while (PeerTimeMs() < end)
    {
        master.Pump();
        host.Drain();
        pumpCrowd();
        if (PeerTimeMs() >= lastNewcomer + 10)
        {
            lastNewcomer = PeerTimeMs();
            crowd.emplace_back(new RawHost(master.address, Spread(100 + next++)));
        }
        if (!sent && host.Connected())
        {
            armed = loseFirstRow ? 1 : 0;
            host.Register("relay", IPField("127.0.9.2"), 22, "honest");
            host.peer.Flush();
            sent = true;
        }
        const bool linked = master.LinksOf(behind.binaryAddress) > 0;
        if (master.tables.count("relay") && !master.tables["relay"].empty())
            return true;
        if (opened && !linked)
            return false;
        opened = opened || linked;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
} // namespace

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

namespace
{
// A crowd of one-row networks that dials a master without end: addresses Spread(first) on, each
// with one link that registers a row in "shooter" the moment it opens, and that dials again from a
// new port once its link is closed or refused (at most every 250 ms), or its dial is 10 s old.
struct DiallingCrowd
{
    struct Member
    {
        std::unique_ptr<RawHost> host;
        bool registered = false;
        uint64_t dialled = 0;
    };
    SystemAddress master;
    int first;
    std::vector<Member> members;
    // Rows registered (identifiers heard) in all, the first of each link counted.
    int registered = 0;
    DiallingCrowd(const SystemAddress& to, int firstAddress, int addresses)
        : master(to), first(firstAddress), members(static_cast<size_t>(addresses))
    {
    }
    void Step()
    {
        const uint64_t now = PeerTimeMs();
        for (size_t i = 0; i < members.size(); ++i)
        {
            Member& m = members[i];
            if (m.host)
            {
                const int before = m.host->Heard(kIDMasterServerIdentifier);
                m.host->Drain();
                registered += m.host->Heard(kIDMasterServerIdentifier) - before;
                m.host->heard.clear();
            }
            if (m.host && m.host->Connected())
            {
                if (!m.registered)
                    m.host->Register("shooter", IPField(Spread(first + static_cast<int>(i))));
                m.registered = true;
            }
            else if (!m.host || (m.host->ended && now >= m.dialled + 250) || now >= m.dialled + 10000)
            {
                m.host.reset(new RawHost(master, Spread(first + static_cast<int>(i))));
                m.registered = false;
                m.dialled = now;
            }
        }
    }
};

// Limits of a small master (60 places, past which a newcomer's link makes room) on which a host's
// rows make a large list.
masterserver::MasterServer::Limits CrowdedLimits()
{
    masterserver::MasterServer::Limits limits;
    limits.links = 64;
    limits.rowsPerLink = limits.rowsPerAddress = limits.rowsPerNetwork = 200;
    limits.requestsPerSecond = 1000;
    return limits;
}

// The game's client asks the list of "shooter" (150 rows of about 7 KB, a list of about a megabyte
// as a full game type's, and the crowd's rows) on its
// own link, through a relay of delayMs each way (127.0.9.1 to the master) or on loopback running a
// frame every frameMs; as its link opens, a crowd of 150 one-row networks comes and dials the full
// master without end: whether the list came before the client's link was closed.
const size_t kListRows = 150;

bool ListThroughCrowd(int delayMs, int frameMs)
{
    masterserver::MasterServer master("127.0.0.1", 0, CrowdedLimits());
    master.keepSeen = false;
    RawHost host(master.address, "127.0.8.1");
    if (!PumpRaw(master, {&host}, [&] { return host.Connected(); }))
        return false;
    // In tens: what a peer may have waiting to send is bounded.
    for (size_t i = 0; i < kListRows; i += 10)
    {
        for (size_t k = i; k < i + 10; ++k)
            host.Register("shooter", IPField("127.0.8.1"), 22,
                          std::string(7000, static_cast<char>('a' + k % 26)));
        if (!PumpRaw(master, {&host}, [&] { return master.tables["shooter"].size() == i + 10; }))
            return false;
    }
    std::unique_ptr<net_test::Relay> relay;
    SystemAddress to = master.address, seen;
    SystemAddress::FromText(delayMs > 0 ? "127.0.9.1" : "127.0.0.1", 0, seen);
    if (delayMs > 0)
    {
        relay.reset(new net_test::Relay(master.address.port, delayMs, nullptr, "127.0.0.1", "127.0.9.1"));
        SystemAddress::FromText("127.0.0.1", relay->Port(), to);
    }
    // The client links and asks; then the crowd comes, filling the master at once.
    Host reader{to};
    reader.master.QueryHostList("shooter");
    std::unique_ptr<DiallingCrowd> crowd;
    bool opened = false;
    uint64_t lastFrame = 0;
    const uint64_t end = PeerTimeMs() + 60000;
    while (PeerTimeMs() < end)
    {
        master.Pump();
        host.Drain();
        if (crowd)
            crowd->Step();
        if (PeerTimeMs() >= lastFrame + static_cast<uint64_t>(frameMs))
        {
            lastFrame = PeerTimeMs();
            reader.Frame();
        }
        if (reader.Has("OnMasterServerEvent 4"))
            return crowd && reader.master.PollHostList().size() >= kListRows;
        const bool linked = master.LinksOf(seen.binaryAddress) > 0;
        if (opened && !linked)
            return false;
        if (linked && !crowd)
            crowd.reset(new DiallingCrowd(master.address, 0, 150));
        opened = opened || linked;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
} // namespace

// The game's client asks host lists on a link that holds no row: while its list is on the way the
// link is in use, and a crowd dialling a full master without end, each newcomer needing room, never
// has it closed as quiet, near (a client whose frames come every 100 ms) or 100 to 300 ms away.
TEST_F(MasterServerTest, AListReadersLinkStaysUntilItsListIsRead)
{
    const struct
    {
        int delayMs, frameMs;
    } cases[] = {{0, 100}, {50, 1}, {100, 1}, {150, 1}};
    for (const auto& c : cases)
        EXPECT_TRUE(ListThroughCrowd(c.delayMs, c.frameMs))
            << c.delayMs << " ms each way, a frame every " << c.frameMs << " ms";
}

// A host registered before a crowd of one-row networks that dials the full master without end keeps
// its link and its row at every look, whether the links are full or the game type's rows are: every
// network ties at one entry, and what has stood longest stays, while the crowd's newcomers still find
// room among those that came after.
TEST_F(MasterServerTest, AnIncumbentHostKeepsItsLinkAndRowAgainstADiallingCrowd)
{
    for (const bool rowsFull : {false, true})
    {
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
                                             (rowsFull || crowd.registered > 60));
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
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(held, looks) << rowsFull;
        // With the links full, newcomers still came in: more of the crowd registered than the master
        // has places. With the rows full, the crowd's refused rows met a settled incumbent's.
        if (!rowsFull)
        {
            EXPECT_GT(crowd.registered, 60);
        }
        EXPECT_LE(master.LinkCount(), limits.links);
        EXPECT_LE(master.tables["shooter"].size(), limits.rowsPerGameType);
    }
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

// The lists' last quarter is for addresses that have asked no list lately: an address whose ask
// found the budget full and asks again is no newcomer, while one asking for the first time still
// finds the quarter. Time is the test's own: no list waits long enough for its reader to be slow.
TEST_F(MasterServerTest, AskingAgainForAListIsNoNewcomersAsk)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    RawHost& probe = *asker;

    // Four crowd links, the asking one and a newcomer, each on a network of its own.
    std::vector<std::unique_ptr<RawHost>> links;
    for (int i = 0; i < 6; ++i)
        links.emplace_back(new RawHost(master.address, Spread(i)));
    std::vector<RawHost*> all = Pointers(links);
    all.push_back(&host);
    all.push_back(&probe);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(Pointers(links)); }));
    // From here the master's peer is not serviced: what it sends waits for its links.
    uint64_t now = PeerTimeMs() + 1000;
    auto ask = [&](int i) { return AskedList(master, links[i]->peer.GetInternalID(), now); };
    // The first list counts its shared copy and its link's pieces, each after it its link's pieces:
    // a budget of the copy and four links and a half, whose first three quarters hold three links.
    ASSERT_TRUE(ask(0));
    const size_t first = master.QueuedListBytes();
    ASSERT_TRUE(ask(1));
    const size_t link = master.QueuedListBytes() - first;
    ASSERT_GT(link, 0u);
    master.limits.queuedListBytes = first + link * 7 / 2;
    for (int i = 2; i < 4; ++i)
        ASSERT_TRUE(ask(i)) << i;
    const int again = 4, newcomer = 5;
    EXPECT_FALSE(ask(again));
    // One crowd link goes: its list no longer waits.
    PeerPacket gone;
    gone.local = true;
    gone.sender = links[3]->peer.GetInternalID();
    gone.data = {kIDConnectionLost};
    master.Handle(gone, now);
    ASSERT_LE(master.QueuedListBytes(), first + link * 2 + link / 4);
    now += 1;
    EXPECT_FALSE(ask(again));
    EXPECT_TRUE(ask(newcomer));
}

namespace
{
// A master holding four hosts of 100 rows each, registered a few rows at a time (the master's link
// takes a few kilobytes of requests while they arrive): a list of about 250 KB; and readers, each on
// an address of its own, linked while the hosts are serviced too.
struct LargeListReaders
{
    masterserver::MasterServer master{"127.0.0.1", 0, ListLimits()};
    std::vector<std::unique_ptr<RawHost>> hosts, links;

    void Make(int readers)
    {
        std::string comment;
        for (int i = 0; i < 5000; ++i)
            comment += static_cast<char>('a' + (i * 7) % 26);
        for (int h = 0; h < 4; ++h)
        {
            hosts.emplace_back(new RawHost(master.address, Spread(10 + h)));
            RawHost& host = *hosts.back();
            ASSERT_TRUE(PumpRaw(master, {&host}, [&] { return host.Connected(); }));
            for (size_t rows = 10; rows <= 100; rows += 10)
            {
                for (int i = 0; i < 10; ++i)
                    host.Register("shooter", IPField(Spread(10 + h)), 22, comment);
                ASSERT_TRUE(PumpRaw(master, {&host},
                                    [&] { return master.tables["shooter"].size() == 100 * h + rows; }))
                    << master.tables["shooter"].size();
            }
        }
        for (int i = 0; i < readers; ++i)
            links.emplace_back(new RawHost(master.address, Spread(i)));
        std::vector<RawHost*> all = Pointers(links);
        for (const auto& h : hosts)
            all.push_back(h.get());
        ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(Pointers(links)); }));
    }
    SystemAddress Link(int i) const { return links[i]->peer.GetInternalID(); }
    bool Open(int i) const { return master.peer.IsConnected(Link(i)); }
    // Services the master's peer and reader i until done, or 30 s.
    bool Read(int i, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && !done())
        {
            master.peer.ServiceSocket();
            master.peer.Flush();
            links[i]->Drain();
            links[i]->peer.WaitForTraffic(1);
        }
        return done();
    }
};
} // namespace

// A list larger than ENet is given of it at once waits for a link that does not read as the shared
// copy: each such link counts only the pieces ENet holds for it, so a budget of the copy and a few
// such windows takes a reader for each window, however large the list. As they then read, their
// slices' room grows only within what the budget leaves: what ENet holds for them stays within it
// all along, and each takes its list whole. Time is the test's own.
TEST_F(MasterServerTest, ReadersOfALargeListCountOnlyWhatENetHoldsForThem)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(7));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::unique_ptr<RawHost>>& links = readers.links;
    const uint64_t now = PeerTimeMs() + 1000;
    ASSERT_TRUE(AskedList(master, links[0]->peer.GetInternalID(), now));
    const size_t first = master.QueuedListBytes();
    const size_t pieces = master.peer.GetPendingSends(links[0]->peer.GetInternalID());
    ASSERT_TRUE(AskedList(master, links[1]->peer.GetInternalID(), now));
    const size_t window = master.QueuedListBytes() - first;
    // A reader counts what ENet holds for it, well short of the list's pieces.
    ASSERT_LT(window, pieces * masterserver::MasterServer::kPieceKeepBytes * 3 / 4);
    master.limits.queuedListBytes = first + window * 5 + window / 2;
    for (int i = 2; i < 6; ++i)
        EXPECT_TRUE(AskedList(master, links[i]->peer.GetInternalID(), now)) << i;
    EXPECT_FALSE(AskedList(master, links[6]->peer.GetInternalID(), now));
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
    // What the links hold, as the master counts a link: its ENet pieces or its slices' room.
    size_t most = 0, grown = 0;
    auto held = [&]
    {
        size_t bytes = master.SharedListBytes();
        for (const auto& entry : master.peer.GetPendingSendsOfAll())
            bytes += std::min(entry.second.pieces,
                              std::max(entry.second.handed,
                                       masterserver::MasterServer::Pieces(entry.second.room))) *
                     masterserver::MasterServer::kPieceKeepBytes;
        return bytes;
    };
    auto whole = [&]
    {
        for (int i = 0; i < 6; ++i)
            if (links[i]->Heard(kIDDatabaseQueryReply) == 0)
                return false;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && !whole())
    {
        master.peer.ServiceSocket();
        master.peer.Flush();
        for (int i = 0; i < 6; ++i)
            links[i]->Drain();
        most = std::max(most, held());
        grown = std::max(grown, master.peer.GetSliceGrowth());
        links[0]->peer.WaitForTraffic(1);
    }
    EXPECT_TRUE(whole());
    EXPECT_LE(most, master.limits.queuedListBytes);
    EXPECT_LE(grown, master.limits.queuedListBytes);
}

// A newcomer's list takes the place of the reader that has read least for the time its list has
// had, once that is a quarter of a second and two of its round trips, though it read a moment ago:
// slow readers never hold the budget against newcomers. A reader within that time stays, and an
// address that asked a list lately closes nobody for its own. Time is the test's own.
TEST_F(MasterServerTest, ANewcomersListTakesThePlaceOfTheSlowestReaderForItsTime)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(4));
    masterserver::MasterServer& master = readers.master;
    auto link = [&](int i) { return readers.Link(i); };
    auto open = [&](int i) { return readers.Open(i); };
    const uint64_t now = PeerTimeMs() + 1000;
    // Reader 0 reads a little of its list, then stops.
    ASSERT_TRUE(AskedList(master, link(0), now));
    const size_t sent = master.peer.GetPendingSends(link(0));
    ASSERT_TRUE(readers.Read(0, [&] { return master.peer.GetPendingSends(link(0)) < sent; }));
    ASSERT_GT(master.peer.GetPendingSends(link(0)), 0u);
    // A second on, reader 1 asks: reader 0's progress is seen then. Address 3 asks a list of a type
    // that has no host, and is no newcomer after.
    ASSERT_TRUE(AskedList(master, link(1), now + 1000));
    AskedList(master, link(3), now + 1000, "none");
    master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
    EXPECT_FALSE(AskedList(master, link(3), now + 1005, "shooter"));
    EXPECT_TRUE(open(0) && open(1));
    // The newcomer: reader 0, past its time, goes; reader 1, 10 ms into its list, stays.
    EXPECT_TRUE(AskedList(master, link(2), now + 1010));
    EXPECT_FALSE(open(0));
    EXPECT_TRUE(open(1) && open(2) && open(3));
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
}

// A reader is judged by what it has read since its lists were sent, however the master's looks fall:
// one that read its whole list and asked again before the master looked is not the slowest, and one
// whose older copy of a list it alone holds frees that copy as it is closed, so that closing it is
// room enough. Time is the test's own.
TEST_F(MasterServerTest, AClosedReaderIsTheSlowestForItsTimeAndTakesItsCopyAlong)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(7));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::unique_ptr<RawHost>>& hosts = readers.hosts;
    auto link = [&](int i) { return readers.Link(i); };
    auto open = [&](int i) { return readers.Open(i); };
    auto read = [&](int i, const std::function<bool()>& done) { return readers.Read(i, done); };
    // A host takes back a row: the game type's list changes.
    auto change = [&](uint64_t at)
    {
        BitStream remove;
        remove.WriteU8(kIDDatabaseRemoveRow);
        EncodeString("shooter", 1024, remove);
        remove.WriteU32(master.tables["shooter"].back().id);
        master.Handle(Request(hosts[3]->peer.GetInternalID(), remove), at);
    };
    const uint64_t now = PeerTimeMs() + 1000;
    // Reader 0 reads its list whole and asks again before the master looks, then stops; reader 1
    // reads a little of its own and stops.
    ASSERT_TRUE(AskedList(master, link(0), now));
    ASSERT_TRUE(AskedList(master, link(1), now + 1));
    ASSERT_TRUE(read(0, [&] { return master.peer.GetPendingSends(link(0)) == 0; }));
    ASSERT_TRUE(AskedList(master, link(0), now + 90));
    const size_t sent = master.peer.GetPendingSends(link(1));
    ASSERT_TRUE(read(1, [&] { return master.peer.GetPendingSends(link(1)) < sent; }));
    ASSERT_GT(master.peer.GetPendingSends(link(1)), 0u);
    master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
    EXPECT_TRUE(AskedList(master, link(2), now + 300));
    EXPECT_TRUE(open(0));
    EXPECT_FALSE(open(1));
    // Reader 3 alone holds a copy; the list changes and readers 4 and 5 share a newer one, unread.
    // Readers 0 and 2 read theirs whole.
    for (int i : {0, 2})
        ASSERT_TRUE(read(i, [&] { return master.peer.GetPendingSends(link(i)) == 0; })) << i;
    master.limits.queuedListBytes = 12 << 20;
    change(now + 400);
    ASSERT_TRUE(AskedList(master, link(3), now + 2000));
    const size_t one = master.SharedListBytes();
    change(now + 2100);
    ASSERT_TRUE(AskedList(master, link(4), now + 3500));
    ASSERT_TRUE(AskedList(master, link(5), now + 3500));
    ASSERT_GT(master.SharedListBytes(), one);
    change(now + 3600);
    // A newcomer's list needs a copy of its own and its first room: closing reader 3 frees its copy.
    master.limits.queuedListBytes = master.QueuedListBytes() + 64 * 1024;
    EXPECT_TRUE(AskedList(master, link(6), now + 5000));
    EXPECT_FALSE(open(3));
    EXPECT_TRUE(open(0) && open(2) && open(4) && open(5));
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
}

// Readers of one game type on many networks, on links that do not read yet, each asking its list:
// every one is sent it, one copy of its bytes held and counted for all. With the lists'
// bytes past half the budget, the copy goes on being shared after a row changes, but a host that
// has just registered is sent a list that holds its row. Time is the test's own: no reader is slow.
TEST_F(MasterServerTest, ReadersOfAGameTypeShareOneCopyOfItsList)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    const std::vector<uint8_t> listed = asker->heard.back().data;
    master.limits.queuedListBytes = list * 60;

    std::vector<std::unique_ptr<RawHost>> readers;
    for (int i = 0; i < 40; ++i)
        readers.emplace_back(new RawHost(master.address, Spread(i)));
    RawHost newcomer(master.address, Spread(40)), later(master.address, Spread(41));
    std::vector<RawHost*> all = Pointers(readers);
    all.push_back(&newcomer);
    all.push_back(&later);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
    // From here the master's peer is not serviced: what it sends waits for its links.
    const uint64_t now = PeerTimeMs() + 1000;
    auto ask = [&](RawHost& r) { return AskedList(master, r.peer.GetInternalID(), now); };
    for (size_t i = 0; i < readers.size(); ++i)
        ASSERT_TRUE(ask(*readers[i])) << i;
    EXPECT_EQ(master.SharedListBytes(), list);
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
    EXPECT_GT(master.QueuedListBytes(), master.limits.queuedListBytes / 2);

    // A newcomer registers and asks: its list holds its row. A reader that changed nothing shares
    // the copy it was made into.
    std::vector<DatabaseCell> cells = {Cell(kCellNumeric, 0),  Cell(kCellString, 0, "g"),
                                       Cell(kCellNumeric, 1),  Cell(kCellNumeric, 4),
                                       Cell(kCellNumeric, 0),  Cell(kCellBinary, 0, "", IPField(Spread(40))),
                                       Cell(kCellNumeric, 22), Cell(kCellString, 0, "")};
    BitStream row;
    WriteUpdateRowRequest(row, "shooter", cells, false, 0);
    master.Handle(Request(newcomer.peer.GetInternalID(), row), now);
    ASSERT_EQ(master.tables["shooter"].size(), 41u);
    const size_t copies = master.SharedListBytes();
    ASSERT_TRUE(ask(newcomer));
    EXPECT_GT(master.SharedListBytes(), copies);
    // Another host's row changes: a later reader is sent the newcomer's copy all the same.
    master.Handle(Request(host.peer.GetInternalID(), row), now);
    ASSERT_EQ(master.tables["shooter"].size(), 42u);
    const size_t both = master.SharedListBytes();
    ASSERT_TRUE(ask(later));
    EXPECT_EQ(master.SharedListBytes(), both);

    // Every reader reads its list whole.
    ASSERT_TRUE(PumpRaw(master, all,
                        [&]
                        {
                            for (RawHost* r : all)
                                if (r->Heard(kIDDatabaseQueryReply) != 1)
                                    return false;
                            return true;
                        }));
    for (const auto& r : readers)
        EXPECT_EQ(r->heard.back().data, listed);
    EXPECT_TRUE(net_test::ListsRowFrom(newcomer.heard.back().data, Spread(40)));
    EXPECT_TRUE(net_test::ListsRowFrom(later.heard.back().data, Spread(40)));
}

// An address whose asks are dropped (here on a link that holds a list it does not read) still asks:
// 30 s on it is no newcomer, and the budget's last quarter is not its, while an address that has
// asked nothing is sent its list. Time is the test's own.
TEST_F(MasterServerTest, AnAddressWhoseAsksAreDroppedIsNoNewcomer)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    // A link holding one list is sent no other.
    limits.pendingPerLink = 40;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    RawHost full(master.address, Spread(0)), other(master.address, Spread(0)),
        newcomer(master.address, Spread(1));
    std::vector<RawHost*> all = {&full, &other, &newcomer};
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
    // From here the master's peer is not serviced: what it sends waits for its links.
    uint64_t now = PeerTimeMs() + 1000;
    auto ask = [&](RawHost& r) { return AskedList(master, r.peer.GetInternalID(), now); };
    ASSERT_TRUE(ask(full));
    const size_t one = master.QueuedListBytes();
    // One list and three tenths: three quarters of it do not hold one list.
    master.limits.queuedListBytes = one * 13 / 10;
    for (int s = 1; s <= 31; ++s)
    {
        now += 1000;
        EXPECT_FALSE(ask(full)) << s;
    }
    // The full link goes: its list's copy is still held (its peer has not let it go), and what the
    // address counted is gone. Its other link's ask finds room only within the last quarter.
    PeerPacket gone;
    gone.local = true;
    gone.sender = full.peer.GetInternalID();
    gone.data = {kIDConnectionLost};
    master.Handle(gone, now);
    EXPECT_FALSE(ask(other));
    EXPECT_TRUE(ask(newcomer));
}

// A reader whose ask closes a slow reader that is the game type's host, to make room, is sent the
// list as it is once the link is gone: without that host's rows, or word that the type has no hosts
// when they were its only ones. Time is the test's own.
TEST_F(MasterServerTest, AListMadeRoomForListsNoHostClosedForIt)
{
    for (const bool otherHost : {false, true})
    {
        SCOPED_TRACE(otherHost ? "another host stays" : "the only host goes");
        masterserver::MasterServer::Limits limits = ListLimits();
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        RawHost host(master.address, "127.0.0.2");
        std::unique_ptr<RawHost> asker;
        size_t list = 0;
        ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
        RawHost other(master.address, Spread(1)), reader(master.address, Spread(2));
        std::vector<RawHost*> all = {&host, asker.get(), &other, &reader};
        ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected({&other, &reader}); }));
        if (otherHost)
        {
            other.Register("shooter", IPField(Spread(1)));
            ASSERT_TRUE(PumpRaw(master, all, [&] { return master.tables["shooter"].size() == 41; }));
        }
        // From here the master's peer is not serviced: the host's list waits for its link.
        uint64_t now = PeerTimeMs() + 1000;
        BitStream query;
        WriteQueryRequest(query, "shooter");
        master.Handle(Request(host.peer.GetInternalID(), query), now);
        ASSERT_GT(master.peer.GetPendingSends(host.peer.GetInternalID()), 1u);
        // Two seconds on (the host's copy no longer goes once rows change), the reader's list fits
        // only once the host's link is closed.
        now += 2000;
        master.limits.queuedListBytes =
            master.QueuedListBytes() + (master.QueuedListBytes() - master.SharedListBytes()) / 2;
        master.Handle(Request(reader.peer.GetInternalID(), query), now);
        ASSERT_FALSE(master.peer.IsConnected(host.peer.GetInternalID()));
        ASSERT_EQ(master.tables.count("shooter"), otherHost ? 1u : 0u);

        ASSERT_TRUE(PumpRaw(
            master, {&other, &reader},
            [&] { return reader.Heard(kIDDatabaseQueryReply) + reader.Heard(kIDDatabaseUnknownTable) > 0; }));
        if (!otherHost)
        {
            EXPECT_EQ(reader.Heard(kIDDatabaseUnknownTable), 1);
            EXPECT_EQ(reader.Heard(kIDDatabaseQueryReply), 0);
            continue;
        }
        ASSERT_EQ(reader.Heard(kIDDatabaseQueryReply), 1);
        const PeerPacket& reply = reader.heard.back();
        EXPECT_TRUE(net_test::ListsRowFrom(reply.data, Spread(1)));
        EXPECT_FALSE(net_test::ListsRowFrom(reply.data, "127.0.0.2"));
    }
}

namespace
{
// The peers' clock, moved on `step` ms at every reading while it is held. With a sender, every
// reading on the test's thread also sends one more message to `to` (at most `most`), so the socket
// read never empties whatever the machine's speed: a loop that services it again and again only ends
// when the sender stops.
struct HeldClock
{
    Peer* from = nullptr;
    SystemAddress to;
    std::atomic<int> left{0};
    uint64_t step = 1;
    std::thread::id thread = std::this_thread::get_id();
    static std::atomic<uint64_t> s_Now;
    static std::atomic<HeldClock*> s_Held;

    HeldClock(uint64_t stepMs, Peer* sender = nullptr, const SystemAddress& target = SystemAddress(),
              int most = 0)
        : from(sender), to(target), left(most), step(stepMs)
    {
        s_Now = PeerTimeMs();
        s_Held = this;
        SetPeerClock(&Read);
    }
    ~HeldClock()
    {
        SetPeerClock(nullptr);
        s_Held = nullptr;
    }
    int Sent(int most) const { return most - left; }
    static uint64_t Read()
    {
        thread_local bool sending = false;
        HeldClock* held = s_Held;
        if (!held)
            return s_Now;
        const uint64_t now = s_Now += held->step;
        if (held->from && !sending && held->left > 0 && std::this_thread::get_id() == held->thread)
        {
            sending = true;
            const uint8_t unknown[] = {250};
            held->from->Send(unknown, sizeof unknown, kUnreliableSequenced, held->to, false);
            held->from->Flush();
            --held->left;
            sending = false;
        }
        return now;
    }
};
std::atomic<uint64_t> HeldClock::s_Now{0};
std::atomic<HeldClock*> HeldClock::s_Held{nullptr};

const int kEndlessFlood = 3000;

// Reads `host` until it has heard `id`, without pumping anything else.
bool HearsWithoutPumping(RawHost& host, int id)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && host.Heard(id) == 0)
    {
        host.Drain();
        host.peer.WaitForTraffic(5);
    }
    return host.Heard(id) > 0;
}
} // namespace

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
