#pragma once
// What the master server's tests share: a game's client and hosts that speak the wire themselves
// over real links, pumps bounded in time, crowds from many loopback addresses, the rows and lists
// they look at, and the fixture that captures the log.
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
#include "tests/network/PeerTestTiming.h"
#include "tests/support/ChildRun.h"

namespace master_test
{
inline std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void Listen(int, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof text, format, args);
    Logged().push_back(text);
}

inline int LoggedCount(const std::string& text)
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
// would otherwise hang, many times what a loaded machine takes. On a held link clock each pass moves
// it on, and the bound is its time.
template <class Service>
bool PumpUntil(Service& service, std::vector<Host*> hosts, const std::function<bool()>& done,
               int timeoutMs = 60000)
{
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + static_cast<uint64_t>(timeoutMs);
    while (net_test::HeldLinkClock::WaitMs() < end)
    {
        service.Pump();
        for (Host* h : hosts)
            h->Frame();
        if (done())
            return true;
        net_test::HeldLinkClock::Pass(2);
    }
    return done();
}

inline DatabaseCell Cell(int type, double number = 0, const std::string& text = "",
                         std::vector<uint8_t> bytes = {})
{
    DatabaseCell c;
    c.type = type;
    c.number = number;
    c.text = text;
    c.binary = std::move(bytes);
    return c;
}

inline std::vector<uint8_t> IPField(const std::string& text)
{
    std::vector<uint8_t> field(16, 0);
    std::memcpy(field.data(), text.data(), std::min<size_t>(text.size(), 16));
    return field;
}

// A reply row: cells 0-3 unread, 4 NAT ... 11 comment, 12 extra text.
inline std::vector<DatabaseCell> Row(const std::string& name, std::vector<uint8_t> ip, bool withExtra = true)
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

inline PeerPacket HostListPacket(const std::vector<std::vector<DatabaseCell>>& rows)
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

inline PeerPacket Bytes(std::vector<uint8_t> bytes)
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

