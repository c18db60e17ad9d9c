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
// the game type and finds its row, and a client's NAT test is answered; counted within 1 s; each host
// registered keeps its link, and 60 s after the last try (15 s in the brief run) asks the list again:
// counted still listed, told why not (a refusal or a message of the master), or lost untold; a try
// not registered is counted refused with a reason it received, or not. The
// tool's resident memory at its peak. VELTO_DIRECTORY_KEEP_LOG=1 keeps the tool's log and names it,
// and writes what each try did and when (the clock is the tool's, so the tries line up with its log).
// VELTO_DIRECTORY_SETTLE_MS=MS lets the crowd settle MS ms before the tries (8 000 by default): past
// the wave of its first asks, each a newcomer's. A crowd link dialled again registers its row again;
// VELTO_DIRECTORY_LIST_FIRST=1 has each link ask a host list before it registers (so that it looks
// like a reader first), VELTO_DIRECTORY_READERS_ONLY=1 has every second address only ask lists. The readers'
// cells take VELTO_DIRECTORY_DELAY_MS=MS each way in place of the row's, and with
// VELTO_DIRECTORY_AT_ONCE=1 their 20 tries come at once.
// Two more honest parties against the crowd of one entry each: readers that hold no row and only list
// (as the game's client does, on a link of their own), on loopback or through a relay of 50 to 150 ms
// each way, each counted within 1 s and four of its round trips (`DirectoryReaders`); and a host
// registered before the crowd, keeping its link and heartbeat, whose row a newcomer reader looks for
// in the list every 5 s for 5 minutes, 45 s in the brief run (`DirectoryIncumbent`).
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
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/MasterServerClient.h"
#include "Runtime/network/NetworkMessages.h"
#include "bench/support/BenchBrief.h"
#include "bench/network/MasterToolChild.h"
#include "bench/support/BenchClock.h"
#include "tests/network/HostListRows.h"
#include "tests/network/LoopbackRelay.h"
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

// A row of the game type, or (with an id) the update of the host's own row, as its heartbeat.
void SendRow(Peer& peer, const SystemAddress& to, const std::string& type, const std::string& comment,
             int64_t id = -1)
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
    WriteUpdateRowRequest(out, type, cells, id >= 0, id >= 0 ? static_cast<uint32_t>(id) : 0);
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
    // Of the tries not registered, those refused or told why.
    int told = 0;
};

// The master's line a refusal (message 18) carries; empty when it names none.
std::string RefusalOf(const PeerPacket& p)
{
    BitStream in(p.data.data(), p.data.size());
    in.IgnoreBits(8);
    std::string line;
    return DecodeString(line, 1024, in) ? line : std::string();
}

// Honest tries: a host from its own network links, registers, lists and finds its row; a client's
// NAT test is answered. Milliseconds each took, or -1.
double HonestTry(int t, const SystemAddress& master, const SystemAddress& tester, Missed& missed,
                 std::unique_ptr<Peer>* kept = nullptr)
{
    const Clock::time_point start = Clock::now();
    const std::string from = "127.200." + std::to_string(t) + ".1";
    std::unique_ptr<Peer> made(new Peer);
    Peer& host = *made;
    Peer client;
    // Host lists as large as the game's own client takes.
    host.SetMessageLimits(kHostListBytes, kHostListBytes, kMessageBytes);
    host.Startup(1, 0, from);
    client.Startup(1, 0, "127.201." + std::to_string(t) + ".1");
    host.Connect("127.0.0.1", master.port, "");
    client.Connect("127.0.0.1", tester.port, "");
    bool registered = false, listed = false, tested = false, asked = false, askedTest = false;
    // Whether the master refused it with a reason (its own line, or its peer's verdict) or told it
    // why its row is not listed.
    bool refused = false;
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
            if (!p->data.empty() && p->data[0] == kIDNoFreeIncomingConnections)
                refused = true;
            if (p->local || p->data.empty())
                continue;
            if (p->data[0] == kIDNoFreeIncomingConnections)
                replies += " refused: " + RefusalOf(*p);
            if (p->data[0] == kIDMasterServerMessage)
            {
                refused = true;
                replies += " told: " + std::string(p->data.begin() + 5, p->data.end());
            }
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
    missed.told += !registered && refused;
    // A registered host keeps its link, for its row to be looked for later.
    if (kept && registered && host.IsConnected(master))
        *kept = std::move(made);
    return listed && tested ? MsSince(start) : -1;
}

