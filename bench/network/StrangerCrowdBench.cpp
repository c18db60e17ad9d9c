// A crowd of strangers against every table of a Player server's peer, as honest joins see it. The
// crowd, on a thread of its own, speaks the handshake from 1, 4, 300, 1 000 or 4 000 loopback
// addresses (127.1.0.0 on): a hello, an answer (a wrong password where the server has one), and on
// acceptance a connect with its ticket that never finishes; each address keeps one port (one entry
// each) or takes a new port every turn (many each). On loopback the crowd sends 20 000 answers a
// second in all; through the round trip it answers 100 ms after each reply, 2 answers a second per
// address. Servers of 8 and 250 slots, with and without a password; 20 honest joins from
// 127.0.0.250 (through a 100 ms relay on 127.0.0.252 in the round-trip cells), counted within 1 s. An address
// blocked for wrong passwords at the start is tried with the right one after the joins: `block_held` is 1
// when it is still refused (within its 30 s). `grown_kB` is the resident growth over the cell,
// `bound_kB` the tables' documented bound. VELTO_BENCH_BRIEF runs the first cell only.
// The server's time per answer, timed by its thread's CPU, from a crowd that never fills the table
// (2 addresses opening links, 100 giving wrong passwords) and from 6 000 addresses that fill it (the
// links under way, the password records), 3 s each. Far players against the fast crowd with two
// sockets an address (see BM_FarPlayersAgainstCrowd).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <enet/enet.h>
#include <fstream>
#include <memory>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/LogThrottle.h"
#include "Host/peerkit/Peer.h"
#include "Host/peerkit/StrangerTables.h"
#include "bench/support/BenchClock.h"
#include "bench/network/StrangerCrowdOfSockets.h"
#include "bench/support/TenfoldCost.h"
#include "tests/network/ChallengeAnswer.h"
#include "tests/network/LoopbackRelay.h"
#include "tests/network/LoopbackSockets.h"
#include "tests/network/StrangerCrowd.h"

