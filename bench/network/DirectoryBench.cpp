// A crowd against the master server tool and its connection tester, every table a stranger can fill
// driven at once: links, host rows (of near 6 KiB, in one game type or in game types of their own),
// host lists asked on links that never read, and connect-backs. The crowd is 1, 4, 300, 1 000 or
// 4 000 addresses, each on a network (a /24) of its own from 127.16.0.1 on, with one entry each (a
// link and a row, asked again until it is registered, and lists asked; a link that fails or is
// closed is dialled again) or many (a second link
// whose lists go unread, four rows in game types of their own, and for every fourth address a
// tester link asking connect-backs); it answers 20 000
// times a second in all on loopback, or twice a second per address through a relay that adds a
// 100 ms round trip. 20 honest tries, each from a network of its own: a host links, registers, lists
// the game type and finds its row, and a client's NAT test is answered; counted within 1 s. The
// tool's resident memory at its peak. VELTO_DIRECTORY_KEEP_LOG=1 keeps the tool's log and names it,
// and writes what each try did and when (the clock is the tool's, so the tries line up with its log).
// VELTO_DIRECTORY_SETTLE_MS=MS lets the crowd settle MS ms before the tries (8 000 by default): past
// the wave of its first asks, each a newcomer's.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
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
#include "tests/network/HostListRows.h"
#include "tests/network/LoopbackSockets.h"

namespace
{
typedef std::chrono::steady_clock Clock;
// What the game's master server client takes of a host list: a plain peer takes 1 MiB, and a full
// game type's list is larger.
const size_t kHostListBytes = 16 << 20;

// VELTO_DIRECTORY_ONE_NETWORK=1 puts the crowd in one /24 (at most 250 addresses).
std::string Spread(int i)
{
    static const bool oneNetwork = getenv("VELTO_DIRECTORY_ONE_NETWORK") != nullptr;
    if (oneNetwork)
        return "127.16.0." + std::to_string(1 + i % 250);
    return "127." + std::to_string(16 + i / 250) + "." + std::to_string(i % 250) + ".1";
}

// Where a crowd address's peer binds when the relay speaks for it from the address itself.
std::string Behind(int i)
{
    return "127." + std::to_string(120 + i / 250) + "." + std::to_string(i % 250) + ".1";
}

// The tool as a child on ports the system picks, named on the first line it prints.
struct Tool : bench_network::MasterToolChild
{
    Tool() : MasterToolChild("masterserver-crowd", "VELTO_DIRECTORY_KEEP_LOG") {}
};

sockaddr_in At(const std::string& address, uint16_t port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

uint16_t PortOf(int fd)
{
    sockaddr_in a = {};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

// Speaks for crowd addresses from the addresses themselves, each datagram held 50 ms each way: one
// socket per address and server, bound to the address; the first peer to send to it is its client.
struct Relay
{
    struct Leg
    {
        int fd = -1;
        sockaddr_in server = {};
        sockaddr_in client = {};
        bool known = false;
    };
    struct Held
    {
        Clock::time_point due;
        int fd;
        sockaddr_in to;
        std::vector<uint8_t> bytes;
    };
    std::vector<Leg> legs;
    std::deque<Held> held;
    std::atomic<bool> stop{false};
    std::thread thread;
    // A leg for the address towards the server; its port, 0 when it cannot bind.
    uint16_t Add(const std::string& address, uint16_t serverPort)
    {
        Leg leg;
        leg.fd = net_test::BoundSocket(address);
        leg.server = At("127.0.0.1", serverPort);
        if (leg.fd < 0)
            return 0;
        legs.push_back(leg);
        return PortOf(leg.fd);
    }
    void Start()
    {
        thread = std::thread([this] { Run(); });
    }
    void Run()
    {
        std::vector<pollfd> fds(legs.size());
        for (size_t i = 0; i < legs.size(); ++i)
            fds[i] = pollfd{legs[i].fd, POLLIN, 0};
        uint8_t bytes[2048];
        while (!stop)
        {
            poll(fds.data(), fds.size(), 2);
            const Clock::time_point now = Clock::now();
            for (size_t i = 0; i < legs.size(); ++i)
            {
                if (!(fds[i].revents & POLLIN))
                    continue;
                sockaddr_in from = {};
                socklen_t size = sizeof from;
                ssize_t got;
                while ((got = recvfrom(legs[i].fd, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from),
                                       &size)) > 0)
                {
                    const bool fromServer = from.sin_port == legs[i].server.sin_port &&
                                            from.sin_addr.s_addr == legs[i].server.sin_addr.s_addr;
                    if (!fromServer && !legs[i].known)
                    {
                        legs[i].client = from;
                        legs[i].known = true;
                    }
                    if (fromServer && !legs[i].known)
                        continue;
                    held.push_back(Held{now + std::chrono::milliseconds(50), legs[i].fd,
                                        fromServer ? legs[i].client : legs[i].server,
                                        std::vector<uint8_t>(bytes, bytes + got)});
                    size = sizeof from;
                }
            }
            while (!held.empty() && held.front().due <= now)
            {
                const Held& h = held.front();
                sendto(h.fd, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&h.to),
                       sizeof h.to);
                held.pop_front();
            }
        }
    }
    ~Relay()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        for (Leg& l : legs)
            close(l.fd);
    }
};