// What became of the honest tries' registered hosts 60 s after the last: still linked and listed
// (each asks the list again and finds its row), told why not (a refusal or a message of the master),
// or gone untold.
struct Kept
{
    int listed = 0, told = 0, untold = 0;
};

Kept KeptAfter(std::vector<std::pair<std::unique_ptr<Peer>, std::string>>& hosts, const SystemAddress& master,
               double waitMs)
{
    Kept kept;
    std::vector<int> state(hosts.size(), 0); // 0 linked, 1 told, 2 gone untold, 3 listed, 4 asked
    const Clock::time_point start = Clock::now();
    auto service = [&](bool ask)
    {
        for (size_t i = 0; i < hosts.size(); ++i)
        {
            Peer& h = *hosts[i].first;
            while (std::unique_ptr<PeerPacket> p = h.Receive())
            {
                if (p->data.empty() || state[i] == 1 || state[i] == 2 || state[i] == 3)
                    continue;
                const uint8_t id = p->data[0];
                if (!p->local && (id == kIDNoFreeIncomingConnections || id == kIDMasterServerMessage))
                    state[i] = 1;
                else if (p->local && (id == kIDDisconnectionNotification || id == kIDConnectionLost))
                    state[i] = 2;
                else if (!p->local && id == kIDDatabaseQueryReply && state[i] == 4)
                    state[i] = net_test::ListsRowFrom(p->data, hosts[i].second) ? 3 : 2;
            }
            if (ask && state[i] == 0 && h.IsConnected(master))
            {
                bench_network::SendQuery(h, master, "shooter");
                state[i] = 4;
            }
        }
    };
    while (MsSince(start) < waitMs)
    {
        service(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    service(true);
    const Clock::time_point asked = Clock::now();
    while (MsSince(asked) < 10000 && std::count(state.begin(), state.end(), 4) > 0)
    {
        service(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int s : state)
    {
        kept.listed += s == 3;
        kept.told += s == 1;
        kept.untold += s == 0 || s == 2 || s == 4;
    }
    return kept;
}

// The crowd of a run: its links dialled at once, then driven on a thread of its own until it is
// destroyed (see the file's head).
struct Crowd
{
    Relay relay;
    std::vector<Member> members;
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread thread;
    const bool many;

    Crowd(const Tool& tool, int addresses, bool manyEntries, bool relayed) : many(manyEntries)
    {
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
            // Only a member the tester connects back to takes incoming links: a peer that does
            // holds ENet peers for every link under way, about 1.9 MB.
            m.peer->Startup(1, 0, bind, toTester);
            SystemAddress::FromText(to, port, m.server);
            m.peer->Connect(to, port, "");
            m.dialled = Clock::now();
            members.push_back(std::move(m));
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
        thread = std::thread([this, rate] { Run(rate); });
    }
    ~Crowd()
    {
        stop = true;
        thread.join();
    }
    int Registered() const
    {
        int n = 0;
        for (const Member& m : members)
            n += m.heardID;
        return n;
    }
    void Run(double rate)
    {
        std::vector<Member>& crowd = members;
        const Clock::time_point start = Clock::now();
        const char* slow = getenv("VELTO_DIRECTORY_SLOW_READERS");
        const double slowReadMs = slow ? atof(slow) : 0;
        Clock::time_point lastRead = start;
        size_t next = 0;
        std::vector<int> round(crowd.size(), 0);
        // VELTO_DIRECTORY_ASK_EVERY_MS=MS: a reader asks a host list once per MS ms at most.
        const char* askEvery = getenv("VELTO_DIRECTORY_ASK_EVERY_MS");
        // VELTO_DIRECTORY_LIST_FIRST=1: each link asks a host list before it registers its row.
        const bool listFirst = getenv("VELTO_DIRECTORY_LIST_FIRST") != nullptr;
        // VELTO_DIRECTORY_READERS_ONLY=1: every second address only asks host lists, and never
        // registers (the others' rows make the lists).
        const bool readersOnly = getenv("VELTO_DIRECTORY_READERS_ONLY") != nullptr;
        const double askEveryMs = askEvery ? atof(askEvery) : 0;
        // Their asks spread evenly over the period.
        std::vector<Clock::time_point> asked(crowd.size());
        for (size_t i = 0; i < crowd.size(); ++i)
            asked[i] = start - std::chrono::milliseconds(static_cast<long>(
                                   askEveryMs * static_cast<double>(i) / static_cast<double>(crowd.size())));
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
                        // A new link starts over: it registers its row again.
                        round[next] = 0;
                        m.heardID = false;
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
                else if ((listFirst && r == 0) || (readersOnly && m.address % 2 == 1))
                {
                    bench_network::SendQuery(*m.peer, m.server, "shooter");
                    asked[next] = Clock::now();
                }
                else if (r == (listFirst ? 1 : 0) || (r % 64 == 0 && !m.heardID))
                {
                    // One row in the honest hosts' game type, and with many, rows of its own types.
                    SendRow(*m.peer, m.server, "shooter", comment);
                    if (many)
                        for (int t = 0; t < 3; ++t)
                            SendRow(*m.peer, m.server, "crowd" + std::to_string(m.address * 3 + t), comment);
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
    }
    const std::string comment = std::string(5000, 'w');
};

// The crowd links, fills what it can and settles before the honest tries.
void SettleCrowd()
{
    const char* settle = getenv("VELTO_DIRECTORY_SETTLE_MS");
    std::this_thread::sleep_for(
        std::chrono::milliseconds(settle ? atoi(settle) : bench_support::FullOrBrief(8000, 2500)));
}

// VELTO_DIRECTORY_CROWD=N takes N addresses in place of the row's (one socket each: within the
// descriptors a process may open).
int CrowdSize(int row)
{
    const char* crowdSize = getenv("VELTO_DIRECTORY_CROWD");
    return crowdSize ? atoi(crowdSize) : row;
}

void BM_DirectoryCrowd(benchmark::State& state)
{
    const int addresses = CrowdSize(static_cast<int>(state.range(0)));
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
    std::unique_ptr<Crowd> crowd(new Crowd(tool, addresses, many, relayed));
    SettleCrowd();
    int within = 0, done = 0;
    double worst = 0;
    Missed missed;
    std::vector<std::pair<std::unique_ptr<Peer>, std::string>> registered;
    for (auto _ : state)
        for (int t = 0; t < 20; ++t)
        {
            std::unique_ptr<Peer> host;
            const double ms = HonestTry(t, master, tester, missed, &host);
            done += ms >= 0;
            within += ms >= 0 && ms <= 1000;
            worst = std::max(worst, ms < 0 ? 3000.0 : ms);
            if (host)
                registered.emplace_back(std::move(host), "127.200." + std::to_string(t) + ".1");
        }
    // The crowd goes on meanwhile: are the registered hosts still listed 60 s later (15 s in the
    // brief run)?
    const Kept kept = KeptAfter(registered, master, bench_support::FullOrBrief(60000, 15000));
    const long sent = crowd->sent;
    const int crowdLinked = crowd->Registered();
    crowd.reset();
    const size_t peak = bench_network::StatusKb(tool.pid, "VmHWM:");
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
    state.counters["refused_told"] = missed.told;
    state.counters["listed_60s"] = kept.listed;
    state.counters["told_60s"] = kept.told;
    state.counters["lost_untold_60s"] = kept.untold;
}

// A reader as the game's client asks lists: a link of its own from a network of its own that holds
// no row, through a relay of delayMs each way when delayMs > 0 (the master sees it as the relay's
// back address). Milliseconds until its list of "shooter" came, -1 past `boundMs`, -2 when its link
// was closed before without a reason, -3 when the master refused it with one (its line kept in
// *refusal); whether it listed a row from `row` in *listed, and the list's bytes in *bytes.
double ReaderTry(const std::string& from, const SystemAddress& master, int delayMs, double boundMs,
                 const std::string& row = "", bool* listed = nullptr, size_t* bytes = nullptr,
                 std::string* refusal = nullptr)
{
    const Clock::time_point start = Clock::now();
    std::unique_ptr<net_test::Relay> relay;
    SystemAddress to = master;
    if (delayMs > 0)
    {
        relay.reset(new net_test::Relay(master.port, delayMs, nullptr, "127.0.0.1", from));
        SystemAddress::FromText("127.0.0.1", relay->Port(), to);
    }
    Peer reader;
    reader.SetMessageLimits(kHostListBytes, kHostListBytes, kMessageBytes);
    reader.Startup(1, 0, delayMs > 0 ? "127.0.0.1" : from, false);
    reader.Connect(to.ToString(false), to.port, "");
    bool asked = false, refused = false;
    double firstByteMs = -1;
    while (MsSince(start) < boundMs)
    {
        if (!asked && reader.IsConnected(to))
        {
            bench_network::SendQuery(reader, to, "shooter");
            asked = true;
            if (getenv("VELTO_DIRECTORY_KEEP_LOG"))
                fprintf(stderr, "reader from %s connected at %.0f ms\n", from.c_str(), MsSince(start));
        }
        while (std::unique_ptr<PeerPacket> p = reader.Receive())
        {
            if (!p->local && !p->data.empty() && p->data[0] == kIDNoFreeIncomingConnections)
            {
                refused = true;
                if (refusal)
                    *refusal = RefusalOf(*p);
            }
            if (!p->local && !p->data.empty() && p->data[0] == kIDDatabaseQueryReply)
            {
                if (listed)
                    *listed = net_test::ListsRowFrom(p->data, row);
                if (bytes)
                    *bytes = p->data.size();
                if (getenv("VELTO_DIRECTORY_KEEP_LOG"))
                    fprintf(stderr, "reader from %s listed at %.0f ms\n", from.c_str(), MsSince(start));
                return MsSince(start);
            }
        }
        // A refused link may be forgotten without a goodbye: the reason ends the try.
        if (refused)
            return -3;
        if (asked && !reader.IsConnected(to))
            return -2;
        if (asked && firstByteMs < 0 && reader.GetReceivingBytes(to) > 0)
        {
            firstByteMs = MsSince(start);
            if (getenv("VELTO_DIRECTORY_KEEP_LOG"))
                fprintf(stderr, "reader from %s has its list's first bytes at %.0f ms\n", from.c_str(),
                        firstByteMs);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return -1;
}

// Readers that hold no row and only list, near and 100 to 300 ms away, against a crowd of one-row
// networks (one entry each) dialling without end: 20 tries, each counted within 1 s and four round
// trips.
void BM_DirectoryReaders(benchmark::State& state)
{
    const int addresses = CrowdSize(static_cast<int>(state.range(0)));
    // VELTO_DIRECTORY_DELAY_MS=MS takes MS ms each way in place of the row's.
    const char* delay = getenv("VELTO_DIRECTORY_DELAY_MS");
    const int delayMs = delay ? atoi(delay) : static_cast<int>(state.range(1));
    Tool tool;
    if (!tool.Started())
    {
        state.SkipWithError("the master server tool did not start");
        return;
    }
    SystemAddress master;
    SystemAddress::FromText("127.0.0.1", tool.port, master);
    std::unique_ptr<Crowd> crowd(new Crowd(tool, addresses, false, false));
    SettleCrowd();
    // Counted within 1 s and four round trips; given up after 20 s (a list of megabytes takes many
    // round trips of ENet's window).
    const double boundMs = 1000.0 + 4 * 2 * delayMs;
    int within = 0, done = 0, closed = 0, refused = 0;
    double worst = 0;
    size_t bytes = 0;
    // VELTO_DIRECTORY_AT_ONCE=1: the 20 readers come at once, each on a thread of its own.
    const bool atOnce = getenv("VELTO_DIRECTORY_AT_ONCE") != nullptr;
    std::mutex counting;
    auto reader = [&](int t)
    {
        std::string why;
        size_t got = 0;
        const double ms =
            ReaderTry("127.202." + std::to_string(t) + ".1", master, delayMs, 20000, "", nullptr, &got, &why);
        std::lock_guard<std::mutex> lock(counting);
        if (getenv("VELTO_DIRECTORY_KEEP_LOG"))
            fprintf(stderr, "reader %d: %.0f ms%s%s\n", t, ms, ms == -3 ? ", refused: " : "", why.c_str());
        bytes = std::max(bytes, got);
        done += ms >= 0;
        closed += ms == -2;
        refused += ms == -3;
        within += ms >= 0 && ms <= boundMs;
        worst = std::max(worst, ms < 0 ? 20000 : ms);
    };
    for (auto _ : state)
    {
        std::vector<std::thread> together;
        for (int t = 0; t < 20; ++t)
            if (atOnce)
                together.emplace_back(reader, t);
            else
                reader(t);
        for (std::thread& t : together)
            t.join();
    }
    crowd.reset();
    state.counters["tries"] = 20;
    state.counters["within_bound"] = within;
    state.counters["bound_ms"] = boundMs;
    state.counters["succeeded"] = done;
    state.counters["closed"] = closed;
    state.counters["refused"] = refused;
    state.counters["worst_ms"] = worst;
    state.counters["list_kib"] = static_cast<double>(bytes) / 1024.0;
}

// An incumbent host registered before the crowd (one entry each, or many), keeping its link and
// its row's heartbeat; every 5 s a newcomer reader from a network of its own asks the list, for
// 5 minutes (45 s in the brief run): the polls that listed the incumbent, and the incumbent's link
// closed or not.
void BM_DirectoryIncumbent(benchmark::State& state)
{
    const int addresses = CrowdSize(static_cast<int>(state.range(0)));
    const bool many = state.range(1) != 0;
    Tool tool;
    if (!tool.Started())
    {
        state.SkipWithError("the master server tool did not start");
        return;
    }
    SystemAddress master;
    SystemAddress::FromText("127.0.0.1", tool.port, master);
    const std::string from = "127.203.0.1";
    // The incumbent on a thread of its own, serviced every 5 ms however long the crowd takes to
    // make its links: it registers, then sends its row's heartbeat every 2 s, as a host's client does.
    std::atomic<bool> registered(false), lostLink(false), stop(false);
    std::thread host(
        [&]
        {
            Peer incumbent;
            incumbent.Startup(1, 0, from);
            incumbent.Connect("127.0.0.1", master.port, "");
            bool asked = false;
            uint32_t id = 0;
            Clock::time_point lastBeat = Clock::now();
            while (!stop)
            {
                while (std::unique_ptr<PeerPacket> p = incumbent.Receive())
                    if (!p->local && !p->data.empty() && p->data[0] == kIDMasterServerIdentifier)
                    {
                        BitStream in(p->data.data(), p->data.size());
                        in.IgnoreBits(8);
                        registered = in.ReadU32(id);
                    }
                if (!asked && incumbent.IsConnected(master))
                {
                    SendRow(incumbent, master, "shooter", "the incumbent");
                    asked = true;
                }
                if (registered && !incumbent.IsConnected(master))
                    lostLink = true;
                if (registered && MsSince(lastBeat) >= 2000 && incumbent.IsConnected(master))
                {
                    lastBeat = Clock::now();
                    SendRow(incumbent, master, "shooter", "the incumbent", id);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < 5000 && !registered)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!registered)
    {
        stop = true;
        host.join();
        state.SkipWithError("the incumbent did not register");
        return;
    }
    std::unique_ptr<Crowd> crowd(new Crowd(tool, addresses, many, false));
    const double pollSeconds = bench_support::FullOrBrief(300.0, 45.0);
    int polls = 0, listed = 0, answered = 0;
    for (auto _ : state)
    {
        const Clock::time_point begin = Clock::now();
        Clock::time_point lastPoll = begin;
        while (SecondsSince(begin) < pollSeconds)
        {
            if (MsSince(lastPoll) >= 5000)
            {
                lastPoll = Clock::now();
                const int t = polls++;
                const std::string reader =
                    "127.204." + std::to_string(t / 250) + "." + std::to_string(t % 250 + 1);
                // Whether the list came at all, and whether it listed the incumbent.
                bool had = false;
                std::string why;
                const double ms = ReaderTry(reader, master, 0, 3000, from, &had, nullptr, &why);
                if (getenv("VELTO_DIRECTORY_KEEP_LOG"))
                    fprintf(stderr, "poll %d at %llu: %.0f ms, listed %d%s%s\n", t,
                            static_cast<unsigned long long>(PeerTimeMs()), ms, had ? 1 : 0,
                            ms == -3 ? ", refused: " : "", why.c_str());
                answered += ms >= 0;
                listed += had;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    stop = true;
    host.join();
    crowd.reset();
    state.counters["polls"] = polls;
    state.counters["answered"] = answered;
    state.counters["incumbent_listed"] = listed;
    state.counters["incumbent_link_lost"] = lostLink ? 1 : 0;
}
} // namespace

// addresses, one entry (0) or many (1), loopback (0) or relayed (1): the smallest first, which the
// brief run takes.
BENCHMARK(BM_DirectoryCrowd)
    ->ArgsProduct({{1, 4, 300, 1000, 4000}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// addresses, the reader's delay each way in ms (0: on loopback).
BENCHMARK(BM_DirectoryReaders)
    ->ArgsProduct({{4000, 1000}, {0, 50, 100, 150}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// addresses, one entry (0) or many (1).
BENCHMARK(BM_DirectoryIncumbent)
    ->ArgsProduct({{4000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
