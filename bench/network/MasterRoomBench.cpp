// What a newcomer's link costs a full master server, against the links it holds: the master (in this
// process, its links and rows made by direct calls, on its own clock) full at 200 and at 2 000 links,
// each newcomer from a network of its own making room; quiet links (no row) make room, or, with every
// link holding a row, links of the networks holding most. The thread's time per newcomer at each size,
// and the one against the other: a master whose room is found in order costs about as much at both.
// Then what one request costs against the tables a crowd fills, each at a tenth of its size and at
// its size (BM_MasterTableCost): a link holding rows that ends, against 2 000 and 20 000 rows; an ask
// when the lists' bytes are full, against 100 and 1 000 links with lists waiting; a newcomer refused
// a push, against 6 554 push records and a full table of 65 536; an ask from a new address, against
// as many ask records; and an ask from a host's address, against a game type of 400 and 4 000 rows.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>

#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/MasterServerClient.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerService.h"
#include "bench/support/BenchBrief.h"
#include "bench/support/TenfoldCost.h"
#include "tests/network/MasterDirectCalls.h"

namespace
{
double ThreadCpuUs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The i-th address, each on a network (a /24) of its own.
SystemAddress Address(int i)
{
    SystemAddress a;
    SystemAddress::FromText("10." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250) + ".1",
                            5000, a);
    return a;
}

using net_test::LinkEvent;

void Open(masterserver::Service& master, const SystemAddress& from, uint64_t now)
{
    LinkEvent(master, from, kIDNewIncomingConnection, now);
}

void Row(masterserver::MasterServer& master, const SystemAddress& from, uint64_t now,
         const std::string& table = "shooter")
{
    DatabaseCell number, text, address;
    number.type = kCellNumeric;
    text.type = kCellString;
    address.type = kCellBinary;
    address.binary.assign(16, 0);
    std::vector<DatabaseCell> cells = {number, text, number, number, number, address, number, text};
    for (DatabaseCell& c : cells)
        c.name = "cell";
    BitStream out;
    WriteUpdateRowRequest(out, table, cells, false, 0);
    PeerPacket p;
    p.sender = from;
    p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    master.Handle(p, now);
}

void Lost(masterserver::MasterServer& master, const SystemAddress& from, uint64_t now)
{
    LinkEvent(master, from, kIDConnectionLost, now);
}

void Ask(masterserver::MasterServer& master, const SystemAddress& from, uint64_t now,
         const std::string& table)
{
    BitStream out;
    WriteQueryRequest(out, table);
    PeerPacket p;
    p.sender = from;
    p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    master.Handle(p, now);
}

// Microseconds of thread time per newcomer to a master full at `links`; with perMs, newcomers come
// that many to a millisecond of the master's clock, so that the quietest links are young ones.
double PerNewcomer(size_t links, bool rows, int newcomers, int perMs)
{
    masterserver::MasterServer::Limits limits;
    limits.links = links;
    limits.rowsPerGameType = limits.gameTypes = 100000;
    limits.rowBytes = limits.rowBytesPerGameType = 1 << 30;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    // Settled before the newcomers come: 10 s of the master's clock.
    uint64_t now = 0;
    int next = 0;
    for (; master.LinkCount() + links / 16 < links; ++next)
    {
        Open(master, Address(next), now);
        if (rows)
            Row(master, Address(next), now);
    }
    now = 10000;
    const double start = ThreadCpuUs();
    for (int i = 0; i < newcomers; ++i, ++next)
    {
        if (perMs > 0 && i % perMs == 0)
            ++now;
        Open(master, Address(next), now);
        if (rows)
            Row(master, Address(next), now);
    }
    return (ThreadCpuUs() - start) / newcomers;
}

// range: whether every link holds a row (1), or none and newcomers come one a millisecond (2): each
// finds the hundred before it within their first round trips.
void BM_MasterNewcomerCost(benchmark::State& state)
{
    const bool rows = state.range(0) == 1;
    const int perMs = state.range(0) == 2 ? 1 : 0;
    // Each newcomer pushes out one link, and a network pushes at most a few per period: with rows, the
    // newcomers are no more than the networks that can push.
    const int newcomers = bench_support::FullOrBrief(rows ? 4000 : 20000, 500);
    bench_support::ReportTenfoldCost(
        state, [&](int size) { return PerNewcomer(static_cast<size_t>(size), rows, newcomers, perMs); });
}
BENCHMARK(BM_MasterNewcomerCost)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("rows")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The i-th loopback address, each on a network of its own: a tester dials it back.
SystemAddress Loopback(int i)
{
    SystemAddress a;
    SystemAddress::FromText("127." + std::to_string(1 + i / 250) + "." + std::to_string(i % 250) + ".1", 5000,
                            a);
    return a;
}