DatabaseCell Cell(const char* name, int type, double number = 0, const std::string& text = "",
                  std::vector<uint8_t> bytes = {})
{
    DatabaseCell c;
    c.name = name;
    c.type = type;
    c.number = number;
    c.text = text;
    c.binary = std::move(bytes);
    return c;
}

void SendRow(Peer& peer, const SystemAddress& to, const std::string& type, const std::string& comment)
{
    std::vector<uint8_t> address(16, 0);
    std::vector<DatabaseCell> cells = {Cell("NAT", kCellNumeric, 0),
                                       Cell("Game name", kCellString, 0, "g"),
                                       Cell("Connected players", kCellNumeric, 1),
                                       Cell("Player limit", kCellNumeric, 4),
                                       Cell("Password protected", kCellNumeric, 0),
                                       Cell("IP address", kCellBinary, 0, "", address),
                                       Cell("Port", kCellNumeric, 22),
                                       Cell("Comment", kCellString, 0, comment)};
    BitStream out;
    WriteUpdateRowRequest(out, type, cells, false, 0);
    peer.Send(out, kReliableOrdered, to, false);
}

// One link of the crowd: its peer, what it is for, and whether it reads.
struct Member
{
    std::unique_ptr<Peer> peer;
    SystemAddress server;
    int address = 0;
    bool registers = false, toTester = false, reads = true;
    bool heardID = false;
    // When it last dialled: a link that failed or was closed is dialled again once its dial is over.
    Clock::time_point dialled;
};

// What a try did not do.
struct Missed
{
    int link = 0, identifier = 0, listed = 0, tested = 0;
};

