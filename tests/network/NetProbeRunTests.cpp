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
#include "tests/support/TempRoot.h"

using test_support::ChildRun;
using test_support::RunChild;

#ifdef VELTO_NETPROBE_PATH
namespace
{
using net_test::ExpectInOrder;
using net_test::LiveChild;

// Builds the argument list for one child; server and client take the same options, so the tests
// differ only in the values they pass. A non-empty password is also written to disk here, so the
// folder that holds home must exist before the call.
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
        // The password travels in a file and so stays off the child's command line. The file lies
        // beside the child's home, not in it: a home ending in /server gives /server.password,
        // still inside the temporary folder the test removes at the end.
        const std::string file = home + ".password";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a child is started with its name.
        std::ofstream(file) << password << "\n";
        args.push_back("--password-file");
        args.push_back(file);
    }
    return args;
}
} // namespace

// The server gets 150 frames and the client 400, so the server ends first, while the client is
// still there to be told. Swapping the two would leave the client with no shutdown to see.
TEST(NetProbeRun, ClientJoinsAndSeesTheServerShutDown)
{
    test_support::TempName home("netprobe_XXXXXX");
    // mkdtemp replaces the XXXXXX in place, so home holds the real folder name only from here on;
    // the paths for both children are built from it afterwards.
    ASSERT_NE(mkdtemp(home), nullptr);
    int port = 0;
    std::string failed;
    // The port is unknown until the harness picks one, so it gets a function that makes the
    // command line for a given port. The text after it is the output line that counts as started,
    // and port then holds the number the client has to dial.
    const std::unique_ptr<LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Probe("server", at, std::string(home) + "/server", 150, ""); },
        "Running as server. Player ID is 0.", port, failed);
    ASSERT_NE(nullptr, started) << failed;
    LiveChild& server = *started;
    const ChildRun client = RunChild(Probe("client", port, std::string(home) + "/client", 400, ""));
    // The server's output is read only after Finish, so that its last line, "server end", can be
    // among those compared.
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

// Here the frame counts are the other way round, 250 for the server and 150 for the client: the
// client reaches its own end while the server still runs, so no disconnect line is expected. Both
// sides are started with views.
TEST(NetProbeRun, MovedObjectCallsAndInstantiationReachTheClient)
{
    test_support::TempName home("netprobe_XXXXXX");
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
    // Holds x from the position lines in the order printed, so front is the earliest sample and
    // back the latest.
    std::vector<float> xs;
    while (std::getline(lines, line))
    {
        float x = 0, y = 0, z = 0;
        // sscanf returns 3 only if the line starts with "position" and all three numbers parse, so
        // other output drops out. The exact comparison with 1 works because 1 has an exact float
        // form; it keeps only objects at that height.
        if (std::sscanf(line.c_str(), "position %f %f %f", &x, &y, &z) == 3 && y == 1.0F)
            xs.push_back(x);
    }
    // Two samples are the least that can show movement: with one, front and back are the same
    // element, and with none, reading them would be undefined.
    ASSERT_GE(xs.size(), 2u) << client.output;
    EXPECT_GT(xs.back(), xs.front());
    RunChild({"/bin/rm", "-rf", home});
}

TEST(NetProbeRun, WrongPasswordIsRefusedAndNeverPrinted)
{
    test_support::TempName home("netprobe_XXXXXX");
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
    // The client's exit status is not compared in this test; the refusal is judged by its output.
    ExpectInOrder(
        client.output,
        {"The remote system is using a password and has refused our connection because we did not set the "
         "correct password.",
         "notify OnFailedToConnect 23"});
    // The text is searched without a player number, so a join by any player would fail the test.
    EXPECT_EQ(server.output.find("notify OnPlayerConnected"), std::string::npos);
    for (const std::string* output : std::vector<const std::string*>{&server.output, &client.output})
    {
        // Looking for only the first part of the server's password also catches a print that was
        // cut short.
        EXPECT_EQ(output->find("Sesame"), std::string::npos);
        EXPECT_EQ(output->find("Guess-0042"), std::string::npos);
    }
    RunChild({"/bin/rm", "-rf", home});
}
#endif

