// Floods from many loopback addresses, as servers meet them. A Player server of 8 and of 250 slots
// while 200 addresses each hold 4 ENet links that never answer the challenge (re-opened as they
// drop) and send hellos they never answer: 20 honest joins from another address, counted within 1 s.
// 200 joins at once from one address: the time until all are in. The master server tool (a child
// process) while 199 addresses each keep a link that registers rows and asks for host lists every
// 10 ms (re-opened as it drops) and one of them opens 60 links more: 20 honest hosts that register
// (each from an address of its own) and list themselves, counted within 1 s; the first honest
// host's row, checked every second by a client (of 19 addresses in turn, each within its
// address's rate of host lists); the tool's resident size and log lines. VELTO_FLOOD_SECONDS sets
// the master flood's length (30), VELTO_FLOOD_LINKS the links each of the 199 addresses keeps (1).
// The master server tool while 250 addresses hold a game type's
// 1 000 rows (4 each, asked for again every 100 ms) and 10 addresses hold 70 idle links to its
// connection tester: 20 honest hosts that register and list themselves, and 20 honest NAT tests,
// each counted within 1 s.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <enet/enet.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/MasterServerClient.h"
#include "Runtime/network/NetworkMessages.h"
#include "bench/support/BenchBrief.h"
#include "bench/network/MasterToolChild.h"
#include "bench/support/BenchClock.h"
#include "tests/network/LoopbackSockets.h"