// Honest tries: a host from its own network links, registers, lists and finds its row; a client's
// NAT test is answered. Milliseconds each took, or -1.
double HonestTry(int t, const SystemAddress& master, const SystemAddress& tester, Missed& missed)
{
    const Clock::time_point start = Clock::now();
    const std::string from = "127.200." + std::to_string(t) + ".1";
    Peer host, client;
    // Host lists as large as the game's own client takes.
    host.SetMessageLimits(kHostListBytes, kHostListBytes, kMessageBytes);
    host.Startup(1, 0, from);
    client.Startup(1, 0, "127.201." + std::to_string(t) + ".1");
    host.Connect("127.0.0.1", master.port, "");
    client.Connect("127.0.0.1", tester.port, "");
    bool registered = false, listed = false, tested = false, asked = false, askedTest = false;
    // When it linked, was registered and each list came (+ when it listed the try's row), for the
    // kept log; the tool's clock at the start.
    double registeredMs = -1, connectedMs = -1;
    const unsigned long long startClock = PeerTimeMs();
    std::string replies;
    // The try's own bound, well past the 1 s it is counted within.
    while (MsSince(start) < 3000 && !(listed && tested))
    {
        if (host.IsConnected(master) && !asked)
        {
            SendRow(host, master, "shooter", "an honest host");
            asked = true;
            connectedMs = MsSince(start);
        }
        if (client.IsConnected(tester) && !askedTest)
        {
            BitStream out;
            out.WriteU8(kIDNatTypeDetectionRequest);
            client.Send(out, kReliableOrdered, tester, false);
            askedTest = true;
        }
        while (std::unique_ptr<PeerPacket> p = host.Receive())
        {
            if (p->local || p->data.empty())
                continue;
            if (p->data[0] == kIDMasterServerIdentifier && !registered)
            {
                registered = true;
                registeredMs = MsSince(start);
                bench_network::SendQuery(host, master, "shooter");
            }
            else if (p->data[0] == kIDDatabaseQueryReply)
            {
                listed = net_test::ListsRowFrom(p->data, from);
                replies += " " + std::to_string(static_cast<int>(MsSince(start))) + (listed ? "+" : "-") +
                           std::to_string(p->data.size());
                if (!listed)
                    bench_network::SendQuery(host, master, "shooter");
            }
        }
        while (std::unique_ptr<PeerPacket> p = client.Receive())
            tested = tested || (!p->local && !p->data.empty() && p->data[0] == kIDNatTypeDetectionResult);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    if (getenv("VELTO_DIRECTORY_KEEP_LOG"))
        fprintf(
            stderr,
            "try %d at %llu from %s: linked %d (at %.0f ms), registered %d (at %.0f ms), listed %d (lists "
            "at%s), tested %d, %.0f ms\n",
            t, startClock, from.c_str(), host.IsConnected(master) ? 1 : 0, connectedMs, registered ? 1 : 0,
            registeredMs, listed ? 1 : 0, replies.c_str(), tested ? 1 : 0, MsSince(start));
    missed.link += !host.IsConnected(master);
    missed.identifier += !registered;
    missed.listed += !listed;
    missed.tested += !tested;
    return listed && tested ? MsSince(start) : -1;
}

void BM_DirectoryCrowd(benchmark::State& state)
{
    // VELTO_DIRECTORY_CROWD=N takes N addresses in place of the row's (one socket each: within the
    // descriptors a process may open).
    const char* crowdSize = getenv("VELTO_DIRECTORY_CROWD");
    const int addresses = crowdSize ? atoi(crowdSize) : static_cast<int>(state.range(0));
    const bool many = state.range(1) != 0;
    const bool relayed = state.range(2) != 0;
    Tool tool;
    if (!tool.Started())
    {
        state.SkipWithError("the master server tool did not start");
        return;
    }
    SystemAddress master, tester;
    SystemAddress::FromText("127.0.0.1", tool.port, master);
    SystemAddress::FromText("127.0.0.1", tool.testerPort, tester);
    const std::string comment(5000, 'w');
    Relay relay;
    std::vector<Member> crowd;
    auto add = [&](int a, bool registers, bool toTester, bool reads)
    {
        Member m;
        m.peer.reset(new Peer);
        m.address = a;
        m.registers = registers;
        m.toTester = toTester;
        m.reads = reads;
        const uint16_t serverPort = toTester ? tool.testerPort : tool.port;
        std::string bind = Spread(a), to = "127.0.0.1";
        uint16_t port = serverPort;
        if (relayed)
        {
            port = relay.Add(Spread(a), serverPort);
            bind = Behind(a);
            to = Spread(a);
        }
        m.peer->SetMessageLimits(kHostListBytes, kHostListBytes, kMessageBytes);
        m.peer->Startup(1, 0, bind);
        SystemAddress::FromText(to, port, m.server);
        m.peer->Connect(to, port, "");
        m.dialled = Clock::now();
        crowd.push_back(std::move(m));
    };
    for (int a = 0; a < addresses; ++a)
    {
        add(a, true, false, true);
        if (many)
        {
            add(a, false, false, false);
            // A tester link for every fourth address: 4 000 addresses relayed stay within the
            // descriptors a process may open.
            if (a % 4 == 0)
                add(a, false, true, true);
        }
    }
    if (relayed)
        relay.Start();
    // Answers a second in all: 20 000 on loopback, 2 per address through the relay.
    const double rate = relayed ? 2.0 * addresses : 20000.0;
    std::atomic<bool> stop(false);
    std::atomic<long> sent(0);
    std::thread crowding(
        [&]
        {
            const Clock::time_point start = Clock::now();
            const char* slow = getenv("VELTO_DIRECTORY_SLOW_READERS");
            const double slowReadMs = slow ? atof(slow) : 0;
            Clock::time_point lastRead = start;
            size_t next = 0;
            std::vector<int> round(crowd.size(), 0);
            // VELTO_DIRECTORY_ASK_EVERY_MS=MS: a reader asks a host list once per MS ms at most.
            const char* askEvery = getenv("VELTO_DIRECTORY_ASK_EVERY_MS");
            const double askEveryMs = askEvery ? atof(askEvery) : 0;
            // Their asks spread evenly over the period.
            std::vector<Clock::time_point> asked(crowd.size());
            for (size_t i = 0; i < crowd.size(); ++i)
                asked[i] =
                    start - std::chrono::milliseconds(static_cast<long>(askEveryMs * static_cast<double>(i) /
                                                                        static_cast<double>(crowd.size())));
            while (!stop)
            {
                const long due = static_cast<long>(SecondsSince(start) * rate);
                // VELTO_DIRECTORY_SLOW_READERS=MS: the readers read every MS ms only, steadily.
                const bool readNow = slowReadMs == 0 || MsSince(lastRead) >= slowReadMs;
                if (readNow)
                    lastRead = Clock::now();
                for (Member& m : crowd)
                    if ((m.reads && readNow) || round[&m - crowd.data()] == 0)
                        while (std::unique_ptr<PeerPacket> p = m.peer->Receive())
                            if (!p->local && !p->data.empty() && p->data[0] == kIDMasterServerIdentifier)
                                m.heardID = true;
                for (size_t k = 0; k < crowd.size() && sent < due; ++k, next = (next + 1) % crowd.size())
                {
                    Member& m = crowd[next];
                    if (!m.peer->IsConnected(m.server))
                    {
                        // A dial lasts 12 tries of 500 ms: past it, the member dials again.
                        if (MsSince(m.dialled) > 7000)
                        {
                            m.peer->Connect(m.server.ToString(false), m.server.port, "");
                            m.dialled = Clock::now();
                        }
                        continue;
                    }
                    int& r = round[next];
                    if (m.toTester)
                    {
                        BitStream out;
                        WriteTesterRequest(out, 9);
                        m.peer->Send(out, kReliableOrdered, m.server, false);
                    }
                    else if (!m.reads)
                    {
                        if (r > 0)
                            continue;
                        bench_network::SendQuery(*m.peer, m.server, "shooter");
                        m.peer->Flush();
                    }
                    else if (r == 0 || (r % 64 == 0 && !m.heardID))
                    {
                        // One row in the honest hosts' game type, and with many, rows of its own types.
                        SendRow(*m.peer, m.server, "shooter", comment);
                        if (many)
                            for (int t = 0; t < 3; ++t)
                                SendRow(*m.peer, m.server, "crowd" + std::to_string(m.address * 3 + t),
                                        comment);
                    }
                    else if (askEveryMs > 0 && MsSince(asked[next]) < askEveryMs)
                        continue;
                    else
                    {
                        bench_network::SendQuery(*m.peer, m.server, "shooter");
                        asked[next] = Clock::now();
                    }
                    ++r;
                    ++sent;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    // The crowd links, fills what it can and settles before the honest tries.
    const char* settle = getenv("VELTO_DIRECTORY_SETTLE_MS");
    std::this_thread::sleep_for(
        std::chrono::milliseconds(settle ? atoi(settle) : bench_support::FullOrBrief(8000, 2500)));
    int within = 0, done = 0;
    double worst = 0;
    Missed missed;
    for (auto _ : state)
        for (int t = 0; t < 20; ++t)
        {
            const double ms = HonestTry(t, master, tester, missed);
            done += ms >= 0;
            within += ms >= 0 && ms <= 1000;
            worst = std::max(worst, ms < 0 ? 3000.0 : ms);
        }
    stop = true;
    crowding.join();
    const size_t peak = bench_network::StatusKb(tool.pid, "VmHWM:");
    int crowdLinked = 0;
    for (const Member& m : crowd)
        crowdLinked += m.heardID;
    state.counters["tries"] = 20;
    state.counters["within_1s"] = within;
    state.counters["succeeded"] = done;
    state.counters["worst_ms"] = worst;
    state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
    state.counters["crowd_sent"] = static_cast<double>(sent);
    state.counters["crowd_registered"] = crowdLinked;
    state.counters["missed_link"] = missed.link;
    state.counters["missed_id"] = missed.identifier;
    state.counters["missed_list"] = missed.listed;
    state.counters["missed_test"] = missed.tested;
}
} // namespace

// addresses, one entry (0) or many (1), loopback (0) or relayed (1): the smallest first, which the
// brief run takes.
BENCHMARK(BM_DirectoryCrowd)
    ->ArgsProduct({{1, 4, 300, 1000, 4000}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
