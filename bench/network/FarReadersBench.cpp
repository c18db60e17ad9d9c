// Far readers beside a crowd that reads, on the wall clock: a master server in this process holds
// HOSTS hosts' 100 rows of 5 000 bytes each (a list of about 320 KB for 4 hosts, 1.2 MiB for 16); NEAR
// readers on loopback ask the list again and again, their lists filling the budget that asks may
// take; then FAR readers, each through a relay of DELAY ms each way from a network of its own, ask it
// once. The far lists' round trips (the relays' count) and milliseconds from the ask, against the same
// far readers with no crowd in the same run (`ratio`), the crowd's lists read meanwhile, and the links
// the master closed (none is meant to be). The tests check the same on a held clock
// (`MasterServerTest.FarReadersListsCrossWhileACrowdReadsListsThatFillTheBudget`); here the machine's
// speed is in the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Runtime/network/MasterServerClient.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerService.h"
#include "tests/network/LoopbackRelay.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double MsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::string Spread(int i)
{
    return "127." + std::to_string(16 + i / 250) + "." + std::to_string(i % 250) + ".1";
}

// A link of its own to the master: its peer, what it heard of lists, and what it asked.
struct Reader
{
    Peer peer;
    SystemAddress to;
    int lists = 0, asked = 0;
    size_t bytes = 0;
    Reader(const SystemAddress& master, const std::string& from) : to(master)
    {
        peer.SetMessageLimits(size_t(16) << 20, size_t(16) << 20, kMessageBytes);
        peer.Startup(1, 0, from, false);
        peer.Connect(master.ToString(false), master.port, "");
    }
    bool Connected() const { return peer.IsConnected(to); }
    void Drain()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            if (!p->local && !p->data.empty() && p->data[0] == kIDDatabaseQueryReply)
            {
                ++lists;
                bytes = p->data.size();
            }
    }
    void Ask()
    {
        BitStream out;
        WriteQueryRequest(out, "shooter");
        peer.Send(out, kReliableOrdered, to, false);
        peer.Flush();
        ++asked;
    }
    void Register(const std::string& comment)
    {
        std::vector<DatabaseCell> cells(8);
        const int types[] = {kCellNumeric, kCellString, kCellNumeric, kCellNumeric,
                             kCellNumeric, kCellBinary, kCellNumeric, kCellString};
        for (size_t i = 0; i < cells.size(); ++i)
        {
            cells[i].name = "cell";
            cells[i].type = types[i];
        }
        cells[1].text = "g";
        cells[2].number = 1;
        cells[3].number = 4;
        cells[5].binary.assign(16, 0);
        cells[6].number = 22;
        cells[7].text = comment;
        BitStream out;
        WriteUpdateRowRequest(out, "shooter", cells, false, 0);
        peer.Send(out, kReliableOrdered, to, false);
    }
};

struct Outcome
{
    int came = 0;
    double meanRounds = 0, worstRounds = 0, meanMs = 0, worstMs = 0;
    int nearLists = 0, closed = 0;
};

// Pumps the master and the readers until done, or `boundMs` (false).
bool PumpUntil(masterserver::MasterServer& master, const std::vector<Reader*>& readers,
               const std::function<bool()>& done, double boundMs = 60000)
{
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < boundMs)
    {
        master.Pump();
        for (Reader* r : readers)
            r->Drain();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
}