// Microseconds of thread time per request to a connection tester with `dials` connect-backs under
// way (to loopback ports nobody listens on), each asked by a link of its own address.
double PerTesterRequest(size_t dials, int requests)
{
    masterserver::Service::LinkLimits limits;
    limits.links = dials * 2; // no newcomer makes room
    limits.linksPerNetwork = limits.linksPerAddress = 1000;
    limits.requestsPerSecond = 1000000;
    masterserver::ConnectionTester tester("127.0.0.1", 0, limits);
    auto ask = [&](const SystemAddress& from, const BitStream& out, uint64_t now)
    {
        PeerPacket p;
        p.sender = from;
        p.data.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
        tester.Handle(p, now);
    };
    // Eight connect-backs a network at most: each from a network of its own.
    for (size_t i = 0; i < dials; ++i)
    {
        Open(tester, Loopback(static_cast<int>(i)), 0);
        BitStream out;
        WriteTesterRequest(out, static_cast<int32_t>(40000 + i % 20000));
        ask(Loopback(static_cast<int>(i)), out, 0);
    }
    const SystemAddress asker = Loopback(static_cast<int>(dials));
    Open(tester, asker, 0);
    BitStream nat;
    nat.WriteU8(static_cast<uint8_t>(kIDNatTypeDetectionRequest));
    const double start = ThreadCpuUs();
    for (int i = 0; i < requests; ++i)
        ask(asker, nat, 1);
    const double spent = (ThreadCpuUs() - start) / requests;
    if (tester.Dialling() != dials)
        return 0;
    return spent;
}

// A tester's request costs about as much with ten times the connect-backs under way.
void BM_TesterRequestCost(benchmark::State& state)
{
    const int requests = bench_support::FullOrBrief(20000, 2000);
    bench_support::ReportTenfoldCost(state, [&](int size)
                                     { return PerTesterRequest(static_cast<size_t>(size), requests); });
}
BENCHMARK(BM_TesterRequestCost)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
masterserver::MasterServer::Limits Roomy()
{
    masterserver::MasterServer::Limits limits;
    limits.links = 8192;
    limits.rowsPerAddress = limits.rowsPerNetwork = 16;
    limits.rowsPerGameType = limits.gameTypes = 100000;
    limits.rowBytes = limits.rowBytesPerGameType = size_t(1) << 30;
    limits.requestsPerSecond = 1000000000;
    return limits;
}

