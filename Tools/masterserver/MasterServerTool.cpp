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

int Usage()
{
    return tool_usage::Wrong(kUsage);
}

bool ParseCount(const char* text, size_t& count, size_t most = 1000000)
{
    char* end = nullptr;
    const unsigned long long value = strtoull(text, &end, 10);
    if (end == text || *end != 0 || text[0] == '-' || value < 1 || value > most)
        return false;
    count = static_cast<size_t>(value);
    return true;
}

bool ParsePort(const char* text, uint16_t& port)
{
    // 0 lets the system pick a free port, which the first line names: a caller that needs a free
    // port takes it from there, where one it freed itself could be taken before the tool binds it.
    if (strcmp(text, "0") == 0)
    {
        port = 0;
        return true;
    }
    ServiceEndpoint endpoint;
    if (!ParseServiceEndpoint(std::string("x:") + text, endpoint))
        return false;
    port = endpoint.port;
    return true;
}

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
    std::string address = "127.0.0.1";
    uint16_t port = kDefaultMasterServerPort;
    uint16_t testerPort = GetServiceEndpoint(kConnectionTesterService).port;
    masterserver::MasterServer::Limits limits;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        size_t idleSeconds = 0, mib = 0;
        if (option == "--address")
        {
            // Bound as given: a name would be looked up, and the peer speaks IPv4 only.
            in_addr numeric = {};
            if (inet_pton(AF_INET, value, &numeric) != 1)
            {
                fprintf(stderr,
                        "masterserver: --address takes an IPv4 address in dotted numbers (such as 127.0.0.1 "
                        "or 0.0.0.0), not \"%s\"\n",
                        value);
                return Usage();
            }
            address = value;
        }
        else if (option == "--idle-seconds" && ParseCount(value, idleSeconds))
            limits.idleLinkMs = idleSeconds * 1000;
        else if (option == "--row-mib-per-game-type" && ParseCount(value, mib, 4096))
            limits.rowBytesPerGameType = mib << 20;
        else if (option == "--row-mib" && ParseCount(value, mib, 4096))
            limits.rowBytes = mib << 20;
        else if (option == "--list-mib" && ParseCount(value, mib, 4096))
            limits.queuedListBytes = mib << 20;
        else if ((option != "--port" || !ParsePort(value, port)) &&
                 (option != "--tester-port" || !ParsePort(value, testerPort)) &&
                 (option != "--rows-per-link" || !ParseCount(value, limits.rowsPerLink)) &&
                 (option != "--rows-per-address" || !ParseCount(value, limits.rowsPerAddress)) &&
                 (option != "--links" || !ParseCount(value, limits.links, kMostLinks)) &&
                 (option != "--links-per-address" || !ParseCount(value, limits.linksPerAddress)) &&
                 (option != "--links-per-network" || !ParseCount(value, limits.linksPerNetwork)) &&
                 (option != "--rows-per-network" || !ParseCount(value, limits.rowsPerNetwork)) &&
                 (option != "--requests-per-second" || !ParseCount(value, limits.requestsPerSecond)) &&
                 (option != "--pending-per-link" || !ParseCount(value, limits.pendingPerLink)) &&
                 (option != "--rows-per-game-type" || !ParseCount(value, limits.rowsPerGameType)) &&
                 (option != "--game-types" || !ParseCount(value, limits.gameTypes)))
            return Usage();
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
    // Neither keeps what it heard: a flood's packets are handled and let go.
    master.keepSeen = tester.keepSeen = false;
    signal(SIGINT, &Stop);
    signal(SIGTERM, &Stop);
    Print("master server on " + master.address.ToString() + ", connection tester on " +
          tester.address.ToString());
    while (!g_Stop)
    {
        master.Pump();
        tester.Pump();
        // Woken by the master's traffic at once, so that a flood never waits in the socket.
        if (!master.peer.WaitForTraffic(2))
            tester.peer.WaitForTraffic(0);
    }
    Print("stopped");
    return 0;
}