namespace
{
typedef std::chrono::steady_clock Clock;

using net_test::Loopback;

bool Has(Peer& peer, int id)
{
    bool seen = false;
    while (std::unique_ptr<PeerPacket> p = peer.Receive())
        seen |= !p->data.empty() && p->data[0] == id;
    return seen;
}

// ENet links from one address that never answer the challenge, re-opened as they drop, and hellos.
struct SilentAddress
{
    ENetHost* host = nullptr;
    ENetAddress server;
    Clock::time_point nextHello = Clock::now();
    SilentAddress(const std::string& from, const ENetAddress& to, int links) : server(to)
    {
        ENetAddress bind;
        enet_address_set_host_ip(&bind, from.c_str());
        bind.port = 0;
        host = enet_host_create(&bind, static_cast<size_t>(links), 2, 0, 0);
        for (int i = 0; host && i < links; ++i)
            enet_host_connect(host, &server, 2, 0);
    }
    ~SilentAddress()
    {
        if (host)
            enet_host_destroy(host);
    }
    void Service()
    {
        if (!host)
            return;
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                enet_host_connect(host, &server, 2, 0);
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        if (Clock::now() < nextHello)
            return;
        nextHello = Clock::now() + std::chrono::milliseconds(10);
        uint8_t hello[29] = {'V', 'P', 'K', 'P', 3};
        ENetBuffer buffer;
        buffer.data = hello;
        buffer.dataLength = sizeof hello;
        enet_socket_send(host->socket, &server, &buffer, 1);
    }
};

void BM_JoinUnderSilentFlood(benchmark::State& state)
{
    const int slots = static_cast<int>(state.range(0));
    Peer server;
    server.Startup(slots + 2, 0, "127.0.0.1");
    server.SetMaximumIncomingConnections(slots);
    ENetAddress to;
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = server.GetBoundPort();
    std::vector<std::unique_ptr<SilentAddress>> silent;
    for (int i = 2; i < 202; ++i)
        silent.emplace_back(new SilentAddress(Loopback(i), to, 4));
    auto pump = [&]
    {
        for (auto& s : silent)
            s->Service();
        while (server.Receive())
        {
        }
    };
    const Clock::time_point settle = Clock::now();
    while (MsSince(settle) < 1000)
        pump();
    int within = 0;
    double worst = 0;
    const int tries = 20;
    for (auto _ : state)
    {
        for (int t = 0; t < tries; ++t)
        {
            Peer honest;
            honest.Startup(1, 0, Loopback(250));
            honest.Connect("127.0.0.1", to.port, "");
            const Clock::time_point start = Clock::now();
            bool joined = false;
            while (!joined && MsSince(start) < 5000)
            {
                pump();
                joined = Has(honest, kIDConnectionRequestAccepted);
            }
            const double ms = MsSince(start);
            worst = std::max(worst, ms);
            within += joined && ms <= 1000;
            honest.Shutdown(0);
        }
    }
    state.counters["within_1s"] = within;
    state.counters["tries"] = tries;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_JoinUnderSilentFlood)
    ->Arg(8)
    ->Arg(250)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_JoinsAtOnceFromOneAddress(benchmark::State& state)
{
    const int players = 200;
    double seconds = 0;
    int joined = 0;
    for (auto _ : state)
    {
        Peer server;
        server.Startup(players + 2, 0, "127.0.0.1");
        server.SetMaximumIncomingConnections(players);
        std::vector<std::unique_ptr<Peer>> clients;
        for (int i = 0; i < players; ++i)
        {
            clients.emplace_back(new Peer);
            clients.back()->Startup(1, 0, "127.0.0.1");
        }
        const Clock::time_point start = Clock::now();
        for (auto& c : clients)
            c->Connect("127.0.0.1", server.GetBoundPort(), "");
        std::vector<bool> in(players, false);
        joined = 0;
        while (joined < players && MsSince(start) < 10000)
        {
            while (server.Receive())
            {
            }
            for (int i = 0; i < players; ++i)
                if (!in[i] && Has(*clients[i], kIDConnectionRequestAccepted))
                {
                    in[i] = true;
                    ++joined;
                }
        }
        seconds = MsSince(start) / 1000;
    }
    state.counters["joined"] = joined;
    state.counters["seconds"] = seconds;
}
BENCHMARK(BM_JoinsAtOnceFromOneAddress)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void SendRow(Peer& peer, const SystemAddress& master, const std::string& table)
{
    std::vector<DatabaseCell> cells(8);
    for (DatabaseCell& c : cells)
    {
        c.type = kCellNumeric;
        c.name = "cell";
    }
    cells[1].type = kCellString;
    cells[1].text = "game";
    cells[5].type = kCellBinary;
    cells[5].binary.assign(16, 0);
    BitStream out;
    WriteUpdateRowRequest(out, table, cells, false, 0);
    peer.Send(out, kReliableOrdered, master, false);
}

// A link kept by one flooding address: rows and host lists every 10 ms, re-opened as it drops.
struct Flooder
{
    std::string from;
    SystemAddress master;
    std::unique_ptr<Peer> peer;
    Clock::time_point next = Clock::now();
    void Service()
    {
        if (!peer)
        {
            peer.reset(new Peer);
            peer->Startup(1, 0, from);
            peer->Connect(master.ToString(false), master.port, "");
        }
        bool gone = false;
        while (std::unique_ptr<PeerPacket> p = peer->Receive())
            gone |=
                p->local &&
                (p->data[0] == kIDConnectionAttemptFailed || p->data[0] == kIDConnectionLost ||
                 p->data[0] == kIDDisconnectionNotification || p->data[0] == kIDNoFreeIncomingConnections);
        if (gone)
        {
            peer.reset();
            return;
        }
        if (Clock::now() < next || !peer->IsConnected(master))
            return;
        next = Clock::now() + std::chrono::milliseconds(10);
        SendRow(*peer, master, "shooter");
        bench_network::SendQuery(*peer, master, "shooter");
    }
};

// A host list whose rows name the address as their owner (the last cell).
bool Names(const PeerPacket& reply, const std::string& address)
{
    BitStream in(reply.data.data(), reply.data.size());
    uint8_t id = 0;
    uint32_t rows = 0;
    if (!in.ReadU8(id) || !in.ReadU32(rows))
        return false;
    for (uint32_t r = 0; r < rows; ++r)
    {
        uint32_t cells = 0;
        if (!in.ReadU32(cells))
            return false;
        DatabaseCell cell;
        for (uint32_t c = 0; c < cells; ++c)
            if (!ReadDatabaseCell(in, cell))
                return false;
        if (cell.text.compare(0, address.size() + 1, address + ":") == 0)
            return true;
    }
    return false;
}

// Waits for a host list that names the address; false after the time.
bool ListsAddress(Peer& peer, const std::string& address, double ms, const std::function<void()>& pump)
{
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < ms)
    {
        pump();
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            if (!p->local && p->data[0] == kIDDatabaseQueryReply && Names(*p, address))
                return true;
    }
    return false;
}