// The i-th address of a second crowd, each on a network of its own.
SystemAddress Other(size_t i)
{
    SystemAddress a;
    SystemAddress::FromText(std::to_string(11 + i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                                std::to_string(i % 256) + ".1",
                            5000, a);
    return a;
}

// A link of four rows (a game type of its own) ends, among `rows` rows of links of 16 rows each.
double PerLinkEnded(size_t rows, int ops)
{
    masterserver::MasterServer master("127.0.0.1", 0, Roomy());
    for (size_t l = 0; l * 16 < rows; ++l)
    {
        Open(master, Address(static_cast<int>(l)), 0);
        for (int r = 0; r < 16; ++r)
            Row(master, Address(static_cast<int>(l)), 0, "t" + std::to_string(l));
    }
    double spent = 0;
    for (int i = 0; i < ops; ++i)
    {
        const SystemAddress link = Other(static_cast<size_t>(i));
        Open(master, link, 1000);
        for (int r = 0; r < 4; ++r)
            Row(master, link, 1000, "own" + std::to_string(i));
        const double start = ThreadCpuUs();
        Lost(master, link, 1000);
        spent += ThreadCpuUs() - start;
    }
    return spent / ops;
}

// An ask refused while the lists' bytes are full, with `readers` links' lists waiting (real links
// on loopback that never read).
double PerFullAsk(size_t readers, int ops)
{
    masterserver::MasterServer::Limits limits = Roomy();
    limits.links = 2000; // a peer of as many links as it may have
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    master.keepSeen = false;
    Open(master, Address(0), 0);
    Row(master, Address(0), 0);
    std::vector<std::unique_ptr<Peer>> links;
    for (size_t i = 0; i <= readers; ++i)
    {
        links.emplace_back(new Peer);
        links.back()->Startup(1, 0,
                              "127." + std::to_string(100 + i / 250) + "." + std::to_string(i % 250) + ".1");
        links.back()->Connect(master.address.ToString(false), master.address.port, "");
    }
    for (int round = 0; round < 30000 && master.LinkCount() < readers + 1 + 1; ++round)
    {
        master.Pump();
        for (auto& l : links)
            while (l->Receive())
            {
            }
    }
    // Each reader but the last asks once; what it is sent waits, for the master's peer is no longer
    // serviced, and the budget is then full.
    const uint64_t now = PeerTimeMs() + 1000;
    for (size_t i = 0; i < readers; ++i)
        Ask(master, links[i]->GetInternalID(), now, "shooter");
    master.limits.queuedListBytes = master.QueuedListBytes();
    const SystemAddress asker = links[readers]->GetInternalID();
    const double start = ThreadCpuUs();
    for (int i = 0; i < ops; ++i)
        Ask(master, asker, now, "shooter");
    return (ThreadCpuUs() - start) / ops;
}

// A newcomer whose push is refused: with a tenth of the push records, each a live one of the
// newcomers (refused by their own record), or with the records full of live ones (a new address).
double PerRefusedPush(bool full, int ops)
{
    const size_t records =
        full ? masterserver::Service::kPushRecords : masterserver::Service::kPushRecords / 10;
    masterserver::MasterServer::Limits limits = Roomy();
    limits.rowsPerGameType = 16;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    const size_t types = records / 16 + 1;
    for (size_t t = 0; t < types; ++t)
    {
        Open(master, Address(static_cast<int>(t)), 0);
        for (int r = 0; r < 16; ++r)
            Row(master, Address(static_cast<int>(t)), 0, "t" + std::to_string(t));
    }
    // Each newcomer pushes out a host row of a full type; a type's newcomers go once all its host
    // rows have.
    for (size_t i = 0; i < records; ++i)
    {
        Open(master, Other(i), 10000);
        Row(master, Other(i), 10000, "t" + std::to_string(i / 16));
        if (i % 16 == 15)
            for (size_t j = i - 15; j <= i; ++j)
                Lost(master, Other(j), 10000);
    }
    const std::string spare = "t" + std::to_string(types - 1);
    double spent = 0;
    for (int i = 0; i < ops; ++i)
    {
        const SystemAddress from =
            full ? Other(records + static_cast<size_t>(i)) : Other(static_cast<size_t>(i));
        Open(master, from, 10000);
        const double start = ThreadCpuUs();
        Row(master, from, 10000, spare);
        spent += ThreadCpuUs() - start;
        Lost(master, from, 10000);
    }
    return spent / ops;
}

// An ask from a new address, against so many live ask records (full: none may be added).
double PerNewAsker(size_t records, int ops)
{
    masterserver::MasterServer master("127.0.0.1", 0, Roomy());
    for (size_t i = 0; i < records; ++i)
    {
        Open(master, Other(i), 1000);
        Ask(master, Other(i), 1000, "none");
        Lost(master, Other(i), 1000);
    }
    double spent = 0;
    for (int i = 0; i < ops; ++i)
    {
        const SystemAddress from = Other(records + static_cast<size_t>(i));
        Open(master, from, 1000);
        const double start = ThreadCpuUs();
        Ask(master, from, 1000, "none");
        spent += ThreadCpuUs() - start;
        Lost(master, from, 1000);
    }
    return spent / ops;
}

// An ask from a host's address, refused, against a game type of `rows` rows.
double PerHostsAsk(size_t rows, int ops)
{
    masterserver::MasterServer::Limits limits = Roomy();
    // No room for lists: each ask is judged and refused, and no list is written.
    limits.queuedListBytes = 0;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    for (size_t l = 0; l * 16 < rows; ++l)
    {
        Open(master, Address(static_cast<int>(l)), 0);
        for (int r = 0; r < 16; ++r)
            Row(master, Address(static_cast<int>(l)), 0);
    }
    const SystemAddress from = Address(0);
    const double start = ThreadCpuUs();
    for (int i = 0; i < ops; ++i)
        Ask(master, from, 1000, "shooter");
    return (ThreadCpuUs() - start) / ops;
}

// range: the request (0 a link ending, 1 an ask on full lists, 2 a refused push, 3 a new asker, 4 a
// host's ask); the thread's time per request at a tenth of the table and at all of it.
void BM_MasterTableCost(benchmark::State& state)
{
    const int walk = static_cast<int>(state.range(0));
    const int ops = bench_support::FullOrBrief(2000, 200);
    double small = 0, large = 0;
    for (auto _ : state)
        switch (walk)
        {
        case 0:
            small = PerLinkEnded(2000, ops);
            large = PerLinkEnded(20000, ops);
            break;
        case 1:
            small = PerFullAsk(100, 10 * ops);
            large = PerFullAsk(1000, 10 * ops);
            break;
        case 2:
            small = PerRefusedPush(false, ops);
            large = PerRefusedPush(true, ops);
            break;
        case 3:
            small = PerNewAsker(masterserver::Service::kPushRecords / 10, ops);
            large = PerNewAsker(masterserver::Service::kPushRecords, ops);
            break;
        default:
            small = PerHostsAsk(400, 10 * ops);
            large = PerHostsAsk(4000, 10 * ops);
        }
    state.counters["us_tenth"] = small;
    state.counters["us_full"] = large;
    state.counters["ratio"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_MasterTableCost)
    ->DenseRange(0, 4)
    ->ArgName("walk")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
