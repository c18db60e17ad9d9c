// What strangers can hold of a Player server's peer, as joins see it. Challenges answered and left unused:
// plain UDP sockets on 1, 4 or 200 loopback addresses (127.0.0.2 on) that answer the challenge every
// 0.25 s and never open their link, against servers of 8 and 250 slots; 20 honest joins from
// 127.0.0.250, counted within 1 s. A hello flood of 100 000 datagrams a second from four addresses
// (a thread of its own) against a server serviced once a 60 Hz frame, as the Player's frame does:
// 20 honest joins counted within 1 s, and the hellos the server answered. The server's time per hello
// from 6 000 addresses (127.3.0.1 on, more than the addresses whose reply credit is kept) against
// the same from 4 addresses in the same run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <openssl/hmac.h>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "bench/support/BenchClock.h"
#include "tests/network/ChallengeAnswer.h"
#include "tests/network/LoopbackSockets.h"

namespace
{
typedef std::chrono::steady_clock Clock;

using net_test::BoundSocket;
using net_test::Loopback;

// Answers the challenge as a client without a password, again every 0.25 s; never opens its link.
struct HandshakeSocket
{
    int fd;
    sockaddr_in server;
    uint64_t guid;
    uint8_t nonce[16] = {};
    bool challenged = false;
    Clock::time_point next = Clock::now();
    HandshakeSocket(const std::string& from, uint16_t port, uint64_t id)
        : fd(BoundSocket(from)), server(net_test::To("127.0.0.1", port)), guid(id)
    {
    }
    ~HandshakeSocket() { close(fd); }
    void Answer()
    {
        uint8_t answer[net_test::kChallengeAnswerSize];
        net_test::WriteChallengeAnswer(answer, nonce, guid, {});
        sendto(fd, answer, sizeof answer, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    }
    void Service()
    {
        uint8_t in[64];
        ssize_t got;
        while ((got = recv(fd, in, sizeof in, 0)) > 0)
            if (got == 29 && in[4] == 4)
            {
                std::memcpy(nonce, in + 5, 16);
                challenged = true;
                Answer();
            }
        if (Clock::now() < next)
            return;
        next = Clock::now() + std::chrono::milliseconds(250);
        if (challenged)
            Answer();
        else
        {
            const uint8_t hello[29] = {'V', 'P', 'K', 'P', 3};
            sendto(fd, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
        }
    }
};

bool Accepted(Peer& peer, bool& refused)
{
    bool in = false;
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
    {
        in |= p->data[0] == kIDConnectionRequestAccepted;
        refused |= p->data[0] == kIDNoFreeIncomingConnections || p->data[0] == kIDConnectionAttemptFailed;
    }
    return in;
}

// 20 honest joins, one after another, while pump() runs the rest; each leaves before the next.
void HonestJoins(benchmark::State& state, uint16_t port, const std::function<void()>& pump)
{
    int within = 0, refused = 0;
    double worst = 0;
    const int tries = 20;
    for (auto _ : state)
        for (int t = 0; t < tries; ++t)
        {
            Peer honest;
            honest.Startup(1, 0, Loopback(250));
            honest.Connect("127.0.0.1", port, "");
            const Clock::time_point start = Clock::now();
            bool joined = false, failed = false;
            while (!joined && !failed && MsSince(start) < 5000)
            {
                pump();
                joined = Accepted(honest, failed);
            }
            const double ms = MsSince(start);
            worst = std::max(worst, ms);
            within += joined && ms <= 1000;
            refused += failed;
            honest.Shutdown(100);
        }
    state.counters["within_1s"] = within;
    state.counters["tries"] = tries;
    state.counters["refused"] = refused;
    state.counters["worst_ms"] = worst;
}

void BM_JoinBesideUnusedAnswers(benchmark::State& state)
{
    const int slots = static_cast<int>(state.range(0));
    const int addresses = static_cast<int>(state.range(1));
    Peer server;
    server.Startup(slots + 2, 0, "127.0.0.1");
    server.SetMaximumIncomingConnections(slots);
    // As many sockets as once filled a table of seats held for answers: answers keep nothing now.
    const int perAddress = std::max(72, 1024 / addresses + 2);
    std::vector<std::unique_ptr<HandshakeSocket>> holders;
    for (int a = 0; a < addresses; ++a)
        for (int s = 0; s < perAddress && holders.size() < 1500; ++s)
            holders.emplace_back(
                new HandshakeSocket(Loopback(2 + a), server.GetBoundPort(), 1 + holders.size()));
    auto pump = [&]
    {
        while (server.Receive())
        {
        }
        for (auto& h : holders)
            h->Service();
    };
    const Clock::time_point settle = Clock::now();
    while (MsSince(settle) < 2000)
        pump();
    state.counters["links_under_way"] = server.GetLinksUnderWay();
    state.counters["holders"] = static_cast<double>(holders.size());
    HonestJoins(state, server.GetBoundPort(), pump);
}
BENCHMARK(BM_JoinBesideUnusedAnswers)
    ->Args({8, 1})
    ->Args({8, 4})
    ->Args({8, 200})
    ->Args({250, 1})
    ->Args({250, 4})
    ->Args({250, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_JoinUnderHelloFlood(benchmark::State& state)
{
    const int perSecond = static_cast<int>(state.range(0));
    Peer server;
    server.Startup(10, 0, "127.0.0.1");
    server.SetMaximumIncomingConnections(8);
    std::atomic<bool> stop(false);
    std::atomic<long> sent(0);
    std::thread flood(
        [&]
        {
            std::vector<int> fds;
            for (int a = 2; a < 6; ++a)
                fds.push_back(BoundSocket(Loopback(a)));
            const sockaddr_in to = net_test::To("127.0.0.1", server.GetBoundPort());
            const uint8_t hello[29] = {'V', 'P', 'K', 'P', 3};
            const Clock::time_point start = Clock::now();
            long n = 0;
            while (!stop)
            {
                // Paced by the millisecond: as many as the rate allows by now.
                const long due = static_cast<long>(MsSince(start) * perSecond / 1000);
                for (; n < due; ++n)
                    sendto(fds[n % fds.size()], hello, sizeof hello, 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to);
                // The challenges are not read: the flood's sockets drop them.
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            sent = n;
            for (int fd : fds)
                close(fd);
        });
    // The server's frame: one service of the socket, what it brought, then the rest of 16.7 ms.
    Clock::time_point nextFrame = Clock::now();
    auto pump = [&]
    {
        if (Clock::now() < nextFrame)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return;
        }
        nextFrame += std::chrono::microseconds(16667);
        server.ServiceSocket();
        while (server.ReceiveQueued())
        {
        }
    };
    const Clock::time_point settle = Clock::now();
    while (MsSince(settle) < 1000)
        pump();
    const Clock::time_point measured = Clock::now();
    HonestJoins(state, server.GetBoundPort(), pump);
    const double seconds = MsSince(measured) / 1000;
    stop = true;
    flood.join();
    state.counters["hellos_per_s"] = sent / (seconds + 1);
}
BENCHMARK(BM_JoinUnderHelloFlood)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Hellos from many addresses: the server's service time per hello, each address's credit kept or
// made anew past the addresses kept.
double MicrosecondsPerHello(int addresses)
{
    Peer server;
    server.Startup(10, 0, "127.0.0.1");
    server.SetServiceBudget(600000);
    std::vector<int> fds;
    for (int a = 0; a < addresses; ++a)
        fds.push_back(BoundSocket("127.3." + std::to_string(a / 250) + "." + std::to_string(a % 250 + 1)));
    const sockaddr_in to = net_test::To("127.0.0.1", server.GetBoundPort());
    const uint8_t hello[29] = {'V', 'P', 'K', 'P', 3};
    double us = 0;
    int sent = 0;
    for (int round = 0; round < 12; ++round)
    {
        for (int i = 0; i < 3000; ++i, ++sent)
            sendto(fds[static_cast<size_t>(round * 3000 + i) % fds.size()], hello, sizeof hello, 0,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const Clock::time_point start = Clock::now();
        while (server.WaitForTraffic(0))
            server.ServiceSocket();
        us += MsSince(start) * 1000;
        uint8_t in[64];
        for (int fd : fds)
            while (recv(fd, in, sizeof in, 0) > 0)
            {
            }
    }
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
    return us / sent;
}

void BM_HellosFromManyAddresses(benchmark::State& state)
{
    // One socket an address: the soft limit on descriptors is raised to the hard one.
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max)
    {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    for (auto _ : state)
    {
        const double few = MicrosecondsPerHello(4), many = MicrosecondsPerHello(6000);
        state.counters["us_per_hello_4_addresses"] = few;
        state.counters["us_per_hello_6000_addresses"] = many;
        state.counters["ratio"] = many / few;
    }
}
BENCHMARK(BM_HellosFromManyAddresses)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