void Drain(Peer& peer, const std::function<void()>& pump)
{
    while (peer.Receive())
    {
    }
    pump();
}

size_t ResidentKb(pid_t pid)
{
    return bench_network::StatusKb(pid, "VmRSS:");
}

struct MasterTool : bench_network::MasterToolChild
{
    MasterTool() : MasterToolChild("masterserver-flood") {}
};

void BM_MasterServerFlood(benchmark::State& state)
{
    const char* env = std::getenv("VELTO_FLOOD_SECONDS");
    const double seconds = env ? std::atof(env) : bench_support::FullOrBrief(30.0, 2.0);
    MasterTool tool;
    if (!tool.Started())
    {
        state.SkipWithError("the master server tool did not start");
        return;
    }
    const uint16_t port = tool.port;
    const pid_t child = tool.pid;
    SystemAddress master;
    SystemAddress::FromText("127.0.0.1", port, master);
    std::vector<Flooder> flood;
    const char* perAddress = std::getenv("VELTO_FLOOD_LINKS");
    const int links = perAddress ? std::max(1, std::atoi(perAddress)) : 1;
    for (int i = 2; i < 201; ++i)
        for (int l = 0; l < links; ++l)
            flood.push_back(Flooder{Loopback(i), master, nullptr});
    for (int i = 0; i < 60; ++i)
        flood.push_back(Flooder{Loopback(2), master, nullptr});
    size_t firstKb = 0, peakKb = 0;
    Clock::time_point nextCheck = Clock::now();
    int missing = 0, checks = 0;
    Peer first;
    // The flood runs on a thread of its own, so that the honest side is served as a client would be.
    std::atomic<bool> stop(false);
    std::thread flooding(
        [&]
        {
            while (!stop)
            {
                for (Flooder& f : flood)
                    f.Service();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    auto pump = [&]
    {
        while (first.Receive())
        {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    // The first honest host registers before the flood and stays.
    first.Startup(1, 0, Loopback(252));
    const Clock::time_point up = Clock::now();
    first.Connect("127.0.0.1", port, "");
    // A bound for a tool that never answers, many times what a loaded machine takes to link.
    while (!first.IsConnected(master) && MsSince(up) < 60000)
        while (first.Receive())
        {
        }
    // A tool that did not start (or could not listen) leaves nothing to measure.
    if (!first.IsConnected(master))
    {
        stop = true;
        flooding.join();
        state.SkipWithError("the master server tool did not answer its first host");
        return;
    }
    SendRow(first, master, "shooter");
    firstKb = ResidentKb(child);
    int within = 0;
    double worst = 0;
    const int tries = 20;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int t = 0; t < tries; ++t)
        {
            while (MsSince(start) < seconds * 1000 * t / tries)
            {
                pump();
                if (Clock::now() >= nextCheck)
                {
                    nextCheck = Clock::now() + std::chrono::seconds(1);
                    peakKb = std::max(peakKb, ResidentKb(child));
                    Peer lister;
                    lister.Startup(1, 0, Loopback(201 + checks % 19));
                    lister.Connect("127.0.0.1", port, "");
                    const Clock::time_point asked = Clock::now();
                    while (!lister.IsConnected(master) && MsSince(asked) < 2000)
                        Drain(lister, pump);
                    bench_network::SendQuery(lister, master, "shooter");
                    ++checks;
                    missing += !ListsAddress(lister, Loopback(252), 2000, pump);
                    lister.Shutdown(100);
                }
            }
            Peer host;
            const std::string from = Loopback(220 + t);
            host.Startup(1, 0, from);
            const Clock::time_point tried = Clock::now();
            host.Connect("127.0.0.1", port, "");
            while (!host.IsConnected(master) && MsSince(tried) < 3000)
                Drain(host, pump);
            SendRow(host, master, "shooter");
            bench_network::SendQuery(host, master, "shooter");
            const bool listed = ListsAddress(host, from, 3000, pump);
            const double ms = MsSince(tried);
            worst = std::max(worst, ms);
            within += listed && ms <= 1000;
            host.Shutdown(100);
        }
    }
    stop = true;
    flooding.join();
    peakKb = std::max(peakKb, ResidentKb(child));
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    tool.pid = -1;
    size_t lines = 0;
    std::ifstream log(tool.logPath);
    std::string line;
    while (std::getline(log, line))
        ++lines;
    state.counters["within_1s"] = within;
    state.counters["tries"] = tries;
    state.counters["worst_ms"] = worst;
    state.counters["first_row_missing"] = missing;
    state.counters["first_row_checks"] = checks;
    state.counters["first_mib"] = firstKb / 1024.0;
    state.counters["peak_mib"] = peakKb / 1024.0;
    state.counters["log_lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_MasterServerFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A link that registers 4 rows and then asks for them again every 100 ms, re-opened as it drops.
struct RowHolder
{
    std::string from;
    SystemAddress master;
    std::unique_ptr<Peer> peer;
    Clock::time_point next = Clock::now();
    int sent = 0;
    void Service()
    {
        if (!peer)
        {
            peer.reset(new Peer);
            peer->Startup(1, 0, from);
            peer->Connect(master.ToString(false), master.port, "");
            sent = 0;
        }
        bool gone = false;
        while (std::unique_ptr<PeerPacket> p = peer->Receive())
            gone |=
                p->local &&
                (p->data[0] == kIDConnectionAttemptFailed || p->data[0] == kIDConnectionLost ||
                 p->data[0] == kIDDisconnectionNotification || p->data[0] == kIDNoFreeIncomingConnections);
        if (gone)
        {
            peer.reset();
            return;
        }
        if (!peer->IsConnected(master) || (sent >= 4 && Clock::now() < next))
            return;
        next = Clock::now() + std::chrono::milliseconds(100);
        SendRow(*peer, master, "shooter");
        ++sent;
    }
};

// Links to the tester that say nothing, re-opened as they drop.
struct IdleLink
{
    std::string from;
    SystemAddress tester;
    std::unique_ptr<Peer> peer;
    void Service()
    {
        if (!peer)
        {
            peer.reset(new Peer);
            peer->Startup(1, 0, from);
            peer->Connect(tester.ToString(false), tester.port, "");
        }
        bool gone = false;
        while (std::unique_ptr<PeerPacket> p = peer->Receive())
            gone |= p->local && p->data[0] != kIDConnectionRequestAccepted;
        if (gone)
            peer.reset();
    }
};

void BM_MasterServerNewcomers(benchmark::State& state)
{
    MasterTool tool;
    if (!tool.Started())
    {
        state.SkipWithError("the master server tool did not start");
        return;
    }
    SystemAddress master, tester;
    SystemAddress::FromText("127.0.0.1", tool.port, master);
    SystemAddress::FromText("127.0.0.1", tool.testerPort, tester);
    std::vector<RowHolder> holders;
    for (int i = 0; i < 250; ++i)
        holders.push_back(RowHolder{"127.0.1." + std::to_string(i + 1), master, nullptr});
    std::vector<IdleLink> idle;
    for (int a = 0; a < 10; ++a)
        for (int i = 0; i < 7; ++i)
            idle.push_back(IdleLink{"127.0.2." + std::to_string(a + 1), tester, nullptr});
    std::atomic<bool> stop(false);
    std::thread flooding(
        [&]
        {
            while (!stop)
            {
                for (RowHolder& h : holders)
                    h.Service();
                for (IdleLink& l : idle)
                    l.Service();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    auto pump = [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    int rowsAtStart = 0;
    // The game type is full before the honest hosts come: a lister of its own address checks.
    {
        Peer lister;
        lister.Startup(1, 0, "127.0.3.1");
        lister.Connect("127.0.0.1", tool.port, "");
        const Clock::time_point start = Clock::now();
        while (MsSince(start) < 30000)
        {
            while (!lister.IsConnected(master) && MsSince(start) < 30000)
                Drain(lister, pump);
            bench_network::SendQuery(lister, master, "shooter");
            bool full = false;
            const Clock::time_point asked = Clock::now();
            while (!full && MsSince(asked) < 1000)
                while (std::unique_ptr<PeerPacket> p = lister.Receive())
                    if (!p->local && p->data[0] == kIDDatabaseQueryReply && p->data.size() > 5)
                        full = (uint32_t(p->data[1]) << 24 | uint32_t(p->data[2]) << 16 |
                                uint32_t(p->data[3]) << 8 | p->data[4]) >= 1000;
            if (full)
            {
                rowsAtStart = 1000;
                break;
            }
            // The list costs the lister's address its credit for a while.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        lister.Shutdown(100);
    }
    const Clock::time_point idleSettled = Clock::now();
    while (MsSince(idleSettled) < 1000)
        pump();
    int within = 0, testsWithin = 0;
    double worst = 0, worstTest = 0;
    const int tries = 20;
    for (auto _ : state)
    {
        for (int t = 0; t < tries; ++t)
        {
            Peer host;
            const std::string from = "127.0.4." + std::to_string(t + 1);
            host.Startup(1, 0, from);
            const Clock::time_point tried = Clock::now();
            host.Connect("127.0.0.1", tool.port, "");
            while (!host.IsConnected(master) && MsSince(tried) < 3000)
                Drain(host, pump);
            SendRow(host, master, "shooter");
            bench_network::SendQuery(host, master, "shooter");
            const bool listed = ListsAddress(host, from, 3000, pump);
            const double ms = MsSince(tried);
            worst = std::max(worst, ms);
            within += listed && ms <= 1000;
            host.Shutdown(100);

            Peer client;
            client.Startup(1, 0, "127.0.5." + std::to_string(t + 1));
            const Clock::time_point testing = Clock::now();
            client.Connect("127.0.0.1", tool.testerPort, "");
            bool answered = false, asked = false;
            while (!answered && MsSince(testing) < 3000)
            {
                if (!asked && client.IsConnected(tester))
                {
                    BitStream out;
                    out.WriteU8(kIDNatTypeDetectionRequest);
                    client.Send(out, kReliableOrdered, tester, false);
                    asked = true;
                }
                while (std::unique_ptr<PeerPacket> p = client.Receive())
                    answered |= !p->local && p->data[0] == kIDNatTypeDetectionResult;
                pump();
            }
            const double testMs = MsSince(testing);
            worstTest = std::max(worstTest, testMs);
            testsWithin += answered && testMs <= 1000;
            client.Shutdown(100);
        }
    }
    stop = true;
    flooding.join();
    state.counters["within_1s"] = within;
    state.counters["tries"] = tries;
    state.counters["worst_ms"] = worst;
    state.counters["game_type_full"] = rowsAtStart == 1000;
    state.counters["tests_within_1s"] = testsWithin;
    state.counters["worst_test_ms"] = worstTest;
}
BENCHMARK(BM_MasterServerNewcomers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
