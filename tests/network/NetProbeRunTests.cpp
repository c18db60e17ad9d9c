// Two netprobe children, server and client, each with its own home, on 127.0.0.1 with a port the
// harness picks; the client starts once the server has said it runs. Their stdout lines are
// compared in order.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/network/LocalAddress.h"
#include "tests/network/LiveChild.h"
#include "Tools/masterserver/MasterServerService.h"
#include "tests/support/ChildRun.h"

using test_support::ChildRun;
using test_support::RunChild;

#ifdef VELTO_NETPROBE_PATH
namespace
{
using net_test::ExpectInOrder;
using net_test::LiveChild;

std::vector<std::string> Probe(const char* mode, int port, const std::string& home, int frames,
                               const std::string& password, bool views = false)
{
    std::vector<std::string> args = {
        VELTO_NETPROBE_PATH,    mode,          "--port", std::to_string(port), "--home", home, "--frames",
        std::to_string(frames), "--log-level", "2"};
    if (views)
        args.push_back("--views");
    if (!password.empty())
    {
        const std::string file = home + ".password";
        std::ofstream(file) << password << "\n";
        args.push_back("--password-file");
        args.push_back(file);
    }
    return args;
}
} // namespace

TEST(NetProbeRun, ClientJoinsAndSeesTheServerShutDown)
{
    char home[] = "/tmp/netprobe_XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    int port = 0;
    std::string failed;
    const std::unique_ptr<LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Probe("server", at, std::string(home) + "/server", 150, ""); },
        "Running as server. Player ID is 0.", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    LiveChild& server = *started;
    const ChildRun client = RunChild(Probe("client", port, std::string(home) + "/client", 400, ""));
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(client.status, 0);
    ExpectInOrder(server.output,
                  {"Running as server. Player ID is 0.", "notify OnServerInitialized 0",
                   "Network protocol version 1 connected", "Allocated 2 batches of size 50 for player 1",
                   "notify OnPlayerConnected 1", "server end"});
    ExpectInOrder(client.output,
                  {"Running as client. No player ID set yet.", "notify OnConnectedToServer",
                   "Set player ID to 1",
                   "The server has disconnected from the client. Most likely the server has shut down.",
                   "notify OnDisconnectedFromServer 19", "client end"});
    RunChild({"/bin/rm", "-rf", home});
}

TEST(NetProbeRun, MovedObjectCallsAndInstantiationReachTheClient)
{
    char home[] = "/tmp/netprobe_XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    int port = 0;
    std::string failed;
    const std::unique_ptr<LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Probe("server", at, std::string(home) + "/server", 250, "", true); },
        "Running as server. Player ID is 0.", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    LiveChild& server = *started;
    const ChildRun client = RunChild(Probe("client", port, std::string(home) + "/client", 150, "", true));
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(client.status, 0);
    ExpectInOrder(client.output, {"notify OnConnectedToServer", "rpc Hit 10 on Mover from 0 stamped",
                                  "instantiated Ship(Clone) AllocatedID: 1", "client end"});
    // The server moves the Mover along x each frame; the client sees it move.
    std::istringstream lines(client.output);
    std::string line;
    std::vector<float> xs;
    while (std::getline(lines, line))
    {
        float x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str(), "position %f %f %f", &x, &y, &z) == 3 && y == 1.0F)
            xs.push_back(x);
    }
    ASSERT_GE(xs.size(), 2u) << client.output;
    EXPECT_GT(xs.back(), xs.front());
    RunChild({"/bin/rm", "-rf", home});
}

TEST(NetProbeRun, WrongPasswordIsRefusedAndNeverPrinted)
{
    char home[] = "/tmp/netprobe_XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    int port = 0;
    std::string failed;
    const std::unique_ptr<LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Probe("server", at, std::string(home) + "/server", 100, "Sesame-4471"); },
        "Running as server. Player ID is 0.", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    LiveChild& server = *started;
    const ChildRun client = RunChild(Probe("client", port, std::string(home) + "/client", 60, "Guess-0042"));
    EXPECT_EQ(server.Finish(), 0);
    ExpectInOrder(
        client.output,
        {"The remote system is using a password and has refused our connection because we did not set the "
         "correct password.",
         "notify OnFailedToConnect 23"});
    EXPECT_EQ(server.output.find("notify OnPlayerConnected"), std::string::npos);
    for (const std::string* output : std::vector<const std::string*>{&server.output, &client.output})
    {
        EXPECT_EQ(output->find("Sesame"), std::string::npos);
        EXPECT_EQ(output->find("Guess-0042"), std::string::npos);
    }
    RunChild({"/bin/rm", "-rf", home});
}
#endif

#ifdef VELTO_NETPROBE_PATH
TEST(NetProbeRun, ServerRegistersWithTheMasterServerAndClientListsIt)
{
    char home[] = "/tmp/netprobe_XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    masterserver::MasterServer stub;
    std::atomic<bool> stop{false};
    std::thread service(
        [&]
        {
            while (!stop)
            {
                stub.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    char addresses[kMaxInterfaceAddresses][kInterfaceAddressSize];
    const int addressCount = GetInterfaceAddresses(addresses);
    const std::string masterServer = "127.0.0.1:" + std::to_string(stub.address.port);
    int port = 0;
    std::string failed;
    const std::unique_ptr<LiveChild> started = net_test::StartOnFreePort(
        [&](int at)
        {
            std::vector<std::string> args = Probe("server", at, std::string(home) + "/server", 400, "");
            args.insert(args.end(), {"--master-server", masterServer});
            return args;
        },
        "master OnMasterServerEvent 3", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    LiveChild& server = *started;
    std::vector<std::string> clientArgs = Probe("client", port, std::string(home) + "/client", 200, "");
    clientArgs.insert(clientArgs.end(), {"--master-server", masterServer});
    const ChildRun client = RunChild(clientArgs);
    EXPECT_EQ(server.Finish(), 0);
    stop = true;
    service.join();
    EXPECT_EQ(client.status, 0);
    ExpectInOrder(server.output,
                  {"Running as server. Player ID is 0.",
                   "Attempting to connect to master server at " + masterServer,
                   "Connected to master server at " + masterServer,
                   "Received identifier 1 from master server", "master OnMasterServerEvent 3", "server end"});
    ExpectInOrder(client.output,
                  {"Incoming host list query response from master server.", "master OnMasterServerEvent 4",
                   "host netprobe \"probe game\" 1/5 port " + std::to_string(port) +
                       " open \"from netprobe\" addresses " +
                       std::to_string(addressCount > 0 ? addressCount : 0),
                   "client end"});
    EXPECT_TRUE(stub.tables["netprobe"].empty()); // unregistered on the way out
    RunChild({"/bin/rm", "-rf", home});
}
#endif