namespace
{
typedef std::chrono::steady_clock Clock;
using bench_crowd::Crowd;
using net_test::Relay;

size_t ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

// Verdict of one handshake from the address with the password: the byte of the verdict, 0 for none.
int VerdictFor(Peer& server, const std::string& from, const std::string& password)
{
    Peer client;
    client.Startup(1, 0, from);
    client.Connect("127.0.0.1", server.GetBoundPort(), password);
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < 10000)
    {
        while (server.Receive())
        {
        }
        while (std::unique_ptr<PeerPacket> p = client.Receive())
            if (p->data[0] == kIDConnectionRequestAccepted || p->data[0] == kIDInvalidPassword ||
                p->data[0] == kIDConnectionAttemptFailed || p->data[0] == kIDNoFreeIncomingConnections)
            {
                client.Shutdown(100);
                return p->data[0];
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

// range: slots, addresses, many entries each, round trip (0 loopback at 20 000 a second, 1 through
// 100 ms at 2 a second per address), password.
void BM_StrangerCrowd(benchmark::State& state)
{
    const int slots = static_cast<int>(state.range(0));
    const int addresses = static_cast<int>(state.range(1));
    const bool many = state.range(2) != 0;
    const bool roundTrip = state.range(3) != 0;
    const bool password = state.range(4) != 0;
    Peer server;
    if (!server.Startup(slots + 2, 0, "127.0.0.1"))
    {
        state.SkipWithError("the server did not start");
        return;
    }
    server.SetMaximumIncomingConnections(slots);
    if (std::getenv("VELTO_CROWD_LOG"))
        server.SetLogHook([](const std::string& line) { fprintf(stderr, "%s\n", line.c_str()); });
    if (password)
        server.SetIncomingPassword("secret");
    const auto pump = [&]
    {
        while (server.Receive())
        {
        }
    };
    // An address blocked before the crowd comes.
    if (password)
        for (int i = 0; i < kPasswordFailuresAllowed; ++i)
            VerdictFor(server, "127.0.0.240", "guess-word");
    const uint64_t blockedAt = PeerTimeMs();
    const size_t before = ResidentKB();
    int within = 0, joined = 0;
    double worst = 0;
    long answers = 0, connects = 0;
    int blockHeld = -1;
    for (auto _ : state)
    {
        Crowd crowd(server.GetBoundPort(), addresses, many, roundTrip ? 2.0 * addresses : 20000.0,
                    roundTrip ? 100 : 0, password ? "guess-word" : "");
        const Clock::time_point settle = Clock::now();
        while (MsSince(settle) < 2000)
        {
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        for (int t = 0; t < 20; ++t)
        {
            std::unique_ptr<Relay> relay(
                roundTrip ? new Relay(server.GetBoundPort(), 50, nullptr, "127.0.0.252", "127.0.0.251")
                          : nullptr);
            Peer honest;
            honest.Startup(1, 0, "127.0.0.250");
            honest.Connect(relay ? "127.0.0.252" : "127.0.0.1", relay ? relay->Port() : server.GetBoundPort(),
                           password ? "secret" : "");
            const Clock::time_point start = Clock::now();
            bool in = false, failed = false;
            while (!in && !failed && MsSince(start) < 5000)
            {
                pump();
                while (std::unique_ptr<PeerPacket> p = honest.Receive())
                {
                    in |= p->data[0] == kIDConnectionRequestAccepted;
                    failed |= p->data[0] != kIDConnectionRequestAccepted && p->local;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            const double ms = MsSince(start);
            worst = std::max(worst, ms);
            within += in && ms <= 1000;
            joined += in;
            honest.Shutdown(100);
        }
        if (password)
            blockHeld = VerdictFor(server, "127.0.0.240", "secret") == kIDInvalidPassword &&
                        PeerTimeMs() - blockedAt < static_cast<uint64_t>(kPasswordBlockMs);
        answers = crowd.Answers();
        connects = crowd.Connects();
    }
    const size_t grown = ResidentKB() - std::min(before, ResidentKB());
    // The documented bound: 1 KiB a link under way (its ENet peer included), the password records,
    // the reply credit and the log's memory of senders.
    const size_t bound =
        (static_cast<size_t>(server.GetLinkLimit()) * 1024 +
         (kPasswordFailureAddresses + kPasswordFailureNetworks) * PasswordGuard::BytesPerEntry() +
         kReplyAddresses * Peer::ReplyCreditBytesPerEntry() +
         LogThrottle::kMaxRemembered * LogThrottle::BytesPerEntry()) /
        1024;
    state.counters["within_1s"] = within;
    state.counters["joined"] = joined;
    state.counters["tries"] = 20;
    state.counters["worst_ms"] = worst;
    state.counters["answers"] = static_cast<double>(answers);
    state.counters["connects"] = static_cast<double>(connects);
    state.counters["block_held"] = blockHeld;
    state.counters["grown_kB"] = static_cast<double>(grown);
    state.counters["bound_kB"] = static_cast<double>(bound);
}

void CrowdCells(benchmark::internal::Benchmark* b)
{
    const bool brief = std::getenv("VELTO_BENCH_BRIEF") != nullptr;
    for (int slots : {8, 250})
        for (int password : {0, 1})
            for (int roundTrip : {0, 1})
                for (int many : {0, 1})
                    for (int addresses : {1, 4, 300, 1000, 4000})
                    {
                        b->Args({slots, addresses, many, roundTrip, password});
                        if (brief)
                            return;
                    }
}
// Far players against the fast crowd: 4 000 addresses one per /24 (127.A.B.1), two sockets each
// (8 000 address:ports, more than the 4 064 links under way), answering 20 000 times a second, each
// connect at once; 20 players at 100, 300 and 1 000 ms round trips (a relay on 127.0.0.252), each
// counted within 1 s and four of its round trips (the handshake's two, the link's, the verdict's);
// and at 1 000 ms without the crowd (addresses 0), for what the round trip alone takes; ten times
// beyond: 2 and 3 s players, 8 000 addresses, and crowds whose round trip lies (`lie`: 1 connects
// 1.5 s after each ticket, so every link's grace is the longest, 3 s, though it answers at once; 2
// answers each reply 1.5 s late and connects at once, its links holding the least grace).
// `full_lines`: the server's lines that every link under way was within its grace; `turned_away`:
// tries that ended "not accepting new connections" (each waited its whole attempt, 5 tries then).
void BM_FarPlayersAgainstCrowd(benchmark::State& state)
{
    const int roundTrip = static_cast<int>(state.range(0));
    const int addresses = static_cast<int>(state.range(1));
    const int lie = static_cast<int>(state.range(2));
    const bool brief = std::getenv("VELTO_BENCH_BRIEF") != nullptr;
    Peer server;
    if (!server.Startup(10, 0, "127.0.0.1"))
    {
        state.SkipWithError("the server did not start");
        return;
    }
    server.SetMaximumIncomingConnections(8);
    std::atomic<int> fullLines{0};
    server.SetLogHook(
        [&](const std::string& line)
        {
            // A line of its own, or the throttle's count of those it held back.
            if (line.find("links under way are within") != std::string::npos)
                ++fullLines;
            else if (line.find("(links under way full)") != std::string::npos &&
                     line.find(": ") != std::string::npos)
                fullLines += std::atoi(line.c_str() + line.find(": ") + 2);
            if (std::getenv("VELTO_CROWD_LOG") ||
                (std::getenv("VELTO_FAR_LOG") && line.find("127.0.0.251") != std::string::npos))
                fprintf(stderr, "%s\n", line.c_str());
        });
    // A player that joined is let go after its try: its goodbye, through a relay gone by then, would
    // not free its slot.
    std::vector<SystemAddress> players;
    const auto pump = [&]
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (p->local && p->data[0] == kIDNewIncomingConnection)
                players.push_back(p->sender);
    };
    const int tries = brief ? 2 : lie == 1 ? 5 : 20;
    const double allowed = 1000.0 + 4.0 * roundTrip;
    int within = 0, joined = 0, turnedAway = 0;
    double worst = 0, seconds = 0;
    long answers = 0, connects = 0;
    for (auto _ : state)
    {
        std::unique_ptr<Crowd> crowd(addresses > 0 ? new Crowd(server.GetBoundPort(), addresses, false,
                                                               20000.0, lie == 2 ? 1500 : 0, "", 2,
                                                               lie == 1 ? kLinkGraceMaxMs / 2 : 0)
                                                   : nullptr);
        const Clock::time_point settle = Clock::now();
        while (MsSince(settle) < (brief ? 500 : 2000))
        {
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const Clock::time_point start = Clock::now();
        const long answersBefore = crowd ? crowd->Answers() : 0,
                   connectsBefore = crowd ? crowd->Connects() : 0;
        for (int t = 0; t < tries; ++t)
        {
            Relay relay(server.GetBoundPort(), roundTrip / 2, nullptr, "127.0.0.252", "127.0.0.251");
            Peer far;
            far.Startup(1, 0, "127.0.0.250", false);
            far.Connect("127.0.0.252", relay.Port(), "");
            const Clock::time_point began = Clock::now();
            bool in = false, failed = false;
            while (!in && !failed && MsSince(began) < allowed + (lie == 1 ? 30000 : 5000))
            {
                pump();
                while (std::unique_ptr<PeerPacket> p = far.Receive())
                {
                    in |= p->data[0] == kIDConnectionRequestAccepted;
                    failed |= p->data[0] != kIDConnectionRequestAccepted && p->local;
                    turnedAway += p->data[0] == kIDNoFreeIncomingConnections;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            const double ms = MsSince(began);
            if (std::getenv("VELTO_CROWD_LOG"))
                fprintf(stderr, "try %d: %s after %.0f ms\n", t,
                        in       ? "joined"
                        : failed ? "failed"
                                 : "nothing",
                        ms);
            worst = std::max(worst, ms);
            within += in && ms <= allowed;
            joined += in;
            far.Shutdown(100);
            pump();
            for (const SystemAddress& player : players)
                server.CloseConnection(player, false);
            players.clear();
        }
        seconds = MsSince(start) / 1000.0;
        answers = crowd ? crowd->Answers() - answersBefore : 0;
        connects = crowd ? crowd->Connects() - connectsBefore : 0;
    }
    state.counters["within"] = within;
    state.counters["joined"] = joined;
    state.counters["tries"] = tries;
    state.counters["allowed_ms"] = allowed;
    state.counters["worst_ms"] = worst;
    state.counters["answers_per_s"] = answers / std::max(seconds, 0.001);
    state.counters["connects_per_s"] = connects / std::max(seconds, 0.001);
    state.counters["full_lines"] = fullLines.load();
    state.counters["turned_away"] = turnedAway;
}
BENCHMARK(BM_FarPlayersAgainstCrowd)
    ->Args({300, 4000, 0})
    ->Args({100, 4000, 0})
    ->Args({1000, 4000, 0})
    ->Args({1000, 0, 0})
    ->Args({2000, 4000, 0})
    ->Args({3000, 4000, 0})
    ->Args({300, 8000, 0})
    ->Args({300, 4000, 1})
    ->Args({300, 4000, 2})
    ->ArgNames({"rtt", "addresses", "lie"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double ThreadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// range: addresses, password (wrong answers) or none (connects with tickets).
void BM_StrangerAnswerCost(benchmark::State& state)
{
    const int addresses = static_cast<int>(state.range(0));
    const bool password = state.range(1) != 0;
    Peer server;
    server.Startup(10, 0, "127.0.0.1");
    server.SetMaximumIncomingConnections(8);
    if (password)
        server.SetIncomingPassword("secret");
    double us = 0;
    for (auto _ : state)
    {
        Crowd crowd(server.GetBoundPort(), addresses, true, 20000.0, 0, password ? "guess-word" : "");
        // The tables fill first; then the answers are timed.
        const Clock::time_point fill = Clock::now();
        while (MsSince(fill) < 1500)
            while (server.Receive())
            {
            }
        const long answers = crowd.Answers();
        const double cpu = ThreadCpuMs();
        const Clock::time_point start = Clock::now();
        // Waiting for datagrams rather than spinning, so the thread's time is the service's.
        while (MsSince(start) < (std::getenv("VELTO_BENCH_BRIEF") ? 300 : 3000))
        {
            server.WaitForTraffic(1);
            while (server.Receive())
            {
            }
        }
        us = (ThreadCpuMs() - cpu) * 1000.0 / std::max<long>(1, crowd.Answers() - answers);
        state.counters["answers"] = static_cast<double>(crowd.Answers() - answers);
    }
    state.counters["us_per_answer"] = us;
    state.counters["links_under_way"] = server.GetLinksUnderWay();
    state.counters["password_records"] = static_cast<double>(server.GetPasswordRecordCount());
}
// Microseconds of thread time per challenge datagram from a stranger to a peer dialling `dials`
// servers (loopback ports nobody answers on, resending never within the run).
double PerStrayChallenge(int dials, int datagrams)
{
    Peer peer;
    if (!peer.Startup(4, 0, "127.0.0.1"))
        return 0;
    for (int i = 0; i < dials; ++i)
        peer.Connect("127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250),
                     static_cast<uint16_t>(40000 + i), "", 1, 600000);
    const int fd = net_test::BoundSocket("127.0.0.2");
    const sockaddr_in to = net_test::To("127.0.0.1", peer.GetBoundPort());
    uint8_t challenge[29] = {'V', 'P', 'K', 'P', 4};
    double spent = 0;
    // In batches the socket's receive buffer holds, each serviced until it is read.
    for (int sent = 0; sent < datagrams;)
    {
        for (int i = 0; i < 500 && sent < datagrams; ++i, ++sent)
            sendto(fd, challenge, sizeof challenge, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const double cpu = ThreadCpuMs();
        while (peer.WaitForTraffic(0))
            peer.ServiceSocket();
        spent += ThreadCpuMs() - cpu;
    }
    close(fd);
    return spent * 1000.0 / datagrams;
}

// A datagram from a server is matched to its dials by address: with ten times the dials under way, a
// stranger's challenge costs about as much.
void BM_StrayChallengeCost(benchmark::State& state)
{
    const int datagrams = std::getenv("VELTO_BENCH_BRIEF") ? 5000 : 50000;
    bench_support::ReportTenfoldCost(state, [&](int size) { return PerStrayChallenge(size, datagrams); });
}
BENCHMARK(BM_StrayChallengeCost)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StrangerAnswerCost)
    ->Args({2, 0})
    ->Args({6000, 0})
    ->Args({100, 1})
    ->Args({6000, 1})
    ->ArgNames({"addresses", "password"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_StrangerCrowd)
    ->Apply(CrowdCells)
    ->ArgNames({"slots", "addresses", "many", "rtt", "password"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace
