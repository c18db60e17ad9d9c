// The multiplayer wire: a 24-float view state delta-packed (half the values moved) against the same
// floats written as big-endian bytes by hand; and 500 packets of 64 bytes from one peer to another on
// 127.0.0.1 through the handshake-checked link against plain UDP datagrams on loopback sockets.
// 1000 reliable remote procedure call round trips between two sessions (a call to the server's view,
// answered by a call to the caller) against the same payloads echoed through bare ENet hosts.
// "ratio" is engine time over baseline time.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <enet/enet.h>
#include <memory>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
#include "Runtime/network/NetworkManagerCore.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/StatePacker.h"

namespace
{
typedef std::chrono::steady_clock Clock;
const int kFloats = 24;
const int kPackets = 500;

void BM_DeltaStatePacking(benchmark::State& state)
{
    std::vector<float> values(kFloats), old(kFloats);
    for (int i = 0; i < kFloats; ++i)
    {
        old[i] = float(i);
        values[i] = (i % 2) ? float(i) + 1.0f : float(i);
    }
    std::vector<uint8_t> oldState(old.size() * 4);
    std::memcpy(oldState.data(), old.data(), oldState.size());
    double engine = 0, baseline = 0;
    size_t sink = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        for (int round = 0; round < 100; ++round)
        {
            BitStream stream;
            std::vector<uint8_t> fresh;
            StatePacker packer(stream, &fresh, oldState.data(), oldState.size(), false);
            for (float& v : values)
                packer.Serialize(v, 0.01f);
            sink += stream.GetNumberOfBitsUsed();
        }
        engine += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        for (int round = 0; round < 100; ++round)
        {
            std::vector<uint8_t> bytes;
            for (float v : values)
            {
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                bits = htonl(bits);
                const uint8_t* p = reinterpret_cast<const uint8_t*>(&bits);
                bytes.insert(bytes.end(), p, p + 4);
            }
            sink += bytes.size();
        }
        baseline += std::chrono::duration<double>(Clock::now() - start).count();
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = baseline > 0 ? engine / baseline : 0;
}
BENCHMARK(BM_DeltaStatePacking)->Iterations(200);

void BM_LoopbackPackets(benchmark::State& state)
{
    Peer server, client;
    server.Startup(4, 0, "127.0.0.1");
    server.SetMaximumIncomingConnections(2);
    client.Startup(2, 0, "127.0.0.1", false);
    client.Connect("127.0.0.1", server.GetBoundPort(), "");
    bool ready = false;
    // A bound for a link that never comes, many times what a loaded machine takes to link.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (!ready && Clock::now() < until)
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            (void)p;
        while (std::unique_ptr<PeerPacket> p = client.Receive())
            ready = ready || p->data[0] == kIDConnectionRequestAccepted;
    }
    if (!ready)
    {
        state.SkipWithError("the client peer was not accepted");
        return;
    }
    SystemAddress target;
    SystemAddress::FromText("127.0.0.1", server.GetBoundPort(), target);