// A host that speaks the master server's wire itself over a real link, saying what it likes.
struct RawHost
{
    Peer peer;
    SystemAddress master;
    std::vector<PeerPacket> heard;
    // Whether its dial failed or its link ended, and whether the master turned its dial away.
    bool ended = false, turnedAway = false;
    // Whether QueryOnceConnected has asked.
    bool queried = false;
    // incomingBytes: the largest message it takes (0: the peer's own), as the game's client takes
    // host lists of up to 16 MiB. port: its own (0: one the system picks).
    explicit RawHost(const SystemAddress& to, const std::string& from = "127.0.0.1", size_t incomingBytes = 0,
                     uint16_t port = 0)
        : master(to)
    {
        if (incomingBytes != 0)
            peer.SetMessageLimits(incomingBytes, incomingBytes, kMessageBytes);
        // A client: it takes no incoming links, so its peer holds no table for links under way.
        peer.Startup(1, port, from, false);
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
            {
                ended = true;
                turnedAway |= id == kIDNoFreeIncomingConnections;
            }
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
    // Asks for the table's list once its link is up, and only once.
    void QueryOnceConnected(const std::string& table)
    {
        if (queried || !Connected())
            return;
        Query(table);
        queried = true;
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

// The reason a link was refused with (message 18), or empty.
inline std::string RefusalOf(const RawHost& link)
{
    for (const PeerPacket& p : link.heard)
        if (!p.data.empty() && p.data[0] == kIDNoFreeIncomingConnections)
        {
            BitStream in(p.data.data(), p.data.size());
            in.IgnoreBits(8);
            std::string line;
            DecodeString(line, 1024, in);
            return line;
        }
    return "";
}

// The texts the master told a link without closing it (message 202), one after another.
inline std::vector<std::string> MessagesOf(const RawHost& link)
{
    std::vector<std::string> texts;
    for (const PeerPacket& p : link.heard)
        if (!p.data.empty() && p.data[0] == kIDMasterServerMessage)
        {
            BitStream in(p.data.data(), p.data.size());
            in.IgnoreBits(8);
            uint32_t length = 0;
            if (!in.ReadU32(length) || length > in.GetNumberOfUnreadBits() / 8)
                continue;
            std::string text(length, '\0');
            in.ReadBytes(&text[0], length);
            texts.push_back(text);
        }
    return texts;
}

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

inline std::vector<std::string> Fields(const std::vector<uint8_t>& cell)
{
    std::vector<std::string> out;
    for (size_t at = 0; at + 16 <= cell.size(); at += 16)
        out.emplace_back(reinterpret_cast<const char*>(cell.data() + at),
                         strnlen(reinterpret_cast<const char*>(cell.data() + at), 16));
    return out;
}

inline int RowsOf(const masterserver::MasterServer& master, const std::string& table,
                  const std::string& address)
{
    int n = 0;
    auto found = master.tables.find(table);
    if (found != master.tables.end())
        for (const masterserver::MasterServer::Row& r : found->second)
            n += r.owner.ToString(false) == address;
    return n;
}

// Whether a row of the table is from the port (the hosts of a test share one address).
inline bool RowFromPort(const masterserver::MasterServer& master, const std::string& table, uint16_t port)
{
    auto found = master.tables.find(table);
    if (found != master.tables.end())
        for (const masterserver::MasterServer::Row& r : found->second)
            if (r.owner.port == port)
                return true;
    return false;
}

// Address a is 127.0.a.1, each on a network of its own.
// The limits of a master with room for one host row an address (with `oneLink`, for one link), whose
// idle links stay open.
inline masterserver::MasterServer::Limits OnePlaceLimits(bool oneLink = false)
{
    masterserver::MasterServer::Limits limits;
    (oneLink ? limits.linksPerAddress : limits.rowsPerAddress) = 1;
    limits.idleLinkMs = 3600000;
    return limits;
}

// Links `other` and, with `listed`, lists its row of "shooter": its address's one place is taken.
inline void TakeTheOnePlace(masterserver::MasterServer& master, RawHost& other, bool listed = true)
{
    ASSERT_TRUE(PumpRaw(master, {&other}, [&] { return other.Connected(); }));
    if (!listed)
        return;
    other.Register("shooter", IPField("127.0.0.1"));
    ASSERT_TRUE(PumpRaw(master, {&other}, [&] { return master.tables["shooter"].size() == 1; }));
}

// Starts `host`'s server, its master client on the held link clock.
inline void StartOnHeldClock(Host& host)
{
    host.master.SetClock([] { return static_cast<double>(PeerTimeMs()) / 1000.0; });
    ASSERT_EQ(host.core.InitializeServer(4, 0, false), 0);
}

// Pumps the master and `host`, `other` only read, until `done`.
template <class Service>
bool PumpBeside(Service& service, Host& host, RawHost& other, const std::function<bool()>& done,
                int timeoutMs = 60000)
{
    return PumpUntil(
        service, {&host},
        [&]
        {
            other.Drain();
            return done();
        },
        timeoutMs);
}

// Frees the place `other` held: `listed` holds within two update intervals (10 s each).
inline void FreeThePlaceAndSeeListed(masterserver::MasterServer& master, Host& host, RawHost& other,
                                     const std::function<bool()>& listed)
{
    other.peer.CloseConnection(master.address, true);
    const uint64_t freed = net_test::HeldLinkClock::WaitMs();
    ASSERT_TRUE(PumpBeside(master, host, other, listed, 30000));
    EXPECT_LE(net_test::HeldLinkClock::WaitMs() - freed, 2 * 10000u + 1000u);
}

inline std::vector<std::unique_ptr<RawHost>> Links(const SystemAddress& to, int firstAddress, int addresses,
                                                   int each)
{
    std::vector<std::unique_ptr<RawHost>> links;
    for (int a = firstAddress; a < firstAddress + addresses; ++a)
        for (int i = 0; i < each; ++i)
            links.emplace_back(new RawHost(to, "127.0." + std::to_string(a) + ".1"));
    return links;
}

inline bool AllConnected(const std::vector<RawHost*>& hosts)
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

inline std::vector<RawHost*> Pointers(const std::vector<std::unique_ptr<RawHost>>& links)
{
    std::vector<RawHost*> all;
    for (const auto& l : links)
        all.push_back(l.get());
    return all;
}

// The ids of a game type's first rows (they stand longest), and the game types whose first rows are
// the oldest.
inline std::vector<uint32_t> FirstRows(const masterserver::MasterServer& master, const std::string& type,
                                       size_t n)
{
    std::vector<uint32_t> ids;
    for (const masterserver::MasterServer::Row& r : master.tables.at(type))
        if (ids.size() < n)
            ids.push_back(r.id);
    return ids;
}

inline std::vector<std::string> OldestTypes(const masterserver::MasterServer& master, size_t n)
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

// A tool's command line through the shell: what it printed on stdout, and on stderr, and its status.
struct Split
{
    int status = -1;
    std::string out, err;
};

inline Split RunSplit(const std::string& tool, const std::vector<std::string>& args)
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

// Address i of a crowd spread one to a network: 127.<16 + i / 250>.<i % 250>.1.
inline std::string Spread(int i)
{
    return "127." + std::to_string(16 + i / 250) + "." + std::to_string(i % 250) + ".1";
}

// Limits that let a test's host and readers register rows and ask lists as fast as they like.
inline masterserver::MasterServer::Limits ListLimits()
{
    masterserver::MasterServer::Limits limits;
    limits.rowsPerLink = limits.rowsPerAddress = limits.rowsPerNetwork = 100;
    limits.requestsPerSecond = 100000;
    return limits;
}

// host (on 127.0.0.2) links and registers 40 "shooter" rows with comments of 1 000 bytes; then a
// probe on 127.0.0.3 links and asks for the list once: its size in *listBytes.
inline void FortyLargeRows(masterserver::MasterServer& master, RawHost& host, std::unique_ptr<RawHost>* made,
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

// Asks the game type's host list from a link of the master's whose peer is not serviced: whether a
// list was queued for it (a list is a few pieces; a ping may wait too).
inline PeerPacket Request(const SystemAddress& from, const BitStream& out)
{
    PeerPacket p;
    p.sender = from;
    p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    return p;
}

inline bool AskedList(masterserver::MasterServer& master, const SystemAddress& from, uint64_t now,
                      const char* table = "shooter")
{
    BitStream out;
    WriteQueryRequest(out, table);
    const size_t before = master.peer.GetPendingSends(from);
    master.Handle(Request(from, out), now);
    return master.peer.GetPendingSends(from) > before + 1;
}

// How long a reader's lists may make no progress before it has stalled, for the longest of the
// links' mean round trips: half a second and eight of them.
inline uint64_t StallMs(const masterserver::MasterServer& master, const std::vector<SystemAddress>& links)
{
    int trip = 0;
    for (const SystemAddress& l : links)
        trip = std::max(trip, master.peer.GetAveragePing(l));
    return std::max<uint64_t>(500, 8 * static_cast<uint64_t>(trip));
}

inline SystemAddress At(const std::string& address, uint16_t port = 5000)
{
    SystemAddress a;
    EXPECT_TRUE(SystemAddress::FromText(address, port, a));
    return a;
}

using net_test::LinkEvent;

inline void RegisterRow(masterserver::MasterServer& master, const SystemAddress& from,
                        const std::string& table, uint64_t now, bool update = false, uint32_t row = 0)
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

inline std::vector<SystemAddress> Owners(masterserver::MasterServer& master, const std::string& table)
{
    std::vector<SystemAddress> owners;
    auto found = master.tables.find(table);
    if (found != master.tables.end())
        for (const auto& r : found->second)
            owners.push_back(r.owner);
    return owners;
}

// A host behind a relay of `delayMs` each way (the master sees it as 127.0.9.1) links to a full
// master (64 links, a reserve of 4) that a crowd of quiet loopback links keeps filling, one every
// 10 ms, each of its own address, and registers the moment its link is accepted, as the game's client
// does; with loseFirstRow the first datagram of that row is lost on the way and ENet sends it again.
// Whether the row arrived before the host's link was closed to make room. On a held clock moved a
// millisecond a pass, so that the crowd comes at its pace of the clock whatever the machine's speed.
inline bool RowThroughRelay(int delayMs, bool loseFirstRow)
{
    net_test::HeldLinkClock clock(1);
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
        net_test::HeldLinkClock::Pass(1);
    }
    return false;
}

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
        // Whether its link heard its row's identifier, and the master's reason for ending the link.
        bool listed = false, told = false;
    };
    SystemAddress master;
    int first;
    std::vector<Member> members;
    // Rows registered (identifiers heard) in all, the first of each link counted; links told why the
    // master refused or closed them; and links that held a row and ended untold.
    int registered = 0, told = 0, lostUntold = 0;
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
                const int heard = m.host->Heard(kIDMasterServerIdentifier) - before;
                registered += heard;
                m.listed = m.listed || heard > 0;
                if (!m.told && m.host->Heard(kIDNoFreeIncomingConnections) > 0)
                {
                    m.told = true;
                    ++told;
                }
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
                lostUntold += m.host && m.listed && !m.told;
                m.host.reset(new RawHost(master, Spread(first + static_cast<int>(i))));
                m.registered = m.listed = m.told = false;
                m.dialled = now;
            }
        }
    }
};

// Limits of a small master (60 places, past which a newcomer's link makes room) on which a host's
// rows make a large list.
inline masterserver::MasterServer::Limits CrowdedLimits()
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
// master without end: whether the list came before the client's link was closed. On a held clock
// moved a millisecond a pass, the client's frames and the crowd's dials at their pace of it.
const size_t kListRows = 150;

inline bool ListThroughCrowd(int delayMs, int frameMs, int holdMs = 0)
{
    net_test::HeldLinkClock clock(1);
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
    // The client links and asks; then the crowd comes, filling the master at once. With holdMs, the
    // lists' bytes are full until holdMs after the ask is seen waiting.
    const size_t budget = master.limits.queuedListBytes;
    if (holdMs > 0)
        master.limits.queuedListBytes = 1;
    uint64_t held = 0;
    bool waited = false;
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
        waited = waited || master.WaitingAsks() > 0;
        if (waited && held == 0)
            held = PeerTimeMs();
        if (holdMs > 0 && held > 0 && PeerTimeMs() >= held + static_cast<uint64_t>(holdMs))
            master.limits.queuedListBytes = budget;
        if (reader.Has("OnMasterServerEvent 4"))
            return crowd && reader.master.PollHostList().size() >= kListRows && (holdMs == 0 || waited);
        const bool linked = master.LinksOf(seen.binaryAddress) > 0;
        if (opened && !linked)
            return false;
        if (linked && !crowd)
            crowd.reset(new DiallingCrowd(master.address, 0, 150));
        opened = opened || linked;
        net_test::HeldLinkClock::Pass(1);
    }
    return false;
}

