// What a newcomer's link costs a full master server, against the links it holds: the master (in this
// process, its links and rows made by direct calls, on its own clock) full at 200 and at 2 000 links,
// each newcomer from a network of its own making room; quiet links (no row) make room, or, with every
// link holding a row, links of the networks holding most. The thread's time per newcomer at each size,
// and the one against the other: a master whose room is found in order costs about as much at both.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/MasterServerClient.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerService.h"
#include "bench/support/BenchBrief.h"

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

void Open(masterserver::Service& master, const SystemAddress& from, uint64_t now)
{
    PeerPacket p;
    p.local = true;
    p.sender = from;
    p.data = {kIDNewIncomingConnection};
    master.Handle(p, now);
}

void Row(masterserver::MasterServer& master, const SystemAddress& from, uint64_t now)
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
    WriteUpdateRowRequest(out, "shooter", cells, false, 0);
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
    double small = 0, large = 0;
    for (auto _ : state)
    {
        small = PerNewcomer(200, rows, newcomers, perMs);
        large = PerNewcomer(2000, rows, newcomers, perMs);
    }
    state.counters["us_at_200"] = small;
    state.counters["us_at_2000"] = large;
    state.counters["ratio"] = small > 0 ? large / small : 0;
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
    double small = 0, large = 0;
    for (auto _ : state)
    {
        small = PerTesterRequest(200, requests);
        large = PerTesterRequest(2000, requests);
    }
    state.counters["us_at_200"] = small;
    state.counters["us_at_2000"] = large;
    state.counters["ratio"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_TesterRequestCost)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
