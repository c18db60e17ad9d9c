// masterserver [--address A] [--port P] [--tester-port T] [--rows-per-link N] [--rows-per-address N]
//              [--rows-per-network N] [--rows-per-game-type N] [--row-mib-per-game-type M]
//              [--row-mib M] [--game-types N] [--links N] [--links-per-address N]
//              [--links-per-network N] [--requests-per-second N] [--pending-per-link N]
//              [--list-mib M] [--idle-seconds S]
// The master server (registrations and host lists) on A:P and the connection tester (the NAT test
// and the connect-back test) on A:T, so that a game's hosts and clients can find each other on a
// network without the outside services. A (dotted IPv4 numbers) defaults to 127.0.0.1, P to 23466,
// T to 10737 (a port of 0 is one the system picks, named on the first line); the link options hold
// for both servers. Requests are logged on stdout, the first of each kind per address as a line and
// the rest as counts every few seconds; the program runs until it is interrupted.
#include <arpa/inet.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Host/peerkit/ServiceEndpoints.h"
#include "Tools/masterserver/MasterServerService.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

namespace
{
std::atomic<bool> g_Stop(false);

void Stop(int)
{
    g_Stop = true;
}

const char kUsage[] =
    "usage: masterserver [--address A] [--port P] [--tester-port T] [--rows-per-link N]\n"
    "                    [--rows-per-address N] [--rows-per-network N] [--rows-per-game-type N]\n"
    "                    [--row-mib-per-game-type M] [--row-mib M] [--game-types N]\n"
    "                    [--links N] [--links-per-address N] [--links-per-network N]\n"
    "                    [--requests-per-second N] [--pending-per-link N] [--list-mib M]\n"
    "                    [--idle-seconds S]\n";
// The links one server takes: ENet's peers are at most 4095, a few kept for refused links.
const size_t kMostLinks = 4000;

// The options that take a number: where it goes, its range and the unit it is kept in (a MiB
// option's value is kept in bytes, seconds in milliseconds).
struct NumberOption
{
    const char* name;
    unsigned long long low, high, unit;
    size_t* count;
    uint64_t* ms;
};

const unsigned long long kMostCount = 1000000;
const unsigned long long kMostMiB = 4096;

void Print(const std::string& line)
{
    printf("masterserver: %s\n", line.c_str());
    fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    std::string address = "127.0.0.1";
    uint16_t port = kDefaultMasterServerPort;
    uint16_t testerPort = GetServiceEndpoint(kConnectionTesterService).port;
    masterserver::MasterServer::Limits limits;
    const NumberOption numbers[] = {
        {"--rows-per-link", 1, kMostCount, 1, &limits.rowsPerLink, nullptr},
        {"--rows-per-address", 1, kMostCount, 1, &limits.rowsPerAddress, nullptr},
        {"--rows-per-network", 1, kMostCount, 1, &limits.rowsPerNetwork, nullptr},
        {"--rows-per-game-type", 1, kMostCount, 1, &limits.rowsPerGameType, nullptr},
        {"--row-mib-per-game-type", 1, kMostMiB, 1 << 20, &limits.rowBytesPerGameType, nullptr},
        {"--row-mib", 1, kMostMiB, 1 << 20, &limits.rowBytes, nullptr},
        {"--game-types", 1, kMostCount, 1, &limits.gameTypes, nullptr},
        {"--links", 1, kMostLinks, 1, &limits.links, nullptr},
        {"--links-per-address", 1, kMostCount, 1, &limits.linksPerAddress, nullptr},
        {"--links-per-network", 1, kMostCount, 1, &limits.linksPerNetwork, nullptr},
        {"--requests-per-second", 1, kMostCount, 1, &limits.requestsPerSecond, nullptr},
        {"--pending-per-link", 1, kMostCount, 1, &limits.pendingPerLink, nullptr},
        {"--list-mib", 1, kMostMiB, 1 << 20, &limits.queuedListBytes, nullptr},
        {"--idle-seconds", 1, kMostCount, 1000, nullptr, &limits.idleLinkMs},
    };
    tool_usage::Arguments args(kUsage, argc, argv, 1);
    while (args.Next())
    {
        const NumberOption* number = nullptr;
        for (const NumberOption& n : numbers)
            number = args.Is(n.name) ? &n : number;
        const char* value = nullptr;
        unsigned long long parsed = 0;
        if (number)
        {
            if (!args.Digits(number->low, number->high, parsed))
                return args.Wrong();
            if (number->count)
                *number->count = static_cast<size_t>(parsed * number->unit);
            else
                *number->ms = parsed * number->unit;
        }
        else if (args.Is("--port") || args.Is("--tester-port"))
        {
            // 0 lets the system pick a free port, which the first line names: a caller that needs a
            // free port takes it from there, where one it freed itself could be taken before the
            // tool binds it.
            if (!args.Digits(0, 65535, parsed, "a port from 0 to 65535, 0 for one the system picks"))
                return args.Wrong();
            (args.Is("--port") ? port : testerPort) = static_cast<uint16_t>(parsed);
        }
        else if (args.Is("--address"))
        {
            // Bound as given: a name would be looked up, and the peer speaks IPv4 only.
            const char kAddress[] = "an IPv4 address in dotted numbers, such as 127.0.0.1 or 0.0.0.0";
            in_addr numeric = {};
            if (!args.Text(value, kAddress) ||
                (inet_pton(AF_INET, value, &numeric) != 1 && !args.Bad(kAddress)))
                return args.Wrong();
            address = value;
        }
        else if (!tool_usage::IsOption(args.Current()))
            return args.Wrong(tool_usage::Unexpected(args.Current()) +
                              ": every argument is an option and its value");
        else
            return args.Wrong();
    }
    if (port == testerPort && port != 0)
    {
        fprintf(stderr, "masterserver: the master server and the tester need two ports\n");
        return 2;
    }
    masterserver::MasterServer master(address, port, limits);
    masterserver::ConnectionTester tester(address, testerPort, limits);
    if (!master.Started() || !tester.Started())
    {
        fprintf(stderr, "masterserver: cannot listen on %s ports %u and %u\n", address.c_str(), port,
                testerPort);
        return 1;
    }
    master.log = &Print;
    tester.log = &Print;
    // One log, one budget of lines for both.
    tester.ShareLogBudget(master);
    // Neither keeps what it heard: a flood's packets are handled and let go.
    master.keepSeen = tester.keepSeen = false;
    signal(SIGINT, &Stop);
    signal(SIGTERM, &Stop);
    Print("master server on " + master.address.ToString() + ", connection tester on " +
          tester.address.ToString());
    // Both sockets are waited on at once, so that traffic for either wakes the tool at once. While
    // either has been heard within the last second (a link's pings keep it so), a wait lasts 2 ms at
    // most, as ENet's timers and the scans of the links want; a master with no traffic that long
    // waits a quarter of a second, and sleeps until a datagram or the stop wakes it.
    uint64_t heard = PeerTimeMs();
    while (!g_Stop)
    {
        master.Pump();
        tester.Pump();
        const bool quiet = PeerTimeMs() - heard > 1000;
        if (Peer::WaitForTrafficOnEither(master.peer, tester.peer, quiet ? 250 : 2))
            heard = PeerTimeMs();
    }
    Print("stopped");
    return 0;
}