// A master holding four hosts of 100 rows each, registered a few rows at a time (the master's link
// takes a few kilobytes of requests while they arrive): a list of about 250 KB; and readers, each on
// an address of its own, linked while the hosts are serviced too.
struct LargeListReaders
{
    masterserver::MasterServer master{"127.0.0.1", 0, ListLimits()};
    std::vector<std::unique_ptr<RawHost>> hosts, links;

    // `hostCount` hosts of 100 rows each (4 make a list of about 320 KB, 16 one past a megabyte).
    void Make(int readers, int hostCount = 4)
    {
        std::string comment;
        for (int i = 0; i < 5000; ++i)
            comment += static_cast<char>('a' + (i * 7) % 26);
        for (int h = 0; h < hostCount; ++h)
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
            links.emplace_back(new RawHost(master.address, Spread(i), size_t(16) << 20));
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
inline std::atomic<uint64_t> HeldClock::s_Now{0};
inline std::atomic<HeldClock*> HeldClock::s_Held{nullptr};

const int kEndlessFlood = 3000;

// Reads `host` until it has heard `id`, without pumping anything else.
inline bool HearsWithoutPumping(RawHost& host, int id)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && host.Heard(id) == 0)
    {
        host.Drain();
        host.peer.WaitForTraffic(5);
    }
    return host.Heard(id) > 0;
}

} // namespace master_test
