// A large message across a far link, without a crowd: a server sends one message to a client that
// joined through a relay of DELAY ms each way, as soon as the client has named itself. The join's
// time and round trips, and the message's, counted from the send on the relay's clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "tests/network/LoopbackRelay.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double MsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// DELAY ms each way, KIB of message, one datagram of the server's in DROP dropped (0: none).
void BM_FarLinkCrossing(benchmark::State& state)
{
    const int delayMs = static_cast<int>(state.range(0));
    const size_t size = static_cast<size_t>(state.range(1)) * 1024;
    const int dropEvery = static_cast<int>(state.range(2));
    double joinMs = 0, crossMs = 0, worst = 0;
    uint64_t rounds = 0, joinRounds = 0;
    int came = 0, tries = 0;
    for (auto _ : state)
    {
        ++tries;
        Peer server, client;
        for (Peer* p : {&server, &client})
            p->SetMessageLimits(size_t(16) << 20, size_t(16) << 20, size_t(16) << 20);
        server.Startup(4, 0, "127.0.0.1");
        server.SetMaximumIncomingConnections(2);
        client.Startup(1, 0, "127.0.0.1", false);
        uint64_t seen = 0;
        net_test::Relay relay(server.GetBoundPort(), delayMs, nullptr, "127.0.0.1", "127.0.72.1", nullptr,
                              [&](const uint8_t*, size_t)
                              { return dropEvery > 0 && ++seen % static_cast<uint64_t>(dropEvery) == 0; });
        const Clock::time_point start = Clock::now();
        client.Connect("127.0.0.1", relay.Port(), "");
        std::vector<uint8_t> bytes(size, 7);
        bool sent = false, done = false;
        Clock::time_point sentAt;
        uint64_t sentRound = 0;
        while (MsSince(start) < 60000 && !done)
        {
            while (std::unique_ptr<PeerPacket> p = server.Receive())
                if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection && !sent)
                {
                    sent = server.Send(bytes.data(), bytes.size(), kReliableOrdered, p->sender, false);
                    sentAt = Clock::now();
                    sentRound = relay.Round();
                    joinMs += MsSince(start);
                    joinRounds += sentRound;
                }
            while (std::unique_ptr<PeerPacket> p = client.Receive())
                if (!p->local && p->data.size() == size)
                {
                    done = true;
                    const double ms = MsSince(sentAt);
                    crossMs += ms;
                    worst = std::max(worst, ms);
                    rounds += relay.Round() - sentRound;
                    ++came;
                }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        client.Shutdown(0);
        server.Shutdown(0);
    }
    state.counters["came"] = came;
    state.counters["join_ms"] = joinMs / std::max(tries, 1);
    state.counters["join_round_trips"] = static_cast<double>(joinRounds) / std::max(tries, 1);
    state.counters["cross_ms"] = crossMs / std::max(came, 1);
    state.counters["cross_round_trips"] = static_cast<double>(rounds) / std::max(came, 1);
    state.counters["worst_ms"] = worst;
}
} // namespace

// delay each way (ms), KiB, drop one datagram in (0: none).
BENCHMARK(BM_FarLinkCrossing)
    ->Args({0, 1024, 0})
    ->Args({50, 1024, 0})
    ->Args({100, 1024, 0})
    ->Args({150, 1024, 0})
    ->Args({500, 1024, 0})
    ->Args({150, 4096, 0})
    ->Args({150, 1024, 100})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