    const int tx = socket(AF_INET, SOCK_DGRAM, 0), rx = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(rx, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(rx, reinterpret_cast<sockaddr*>(&address), &length);

    uint8_t payload[64];
    std::memset(payload, 127, sizeof payload);
    double engine = 0, baseline = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        int got = 0;
        for (int i = 0; i < kPackets; ++i)
            client.Send(payload, sizeof payload, kReliableOrdered, target, false);
        while (got < kPackets && ready)
        {
            client.Receive();
            while (std::unique_ptr<PeerPacket> p = server.Receive())
                ++got;
        }
        engine += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        uint8_t buffer[64];
        for (int i = 0; i < kPackets; ++i)
        {
            sendto(tx, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
            recv(rx, buffer, sizeof buffer, 0);
        }
        baseline += std::chrono::duration<double>(Clock::now() - start).count();
    }
    close(tx);
    close(rx);
    state.counters["ratio"] = baseline > 0 ? engine / baseline : 0;
}
BENCHMARK(BM_LoopbackPackets)->Unit(benchmark::kMillisecond)->Iterations(5);

const int kRoundTrips = 1000;

// Answers each call with a call back to its sender.
struct EchoView : NetworkViewBase
{
    NetworkManagerCore* core = nullptr;
    int received = 0;
    bool SerializeState(StatePacker&, const NetworkMessageInfo&) override { return false; }
    void InvokeRPC(const std::string& name, BitStream& arguments, const NetworkMessageInfo& info) override
    {
        ++received;
        int32_t value = 0;
        arguments.ReadI32(value);
        if (core->GetPeerType() == kServer)
            core->RPCToPlayer(*this, name, info.sender,
                              [value](BitStream& s)
                              {
                                  s.WriteI32(value);
                                  return true;
                              });
    }
    void DestroyGameObject() override {}
};

void BM_RPCRoundTrips(benchmark::State& state)
{
    NetworkManagerCore server, client;
    server.SetBindAddress("127.0.0.1");
    client.SetBindAddress("127.0.0.1");
    server.SetDebugLevel(-1);
    client.SetDebugLevel(-1);
    server.RegisterRPCName("Echo");
    client.RegisterRPCName("Echo");
    EchoView onServer, onClient;
    onServer.core = &server;
    onClient.core = &client;
    server.AddView(onServer);
    server.SetViewActive(onServer, true);
    client.AddView(onClient);
    client.SetViewActive(onClient, true);
    server.InitializeServer(2, 0, false);
    client.ConnectToSingleIP("127.0.0.1", server.GetPeer().GetBoundPort(), 0, "");
    // A bound for a link that never comes, many times what a loaded machine takes to link.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (client.GetPeerType() != kClient && Clock::now() < until)
    {
        server.PumpFrame();
        client.PumpFrame();
    }
    server.AssignViewID(onServer, NetworkViewID::Scene(0, 1));
    client.AssignViewID(onClient, NetworkViewID::Scene(0, 1));

    // The bare ENet pair.
    ENetAddress bind{};
    enet_address_set_host(&bind, "127.0.0.1");
    bind.port = 0;
    ENetHost* echo = enet_host_create(&bind, 2, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(echo->socket, &bound);
    ENetHost* caller = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* link = enet_host_connect(caller, &bound, 2, 0);
    ENetEvent event;
    bool connected = false;
    while (!connected && Clock::now() < until + std::chrono::seconds(60))
    {
        enet_host_service(echo, &event, 1);
        if (enet_host_service(caller, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    // The same bits the call carries: header, name, view id, mode, relay bit and the int.
    BitStream sample;
    BitStream args;
    WriteViewID(args, NetworkViewID::Scene(0, 1));
    args.WriteRaw(kRPCTarget, 3);
    args.WriteBit(false);
    args.WriteI32(7);
    Peer::WriteRPCPacket(sample, "Echo", args, true, 0);
    const size_t bytes = sample.GetNumberOfBytesUsed();
    if (client.GetPeerType() != kClient || !connected)
    {
        enet_host_destroy(caller);
        enet_host_destroy(echo);
        server.RemoveView(onServer);
        client.RemoveView(onClient);
        state.SkipWithError("the session or the bare ENet pair did not connect");
        return;
    }

    double engine = 0, baseline = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        for (int i = 0; i < kRoundTrips && client.GetPeerType() == kClient; ++i)
        {
            const int before = onClient.received;
            client.RPC(onClient, "Echo", kRPCServer,
                       [i](BitStream& s)
                       {
                           s.WriteI32(i);
                           return true;
                       });
            while (onClient.received == before && client.GetPeerType() == kClient)
            {
                server.PumpFrame();
                client.PumpFrame();
            }
        }
        engine += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        for (int i = 0; i < kRoundTrips && connected; ++i)
        {
            enet_peer_send(link, 0, enet_packet_create(sample.GetData(), bytes, ENET_PACKET_FLAG_RELIABLE));
            bool back = false;
            while (!back)
            {
                if (enet_host_service(echo, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    enet_peer_send(event.peer, 0,
                                   enet_packet_create(event.packet->data, event.packet->dataLength,
                                                      ENET_PACKET_FLAG_RELIABLE));
                    enet_packet_destroy(event.packet);
                }
                if (enet_host_service(caller, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    enet_packet_destroy(event.packet);
                    back = true;
                }
            }
        }
        baseline += std::chrono::duration<double>(Clock::now() - start).count();
    }
    enet_host_destroy(caller);
    enet_host_destroy(echo);
    server.RemoveView(onServer);
    client.RemoveView(onClient);
    state.counters["ratio"] = baseline > 0 ? engine / baseline : 0;
}
BENCHMARK(BM_RPCRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(3);

// The RPC buffer full of joined clients' calls: 8 clients buffer 4 096 small calls each (28 672 in
// all), then each removes its own. "add_us" is the server's time per buffered call, "remove_ms" its
// time for one client's removal; neither may grow with what the others hold.
void BM_BufferedCallsAddAndRemove(benchmark::State& state)
{
    const int kClients = 8;
    NetworkManagerCore server;
    server.SetBindAddress("127.0.0.1");
    server.SetDebugLevel(-1);
    server.RegisterRPCName("Hit");
    EchoView onServer;
    onServer.core = &server;
    server.AddView(onServer);
    server.SetViewActive(onServer, true);
    server.InitializeServer(kClients + 2, 0, false);
    server.AssignViewID(onServer, NetworkViewID::Scene(0, 1));
    std::vector<std::unique_ptr<NetworkManagerCore>> clients;
    for (int i = 0; i < kClients; ++i)
    {
        clients.emplace_back(new NetworkManagerCore);
        clients.back()->SetBindAddress("127.0.0." + std::to_string(20 + i));
        clients.back()->SetDebugLevel(-1);
        clients.back()->ConnectToSingleIP("127.0.0.1", server.GetPeer().GetBoundPort(), 0, "");
    }
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (server.GetPlayers().size() < static_cast<size_t>(kClients) && Clock::now() < until)
    {
        server.PumpFrame();
        for (auto& c : clients)
            c->PumpFrame();
    }
    if (server.GetPlayers().size() < static_cast<size_t>(kClients))
    {
        server.RemoveView(onServer);
        state.SkipWithError("the clients did not join");
        return;
    }
    BitStream args;
    WriteViewID(args, NetworkViewID::Scene(0, 1));
    args.WriteRaw(kRPCBuffered, 3);
    args.WriteI32(1);
    BitStream call;
    Peer::WriteRPCPacket(call, "Hit", args, true, 0);
    BitStream removal;
    WriteRemoveRPCs(removal, -1, NetworkViewID::Unassigned(), 0xFFFFFFFFu);
    double adding = 0, removing = 0;
    size_t added = 0, removals = 0;
    for (auto _ : state)
    {
        PeerPacket packet;
        packet.data.assign(call.GetData(), call.GetData() + call.GetNumberOfBytesUsed());
        auto start = Clock::now();
        for (const ConnectedPlayer& player : server.GetPlayers())
        {
            packet.sender = player.address;
            for (int i = 0; i < kMaxBufferedRPCsPerPlayer; ++i)
                server.HandlePacket(packet);
        }
        adding += std::chrono::duration<double>(Clock::now() - start).count();
        added += server.GetRPCBuffer().size();
        packet.data.assign(removal.GetData(), removal.GetData() + removal.GetNumberOfBytesUsed());
        start = Clock::now();
        for (const ConnectedPlayer& player : server.GetPlayers())
        {
            packet.sender = player.address;
            server.HandlePacket(packet);
            ++removals;
        }
        removing += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["add_us"] = added ? adding / added * 1e6 : 0;
    state.counters["remove_ms"] = removals ? removing / removals * 1e3 : 0;
    state.counters["left"] = static_cast<double>(server.GetRPCBuffer().size());
    server.RemoveView(onServer);
}
BENCHMARK(BM_BufferedCallsAddAndRemove)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