#ifdef VELTO_NETPROBE_PATH
// Three parties take part: the master server on a thread of this process, and the two children
// that reach it over loopback. The server's 400 frames outlast the client's 200, so its row is
// still listed when the client asks.
TEST(NetProbeRun, ServerRegistersWithTheMasterServerAndClientListsIt)
{
    test_support::TempName home("netprobe_XXXXXX");
    ASSERT_NE(mkdtemp(home), nullptr);
    masterserver::MasterServer stub;
    std::atomic<bool> stop{false};
    // The master server answers only while it is pumped, and this thread blocks in RunChild and
    // Finish, so a second thread pumps it every 2 ms until stop is set.
    std::thread service(
        [&]
        {
            while (!stop)
            {
                stub.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    // The host line ends with the number of interface addresses, which depends on the machine, so
    // the test counts them itself.
    char addresses[kMaxInterfaceAddresses][kInterfaceAddressSize];
    const int addressCount = GetInterfaceAddresses(addresses);
    const std::string masterServer = "127.0.0.1:" + std::to_string(stub.address.port);
    int port = 0;
    std::string failed;
    // The awaited line is the master server event, not the usual "Running as server", so the
    // client starts only once the registration has been reported.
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
    // The thread is stopped after the server has finished, since the server's unregistering on
    // exit needs someone to answer it. The join comes before the tables are read below, because
    // until then the other thread may be changing them.
    stop = true;
    service.join();
    EXPECT_EQ(client.status, 0);
    ExpectInOrder(server.output,
                  {"Running as server. Player ID is 0.",
                   "Attempting to connect to master server at " + masterServer,
                   "Connected to master server at " + masterServer,
                   "Received identifier 1 from master server", "master OnMasterServerEvent 3", "server end"});
    // A count below zero is expected to be printed as 0.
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

// Every wrong command line says which argument is wrong and why (the option, the value, the range),
// then the usage, on stderr alone, with status 2; a number is taken only in digits.
TEST(NetProbeRun, AWrongCommandLineNamesTheArgument)
{
    const struct
    {
        // Shell text, not a split list: the single quotes inside it make ' 5' one argument with a
        // leading space and '' an empty argument.
        const char* line;
        const char* says;
    } cases[] = {
        {"", "missing the mode: server or client"},
        {"host --port 1", "bad mode 'host' (server or client)"},
        {"server --port 70000 --home h --frames 1", "bad value for --port: '70000' (a port from 1 to 65535)"},
        {"server --port ' 5' --home h --frames 1", "bad value for --port: ' 5' (a port from 1 to 65535)"},
        {"client --frames -1", "bad value for --frames: '-1' (a whole number from 1 to 1000000)"},
        {"client --log-level 3", "bad value for --log-level: '3' (0, 1 or 2)"},
        {"client --home ''", "bad value for --home: '' (a file or folder name)"},
        {"client --master-server nowhere", "bad value for --master-server: 'nowhere' (HOST:PORT)"},
        {"client --frames", "missing a whole number from 1 to 1000000 after --frames"},
        {"client --port 5 --frames 1", "missing --home"},
        {"client stray", "unexpected argument 'stray'"},
        {"client --wat 1", "unknown option '--wat'"},
    };
    for (const auto& c : cases)
    {
        // The path is quoted in case it holds spaces, and exec replaces the shell, so the status
        // is the program's own.
        const std::string line = std::string("exec '") + VELTO_NETPROBE_PATH + "' " + c.line;
        const test_support::ChildRun out = test_support::RunChild({"/bin/sh", "-c", line + " 2>/dev/null"});
        // The order of the redirections matters: stderr is first pointed at the captured stdout,
        // then stdout is thrown away. The other way round would discard both. Two runs are needed
        // because each captures one stream.
        const test_support::ChildRun err =
            test_support::RunChild({"/bin/sh", "-c", line + " 2>&1 >/dev/null"});
        EXPECT_EQ(out.status, 2) << c.line;
        EXPECT_EQ(out.output, "") << c.line;
        // Position 0 means the message opens the output, with nothing printed ahead of it; the
        // usage may follow anywhere.
        EXPECT_EQ(err.output.find(std::string("netprobe: ") + c.says), 0u) << err.output;
        EXPECT_NE(err.output.find("usage: netprobe"), std::string::npos) << err.output;
    }
}