Outcome FarReaders(int near, int delayMs, int far, int hosts)
{
    Outcome outcome;
    masterserver::MasterServer::Limits limits;
    limits.rowsPerLink = limits.rowsPerAddress = limits.rowsPerNetwork = 100;
    limits.requestsPerSecond = 100000;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    master.keepSeen = false;
    master.log = [&](const std::string& line)
    { outcome.closed += line.find("closed the link") != std::string::npos; };
    std::string comment;
    for (int i = 0; i < 5000; ++i)
        comment += static_cast<char>('a' + (i * 7) % 26);
    std::vector<std::unique_ptr<Reader>> rowHosts, crowd, farReaders;
    std::vector<Reader*> all;
    for (int h = 0; h < hosts; ++h)
    {
        rowHosts.emplace_back(new Reader(master.address, Spread(1000 + h)));
        Reader& host = *rowHosts.back();
        all.push_back(&host);
        if (!PumpUntil(master, all, [&] { return host.Connected(); }))
            return outcome;
        for (size_t rows = 10; rows <= 100; rows += 10)
        {
            for (int i = 0; i < 10; ++i)
                host.Register(comment);
            if (!PumpUntil(master, all, [&] { return master.tables["shooter"].size() == 100 * h + rows; }))
                return outcome;
        }
    }
    for (int i = 0; i < near; ++i)
    {
        crowd.emplace_back(new Reader(master.address, Spread(i)));
        all.push_back(crowd.back().get());
    }
    auto crowdConnected = [&]
    {
        for (const auto& r : crowd)
            if (!r->Connected())
                return false;
        return true;
    };
    if (!PumpUntil(master, all, crowdConnected))
        return outcome;
    // The crowd's first lists, all at once: three quarters of the budget are what they hold.
    if (near > 0)
    {
        master.limits.queuedListBytes = size_t(1) << 30;
        for (const auto& r : crowd)
            r->Ask();
        PumpUntil(master, {},
                  [&]
                  {
                      for (const auto& r : crowd)
                          if (master.peer.GetPendingSends(r->peer.GetInternalID()) == 0)
                              return false;
                      return true;
                  });
        master.limits.queuedListBytes = master.QueuedListBytes() / 3 * 4 + 4;
    }
    // From here each of the crowd asks again as soon as its list has come.
    auto readOn = [&]
    {
        for (const auto& r : crowd)
            if (r->lists >= r->asked)
                r->Ask();
    };
    if (!PumpUntil(master, all,
                   [&]
                   {
                       readOn();
                       int lists = 0;
                       for (const auto& r : crowd)
                           lists += r->lists;
                       return lists >= 2 * near;
                   }))
        return outcome;
    std::vector<std::unique_ptr<net_test::Relay>> relays;
    for (int f = 0; f < far; ++f)
    {
        relays.emplace_back(new net_test::Relay(master.address.port, delayMs, nullptr, "127.0.0.1",
                                                "127.9." + std::to_string(f) + ".1"));
        SystemAddress to;
        SystemAddress::FromText("127.0.0.1", relays.back()->Port(), to);
        farReaders.emplace_back(new Reader(to, "127.0.0.1"));
        all.push_back(farReaders.back().get());
    }
    auto farConnected = [&]
    {
        readOn();
        for (const auto& r : farReaders)
            if (!r->Connected())
                return false;
        return true;
    };
    if (!PumpUntil(master, all, farConnected))
        return outcome;
    int crowdBefore = 0;
    for (const auto& r : crowd)
        crowdBefore += r->lists;
    std::vector<uint64_t> from;
    std::vector<double> took(far, -1);
    const Clock::time_point asked = Clock::now();
    for (int f = 0; f < far; ++f)
    {
        from.push_back(relays[f]->Round());
        farReaders[f]->Ask();
    }
    PumpUntil(master, all,
              [&]
              {
                  readOn();
                  bool every = true;
                  for (int f = 0; f < far; ++f)
                  {
                      if (took[f] < 0 && farReaders[f]->lists > 0)
                      {
                          took[f] = MsSince(asked);
                          const double rounds = static_cast<double>(relays[f]->Round() - from[f]);
                          outcome.meanRounds += rounds;
                          outcome.worstRounds = std::max(outcome.worstRounds, rounds);
                          ++outcome.came;
                      }
                      every = every && took[f] >= 0;
                  }
                  return every;
              });
    for (double ms : took)
        if (ms >= 0)
        {
            outcome.meanMs += ms;
            outcome.worstMs = std::max(outcome.worstMs, ms);
        }
    outcome.meanRounds /= std::max(outcome.came, 1);
    outcome.meanMs /= std::max(outcome.came, 1);
    for (const auto& r : crowd)
        outcome.nearLists += r->lists;
    outcome.nearLists -= crowdBefore;
    return outcome;
}

// NEAR readers of the crowd, DELAY ms each way, FAR readers, HOSTS hosts of 100 rows.
void BM_DirectoryFarReaders(benchmark::State& state)
{
    const int near = static_cast<int>(state.range(0)), delayMs = static_cast<int>(state.range(1));
    const int far = static_cast<int>(state.range(2)), hosts = static_cast<int>(state.range(3));
    Outcome alone, beside;
    for (auto _ : state)
    {
        alone = FarReaders(0, delayMs, far, hosts);
        beside = FarReaders(near, delayMs, far, hosts);
    }
    if (alone.came < far || beside.came < far)
        state.SkipWithError("a far list did not come within 60 s");
    state.counters["came"] = beside.came;
    state.counters["cross_round_trips"] = beside.meanRounds;
    state.counters["worst_round_trips"] = beside.worstRounds;
    state.counters["cross_ms"] = beside.meanMs;
    state.counters["worst_ms"] = beside.worstMs;
    state.counters["alone_round_trips"] = alone.meanRounds;
    state.counters["alone_ms"] = alone.meanMs;
    state.counters["ratio"] = alone.meanMs > 0 ? beside.meanMs / alone.meanMs : 0;
    state.counters["near_lists"] = beside.nearLists;
    state.counters["closed"] = beside.closed;
}
} // namespace

// near readers, delay each way (ms), far readers, hosts: the smallest first, which the brief run takes.
BENCHMARK(BM_DirectoryFarReaders)
    ->Args({24, 150, 1, 4})
    ->Args({400, 150, 1, 4})
    ->Args({24, 500, 1, 4})
    ->Args({24, 150, 4, 4})
    ->Args({400, 150, 4, 16})
    ->Args({400, 500, 4, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
