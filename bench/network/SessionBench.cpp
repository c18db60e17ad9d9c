// The multiplayer wire: a 24-float view state delta-packed (half the values moved) against the same
// floats written as big-endian bytes by hand; and 500 packets of 64 bytes from one peer to another on
// 127.0.0.1 through the handshake-checked link against plain UDP datagrams on loopback sockets.
// "ratio" is engine time over baseline time.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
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
    client.Startup(2, 0, "127.0.0.1");
    client.Connect("127.0.0.1", server.GetBoundPort(), "");
    bool ready = false;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (!ready && Clock::now() < until)
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            (void)p;
        while (std::unique_ptr<PeerPacket> p = client.Receive())
            ready = ready || p->data[0] == kIDConnectionRequestAccepted;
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
} // namespace
