// The players' service beside a crowd of strangers whose connects hold links under way: 32 players on
// a 32-slot server, joined once the crowd (0, 1 000 or 4 000 addresses, one socket each, each
// connect with its ticket never finishing) holds its links, each sending a small reliable message
// that the server sends back, one at a time in turn. Timed side by side with the same messages
// between two bare ENet hosts in the same run: `ratio` is the players' mean round trip over the bare
// pair's, `p90_ratio` the same of their 90th percentiles; `peer_count` is the ENet peers the server's
// host counts (and so walks at each service) while the players play, `links_under_way` what the crowd
// held as they began.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <enet/enet.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "bench/network/StrangerCrowdOfSockets.h"
#include "bench/support/BenchClock.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kPlayers = 32;

double Percentile(std::vector<double> samples, double at)
{
    if (samples.empty())
        return 0;
    const size_t i =
        std::min(samples.size() - 1, static_cast<size_t>(at * static_cast<double>(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(i), samples.end());
    return samples[i];
}

double Mean(const std::vector<double>& samples)
{
    double sum = 0;
    for (double s : samples)
        sum += s;
    return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
}

// range: strangers' addresses.
void BM_PlayersBesideStrangers(benchmark::State& state)
{
    const int strangers = static_cast<int>(state.range(0));
    const bool brief = std::getenv("VELTO_BENCH_BRIEF") != nullptr;
    Peer server;
    if (!server.Startup(kPlayers + 2, 0, "127.0.0.1"))
    {
        state.SkipWithError("the server did not start");
        return;
    }
    server.SetMaximumIncomingConnections(kPlayers);
    const auto pump = [&]
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (!p->local)
                server.Send(p->data.data(), p->data.size(), kReliableOrdered, p->sender, false);
    };
    std::unique_ptr<bench_crowd::Crowd> crowd(
        strangers > 0 ? new bench_crowd::Crowd(server.GetBoundPort(), strangers, false, 20000.0, 0, "", 1)
                      : nullptr);
    const Clock::time_point settle = Clock::now();
    while (MsSince(settle) < (strangers > 0 ? 3000 : 100))
    {
        pump();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int underWay = server.GetLinksUnderWay();
    // The players join while the crowd holds its links.
    std::vector<std::unique_ptr<Peer>> players;
    for (int i = 0; i < kPlayers; ++i)
    {
        players.emplace_back(new Peer);
        players.back()->Startup(1, 0, "127.0.3." + std::to_string(i + 1), false);
        players.back()->Connect("127.0.0.1", server.GetBoundPort(), "");
    }
    std::vector<bool> in(kPlayers, false);
    const Clock::time_point joining = Clock::now();
    int joined = 0;
    while (joined < kPlayers && MsSince(joining) < 30000)
    {
        pump();
        for (int i = 0; i < kPlayers; ++i)
            while (std::unique_ptr<PeerPacket> p = players[i]->Receive())
                if (p->data[0] == kIDConnectionRequestAccepted && !in[i])
                {
                    in[i] = true;
                    ++joined;
                }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The bare ENet pair.
    ENetAddress bind{};
    enet_address_set_host(&bind, "127.0.0.1");
    ENetHost* echo = enet_host_create(&bind, 2, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(echo->socket, &bound);
    ENetHost* caller = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* link = enet_host_connect(caller, &bound, 2, 0);
    ENetEvent event;
    bool connected = false;
    while (!connected && MsSince(joining) < 60000)
    {
        enet_host_service(echo, &event, 1);
        if (enet_host_service(caller, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    if (joined < kPlayers || !connected)
    {
        enet_host_destroy(caller);
        enet_host_destroy(echo);
        state.SkipWithError("the players or the bare ENet pair did not connect");
        return;
    }
    const uint8_t message[24] = {200};
    std::vector<double> played, bare;
    SystemAddress to;
    SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), to);
    const int rounds = brief ? 10 : 60;
    int peers = 0;
    for (auto _ : state)
    {
        for (int r = 0; r < rounds; ++r)
        {
            for (int i = 0; i < kPlayers; ++i)
            {
                Peer& player = *players[i];
                const Clock::time_point start = Clock::now();
                player.Send(message, sizeof message, kReliableOrdered, to, false);
                player.Flush();
                bool back = false;
                while (!back && MsSince(start) < 5000)
                {
                    pump();
                    server.Flush();
                    while (std::unique_ptr<PeerPacket> p = player.Receive())
                        back |= !p->local;
                }
                played.push_back(MsSince(start));
            }
            for (int i = 0; i < kPlayers; ++i)
            {
                const Clock::time_point start = Clock::now();
                enet_peer_send(link, 0,
                               enet_packet_create(message, sizeof message, ENET_PACKET_FLAG_RELIABLE));
                enet_host_flush(caller);
                bool back = false;
                while (!back && MsSince(start) < 5000)
                {
                    if (enet_host_service(echo, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        enet_peer_send(event.peer, 0,
                                       enet_packet_create(event.packet->data, event.packet->dataLength,
                                                          ENET_PACKET_FLAG_RELIABLE));
                        enet_packet_destroy(event.packet);
                        enet_host_flush(echo);
                    }
                    if (enet_host_service(caller, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        enet_packet_destroy(event.packet);
                        back = true;
                    }
                }
                bare.push_back(MsSince(start));
            }
        }
        peers = server.GetPeerCount();
    }
    enet_host_destroy(caller);
    enet_host_destroy(echo);
    crowd.reset();
    state.counters["ratio"] = Mean(bare) > 0 ? Mean(played) / Mean(bare) : 0;
    state.counters["p90_ratio"] =
        Percentile(bare, 0.9) > 0 ? Percentile(played, 0.9) / Percentile(bare, 0.9) : 0;
    state.counters["p90_ms"] = Percentile(played, 0.9);
    state.counters["bare_p90_ms"] = Percentile(bare, 0.9);
    state.counters["peer_count"] = peers;
    state.counters["links_under_way"] = underWay;
}
BENCHMARK(BM_PlayersBesideStrangers)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(4000)
    ->ArgNames({"strangers"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace
