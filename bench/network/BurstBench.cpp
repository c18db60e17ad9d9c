// Bursts of 1, 15, 50 and 200 messages at the largest size a peer takes (1 MiB), each followed by a
// small one, sent at once from a client peer to a server peer on 127.0.0.1 and the other way; both
// are serviced in turn, each turn waiting at most 1 ms for traffic, as two Players' frames would. The
// sender holds back what the other side cannot take yet. The baseline is the link's own throughput
// measured in the same run: one such message alone on the idle link, timed from its send to its
// arrival. "ratio" is a burst's time over as many lone messages' time; `in_order` counts the runs in
// which every message arrived whole and in order and the link stayed up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Host/peerkit/Peer.h"

namespace
{
typedef std::chrono::steady_clock Clock;

struct Link
{
    Peer server, client;
    SystemAddress serverAddress, clientAddress;
    bool lost = false;
    std::vector<std::vector<uint8_t>> atServer, atClient;

    bool Open()
    {
        if (!server.Startup(4, 0, "127.0.0.1") || !client.Startup(2, 0, "127.0.0.1"))
            return false;
        server.SetMaximumIncomingConnections(2);
        SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), serverAddress);
        client.Connect("127.0.0.1", server.GetBoundPort(), "");
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (server.GetConnectionCount() == 0 && Clock::now() < until)
            Turn();
        clientAddress = client.GetInternalID();
        while (!client.IsConnected(serverAddress) && Clock::now() < until)
            Turn();
        atServer.clear();
        atClient.clear();
        return server.GetConnectionCount() == 1 && client.IsConnected(serverAddress);
    }
    void Turn()
    {
        for (Peer* peer : {&server, &client})
        {
            std::vector<std::vector<uint8_t>>& into = peer == &server ? atServer : atClient;
            while (std::unique_ptr<PeerPacket> p = peer->Receive())
            {
                if (!p->local)
                    into.push_back(std::move(p->data));
                else if (!p->data.empty() &&
                         (p->data[0] == kIDConnectionLost || p->data[0] == kIDDisconnectionNotification))
                    lost = true;
            }
        }
        server.WaitForTraffic(1);
    }
};

std::vector<uint8_t> Message(uint32_t i, bool large)
{
    std::vector<uint8_t> bytes(large ? kMessageBytes : 5, static_cast<uint8_t>(i * 7 + 3));
    bytes[0] = large ? 200 : 201;
    for (int b = 0; b < 4; ++b)
        bytes[1 + b] = static_cast<uint8_t>(i >> (8 * b));
    return bytes;
}

// Sends the burst and waits for it; the seconds it took, or a negative number when it did not
// arrive whole and in order.
double Burst(Link& link, int count, bool up)
{
    Peer& sender = up ? link.client : link.server;
    const SystemAddress to = up ? link.serverAddress : link.clientAddress;
    std::vector<std::vector<uint8_t>>& got = up ? link.atServer : link.atClient;
    got.clear();
    const size_t expected = static_cast<size_t>(2 * count);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
    {
        const std::vector<uint8_t> large = Message(uint32_t(i), true), small = Message(uint32_t(i), false);
        if (!sender.Send(large.data(), large.size(), kReliableOrdered, to, false) ||
            !sender.Send(small.data(), small.size(), kReliableOrdered, to, false))
            return -1;
    }
    // A bound for a link that never drains, many times what a loaded machine takes.
    const auto until = start + std::chrono::seconds(600);
    while (got.size() < expected && !link.lost && Clock::now() < until)
        link.Turn();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (got.size() != expected || link.lost)
        return -1;
    for (size_t n = 0; n < expected; ++n)
        if (got[n] != Message(uint32_t(n / 2), n % 2 == 0))
            return -1;
    return seconds;
}

void BM_BurstAtTheLargestSize(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool up = state.range(1) == 0;
    Link link;
    if (!link.Open())
    {
        state.SkipWithError("the client peer was not accepted");
        return;
    }
    double burst = 0, lone = 0;
    int runs = 0, inOrder = 0;
    for (auto _ : state)
    {
        const double alone = Burst(link, 1, up);
        const double took = Burst(link, count, up);
        ++runs;
        if (alone > 0 && took > 0)
        {
            ++inOrder;
            lone += alone;
            burst += took;
        }
    }
    state.counters["in_order"] = inOrder;
    state.counters["runs"] = runs;
    state.counters["link_up"] = link.lost ? 0 : 1;
    if (inOrder > 0)
    {
        state.counters["burst_ms"] = 1000 * burst / inOrder;
        state.counters["lone_ms"] = 1000 * lone / inOrder;
        state.counters["link_MBps"] = double(kMessageBytes) * inOrder / lone / 1e6;
        state.counters["burst_MBps"] = double(kMessageBytes) * count * inOrder / burst / 1e6;
        state.counters["ratio"] = burst / (lone * count);
    }
}
BENCHMARK(BM_BurstAtTheLargestSize)
    ->ArgsProduct({{1, 15, 50, 200}, {0, 1}})
    ->ArgNames({"messages", "down"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
} // namespace
