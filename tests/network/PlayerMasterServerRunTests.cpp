// The masterserver program and two built Players on 127.0.0.1, each Player told where the master
// server and the connection tester are by its host options alone: the server registers, the
// client lists the hosts, joins the one it found and leaves. And a host Player whose own list query
// a master of one slot turns away, and a client whose master's text holds control bytes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/MasterServerClient.h"
#include "tests/network/LiveChild.h"
#include "tests/network/LoopbackRelay.h"
#include "tests/network/MasterRefusal.h"
#include "tests/network/PeerTestTiming.h"
#include "Tools/masterserver/MasterServerService.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_SESSION_SCRIPTS_DLL) && defined(VELTO_MASTERSERVER_PATH)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class PlayerMasterServerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("master-run");
        BuildBundle(VELTO_NETWORK_TEST_CONTENT_DIR "/MasterServerScene", VELTO_ENGINE_DLL,
                    {VELTO_SESSION_SCRIPTS_DLL});
    }

    std::vector<std::string> Side(const std::string& role, const std::vector<std::string>& services) const
    {
        const std::string home = m_Folder + "/" + role.substr(0, role.find(' '));
        EXPECT_EQ(0, system(("mkdir -p '" + home + "/Documents'").c_str()));
        std::ofstream(home + "/Documents/session.txt") << role;
        std::vector<std::string> args = {m_Player, "--home", home, "--frames", net_test::kSessionFrames};
        args.insert(args.end(), services.begin(), services.end());
        return args;
    }

    // The server Player on a free game port, once it has registered at the master server; null, with
    // why in `failed`, when no port took.
    std::unique_ptr<net_test::LiveChild> StartRegistered(const std::vector<std::string>& services,
                                                         int& gamePort, std::string& failed) const
    {
        return net_test::StartOnFreePort([&](int at)
                                         { return Side("server " + std::to_string(at), services); },
                                         "master: event RegistrationSucceeded", gamePort, failed);
    }

    // The Player's options for the master tool's two servers, read from its first line, with their
    // ports; empty when the tool printed no such line.
    static std::vector<std::string> ServicesOf(net_test::LiveChild& master, unsigned& masterAt,
                                               unsigned& testerAt)
    {
        if (!master.WaitFor("\n") ||
            sscanf(master.output.c_str(),
                   "masterserver: master server on 127.0.0.1:%u, connection tester on 127.0.0.1:%u",
                   &masterAt, &testerAt) != 2)
            return {};
        return {"--master-server", "127.0.0.1:" + std::to_string(masterAt), "--connection-tester",
                "127.0.0.1:" + std::to_string(testerAt)};
    }
};

// Hosts from networks of their own (127.61.N.1) that each register one row at the master and keep
// their links: `registered` counts the rows the master confirmed, `lost` the links that ended after.
struct FillerHosts
{
    FillerHosts(int count, const SystemAddress& master)
        : to(master), asked(count, false), heard(count, false), gone(count, false)
    {
        for (int i = 0; i < count; ++i)
        {
            peers.emplace_back(new Peer);
            peers.back()->Startup(1, 0, "127.61." + std::to_string(i) + ".1", false);
            peers.back()->Connect("127.0.0.1", to.port, "");
        }
    }

    void Step(std::atomic<int>& registered, std::atomic<int>& lost)
    {
        for (size_t i = 0; i < peers.size(); ++i)
        {
            Peer& p = *peers[i];
            while (std::unique_ptr<PeerPacket> packet = p.Receive())
                if (!packet->local && !packet->data.empty() && packet->data[0] == kIDMasterServerIdentifier &&
                    !heard[i])
                {
                    heard[i] = true;
                    ++registered;
                }
            if (!asked[i] && p.IsConnected(to))
            {
                BitStream out;
                WriteUpdateRowRequest(out, "filler", {NumericCell("NAT", 0), TextCell("Game name", "filler")},
                                      false, 0);
                p.Send(out, kReliableOrdered, to, false);
                asked[i] = true;
            }
            if (heard[i] && !gone[i] && !p.IsConnected(to))
            {
                gone[i] = true;
                ++lost;
            }
        }
    }

    SystemAddress to;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<bool> asked, heard, gone;
};
// The master server and the tester in the test's process, serviced on a thread of their own as the
// master tool services them. Their links' clock (ENet's) may be held still for a while, and their own
// clock moved on.
struct MasterInProcess
{
    MasterInProcess()
    {
        s_Ahead = 0;
        SetPeerClock(&Clock);
        master.reset(new masterserver::MasterServer("127.0.0.1", 0));
        tester.reset(new masterserver::ConnectionTester("127.0.0.1", 0));
        master->keepSeen = tester->keepSeen = false;
        master->log = [this](const std::string& line)
        {
            std::lock_guard<std::mutex> hold(m_Lines);
            m_Log.push_back(line);
        };
        m_Pump = std::thread(
            [this]
            {
                while (!m_Stop)
                {
                    {
                        std::lock_guard<std::mutex> hold(m_Services);
                        master->Pump();
                        tester->Pump();
                    }
                    Peer::WaitForTrafficOnEither(master->peer, tester->peer, 2);
                }
            });
    }
    ~MasterInProcess()
    {
        m_Stop = true;
        m_Pump.join();
        ReleaseLinks();
        master.reset();
        tester.reset();
        SetPeerClock(nullptr);
    }
    std::vector<std::string> Options() const
    {
        return {"--master-server", master->address.ToString(), "--connection-tester",
                tester->address.ToString()};
    }
    void HoldLinks()
    {
        std::lock_guard<std::mutex> hold(m_Services);
        net_test::EnetClock::s_At = enet_time_get();
        net_test::EnetClock::s_Held = true;
    }
    // ENet's clock goes on from where it was held.
    void ReleaseLinks()
    {
        std::lock_guard<std::mutex> hold(m_Services);
        if (!net_test::EnetClock::s_Held)
            return;
        net_test::EnetClock::s_Held = false;
        net_test::EnetClock::s_Lag = 0;
        net_test::EnetClock::s_Lag = enet_time_get() - net_test::EnetClock::s_At;
    }
    // Held, ENet's clock moves on by ms.
    void MoveLinksOn(uint32_t ms)
    {
        std::lock_guard<std::mutex> hold(m_Services);
        net_test::EnetClock::s_At += ms;
    }
    void MoveOn(int64_t ms)
    {
        std::lock_guard<std::mutex> hold(m_Services);
        s_Ahead += ms;
    }
    int PeersInUse()
    {
        std::lock_guard<std::mutex> hold(m_Services);
        return master->peer.GetPeersInUse();
    }
    // The ids of the game type's rows from the port.
    std::vector<uint32_t> RowsFrom(const std::string& type, int port)
    {
        std::lock_guard<std::mutex> hold(m_Services);
        std::vector<uint32_t> ids;
        for (const auto& row : master->tables[type])
            if (row.owner.port == port)
                ids.push_back(row.id);
        return ids;
    }
    int Logged(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(m_Lines);
        return static_cast<int>(std::count(m_Log.begin(), m_Log.end(), line));
    }
    std::string Log()
    {
        std::lock_guard<std::mutex> hold(m_Lines);
        std::string all;
        for (const std::string& line : m_Log)
            all += line + "\n";
        return all;
    }

    std::unique_ptr<masterserver::MasterServer> master;
    std::unique_ptr<masterserver::ConnectionTester> tester;

private:
    static uint64_t Clock()
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + s_Ahead);
    }
    static inline std::atomic<int64_t> s_Ahead{0};
    std::mutex m_Services, m_Lines;
    std::vector<std::string> m_Log;
    std::atomic<bool> m_Stop{false};
    std::thread m_Pump;
};
} // namespace

// A host Player killed (SIGKILL) and started again on its port 2 s later: while the master still holds
// its old link open (the master's link clock is held from the kill until the host is back, as a crash
// has it: the new connect comes before the old link's loss), and once the master has given the old
// link up (its link clock moved on past ENet's wait for a silent link). It is registered again at
// once, the master's log says the old link's row went as its connection ended, the master's peer
// holds the new link alone, and 60 s on (the master's clock moved on) it is still listed; three
// client Players find it and join it.
TEST_F(PlayerMasterServerRun, AHostKilledAndStartedAgainOnItsPortIsListedAndFound)
{
    for (const bool lossFirst : {false, true})
    {
        SCOPED_TRACE(lossFirst ? "the old link's loss first" : "the new connect first");
        MasterInProcess services;
        ASSERT_TRUE(services.master->Started() && services.tester->Started());
        const std::vector<std::string> options = services.Options();
        std::string failed;
        int gamePort = 0;
        std::unique_ptr<net_test::LiveChild> first = net_test::StartOnFreePort(
            [&](int at) { return Side("server-stays " + std::to_string(at), options); },
            "master: event RegistrationSucceeded", gamePort, failed);
        ASSERT_NE(nullptr, first) << failed;
        const std::string port = std::to_string(gamePort);
        const std::string oldGone =
            "removed host 1 of 127.0.0.1:" + port + " from \"velto-test\": its connection ended";
        ASSERT_EQ(services.RowsFrom("velto-test", gamePort), std::vector<uint32_t>{1});
        services.HoldLinks();
        kill(first->pid, SIGKILL);
        first->Finish();
        if (lossFirst)
        {
            // Half a second of the links' clock at a time, the master serviced between.
            for (int step = 0; step < 120 && services.Logged(oldGone) == 0; ++step)
            {
                services.MoveLinksOn(500);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ASSERT_EQ(services.Logged(oldGone), 1) << services.Log();
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        net_test::LiveChild second(Side("server-stays " + port, options));
        const bool back = second.WaitFor("master: event RegistrationSucceeded");
        services.ReleaseLinks();
        ASSERT_TRUE(back) << second.output << services.Log();
        EXPECT_EQ(services.Logged(oldGone), 1) << services.Log();
        // The old link is not left to end later: the master's peer holds the new link alone (bounded
        // by ENet's longest wait for a silent link).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (services.PeersInUse() > 1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(services.PeersInUse(), 1);
        EXPECT_EQ(services.RowsFrom("velto-test", gamePort), std::vector<uint32_t>{2}) << services.Log();
        services.MoveOn(60000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(services.RowsFrom("velto-test", gamePort), std::vector<uint32_t>{2}) << services.Log();

        std::vector<std::unique_ptr<net_test::LiveChild>> clients;
        for (int i = 1; i <= 3; ++i)
            clients.emplace_back(new net_test::LiveChild(Side("client" + std::to_string(i), options)));
        for (auto& client : clients)
        {
            EXPECT_EQ(client->Finish(), 0) << client->output;
            net_test::ExpectInOrder(client->output, {"master: event HostListReceived",
                                                     "master: found \"Test Game\" \"come in\" port " + port,
                                                     "master: client start NoError"});
            EXPECT_EQ(LinesWith(client->output, "master: connected as player").size(), 1u) << client->output;
            EXPECT_TRUE(LinesWith(client->output, "Unkown game type").empty()) << client->output;
        }
        EXPECT_EQ(services.Logged("removed host 2 of 127.0.0.1:" + port +
                                  " from \"velto-test\": its connection ended"),
                  0)
            << services.Log();
        EXPECT_EQ(services.RowsFrom("velto-test", gamePort), std::vector<uint32_t>{2}) << services.Log();
        kill(second.pid, SIGTERM);
        second.Finish();
        EXPECT_EQ(LinesWith(second.output, "master: player ").size(), 6u) << second.output;
    }
}

TEST_F(PlayerMasterServerRun, HostAndClientMeetAtTheConfiguredMasterServer)
{
    // The tool picks both ports (no port freed for it that another process could take first) and
    // names them on its first line.
    net_test::LiveChild master({VELTO_MASTERSERVER_PATH, "--port", "0", "--tester-port", "0"});
    unsigned masterAt = 0, testerAt = 0;
    const std::vector<std::string> services = ServicesOf(master, masterAt, testerAt);
    ASSERT_FALSE(services.empty()) << master.output;
    const std::string masterPort = std::to_string(masterAt), testerPort = std::to_string(testerAt);
    std::string failed;

    int gamePort = 0;
    const std::unique_ptr<net_test::LiveChild> started = StartRegistered(services, gamePort, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    const ChildRun client = test_support::RunChild(Side("client", services));
    EXPECT_EQ(server.Finish(), 0);
    kill(master.pid, SIGTERM);
    EXPECT_EQ(master.Finish(), 0);
    EXPECT_EQ(client.status, 0) << client.output;

    const std::string port = std::to_string(gamePort);
    net_test::ExpectInOrder(
        server.output, {"master: master server port " + masterPort, "master: tester 127.0.0.1:" + testerPort,
                        "master: server start NoError", "master: event RegistrationSucceeded",
                        "master: player 1 connected", "master: player 1 disconnected"});
    net_test::ExpectInOrder(client.output,
                            {"master: master server port " + masterPort,
                             "master: tester 127.0.0.1:" + testerPort, "master: event HostListReceived",
                             "master: found \"Test Game\" \"come in\" port " + port,
                             "master: client start NoError", "master: connected as player 1"});
    EXPECT_TRUE(LinesWith(client.output, "master: failed").empty()) << client.output;
    // The program logs each request.
    EXPECT_EQ(
        LinesWith(master.output, "masterserver: registered host 1 in \"velto-test\" from 127.0.0.1:" + port)
            .size(),
        1u)
        << master.output;
    EXPECT_FALSE(
        LinesWith(master.output, "masterserver: host list of \"velto-test\" (1 hosts) sent to 127.0.0.1:")
            .empty())
        << master.output;
}

// A master server of one slot (a peer of the test's, which answers a registration with its row's
// identifier as the master does): the host's registration takes it, and the host's own list query,
// asked once the registration is taken, is turned away ("not accepting new connections"). The host
// stays registered on its link: when a player joins it directly, its row's update (each second
// here) reaches the master, and only then does the player leave.
TEST_F(PlayerMasterServerRun, AHostWhoseQueryIsTurnedAwayStillUpdatesItsRow)
{
    Peer master;
    ASSERT_TRUE(master.Startup(1, 0, "127.0.0.1"));
    master.SetMaximumIncomingConnections(1);
    std::atomic<int> rows{0};
    std::atomic<bool> stop{false};
    std::thread pump(
        [&]
        {
            while (!stop)
            {
                while (std::unique_ptr<PeerPacket> p = master.Receive())
                    if (!p->local && !p->data.empty() && p->data[0] == kIDDatabaseUpdateRow && rows++ == 0)
                    {
                        BitStream reply;
                        reply.WriteU8(kIDMasterServerIdentifier);
                        reply.WriteU32(1);
                        master.Send(reply, kReliableOrdered, p->sender, false);
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    std::string failed;
    const std::vector<std::string> services = {"--master-server",
                                               "127.0.0.1:" + std::to_string(master.GetBoundPort())};
    int gamePort = 0;
    std::unique_ptr<net_test::LiveChild> started = net_test::StartOnFreePort(
        [&](int at) { return Side("server-lists " + std::to_string(at), services); },
        "master: failed to reach the master server", gamePort, failed);
    if (!started)
    {
        stop = true;
        pump.join();
        FAIL() << failed;
    }
    net_test::LiveChild& server = *started;
    const int registered = rows.load();
    net_test::LiveChild client(Side("direct " + std::to_string(gamePort), services));
    // The player stays until the row's update has reached the master (bounded only against a hang).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (rows < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int updated = rows.load();
    std::ofstream(m_Folder + "/direct/Documents/leave") << "leave";
    const int clientStatus = client.Finish();
    EXPECT_EQ(server.Finish(), 0);
    stop = true;
    pump.join();
    EXPECT_EQ(clientStatus, 0) << client.output;
    EXPECT_EQ(registered, 1) << server.output;
    net_test::ExpectInOrder(server.output,
                            {"master: server start NoError", "master: event RegistrationSucceeded",
                             "master: asks the host list",
                             "master: failed to reach the master server TooManyConnectedPlayers",
                             "master: player 1 connected", "master: player 1 disconnected"});
    net_test::ExpectInOrder(client.output, {"master: client start NoError", "master: connected as player 1"});
    // The row's update for the player that joined.
    EXPECT_GE(updated, 2) << server.output;
}

// A master that takes one link an address holds the server Player's link from 127.0.0.1: the client
// Player's list link from the same address is refused with the reason, which its log prints as the
// master wrote it (a link closed, no failed connect), and it is told it could not reach the master
// server; its next ask dials again and is refused so too, and it ends; the server keeps its link and
// row.
TEST_F(PlayerMasterServerRun, AClientRefusedALinkPrintsWhy)
{
    net_test::LiveChild master(
        {VELTO_MASTERSERVER_PATH, "--port", "0", "--tester-port", "0", "--links-per-address", "1"});
    unsigned masterAt = 0, testerAt = 0;
    const std::vector<std::string> services = ServicesOf(master, masterAt, testerAt);
    ASSERT_FALSE(services.empty()) << master.output;
    std::string failed;
    int gamePort = 0;
    const std::unique_ptr<net_test::LiveChild> started = StartRegistered(services, gamePort, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    const ChildRun client = test_support::RunChild(Side("client", services));
    kill(server.pid, SIGTERM);
    server.Finish();
    kill(master.pid, SIGTERM);
    EXPECT_EQ(master.Finish(), 0);
    const std::string at = "The master server at 127.0.0.1:" + std::to_string(masterAt) +
                           " closed the link: refused a link from 127.0.0.1:";
    const std::vector<std::string> refused = LinesWith(client.output, at);
    ASSERT_EQ(refused.size(), 2u) << client.output;
    EXPECT_NE(refused[0].find(": its address holds 1 links, the most one address may hold"),
              std::string::npos)
        << refused[0];
    EXPECT_TRUE(LinesWith(client.output, "Failed to connect to master server").empty()) << client.output;
    EXPECT_EQ(LinesWith(client.output, "master: failed to reach the master server").size(), 2u)
        << client.output;
    EXPECT_EQ(client.status, 0) << client.output;
    EXPECT_TRUE(LinesWith(client.output, "master: event HostListReceived").empty()) << client.output;
    const std::vector<std::string> lines =
        LinesWith(master.output, "masterserver: refused a link from 127.0.0.1:");
    ASSERT_FALSE(lines.empty()) << master.output;
    EXPECT_NE(lines[0].find(": its address holds 1 links, the most one address may hold"), std::string::npos)
        << lines[0];
    EXPECT_TRUE(LinesWith(server.output, "master: failed").empty()) << server.output;
}
// A master that answers the client Player's list query with a message and then closes the link with
// a reason, both holding control bytes: the Player's log writes them as \xHH, so that what the
// master sent starts no line of its own.
TEST_F(PlayerMasterServerRun, AMastersTextStartsNoLineOfItsOwnInAClientsLog)
{
    Peer master;
    SystemAddress address;
    ASSERT_TRUE(net_test::StartStandInMaster(master, address));
    const std::string at = address.ToString();
    const std::string news = "news\r\nforged: a line\x1b[2J", reason = "full\nforged: \x7f\x08line";
    std::atomic<bool> stop{false};
    std::thread serving(
        [&]
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stop && std::chrono::steady_clock::now() < end)
            {
                while (std::unique_ptr<PeerPacket> p = master.Receive())
                    if (!p->local && !p->data.empty() && p->data[0] == kIDDatabaseQueryTable)
                        net_test::RefuseLink(master, p->sender, reason, news);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    net_test::LiveChild client(Side("client", {"--master-server", at}));
    const bool told = client.WaitFor("master: failed to reach the master server");
    kill(client.pid, SIGTERM);
    client.Finish();
    stop = true;
    serving.join();
    ASSERT_TRUE(told) << client.output;
    EXPECT_FALSE(
        LinesWith(client.output, "Message from master server: news\\x0D\\x0Aforged: a line\\x1B[2J").empty())
        << client.output;
    EXPECT_FALSE(LinesWith(client.output,
                           "The master server at " + at + " closed the link: full\\x0Aforged: \\x7F\\x08line")
                     .empty())
        << client.output;
    EXPECT_TRUE(LinesWith(client.output, "forged").empty()) << client.output;
    std::istringstream lines(client.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find_first_of("\r\x1b\x7f\x08"), std::string::npos) << line;
}

// A master of 16 links whose every place of the links holds a row (the server Player's, and 14 of
// the test's hosts, each from a network of its own): the client Player's list link, which holds no
// row, is served from the places kept for readers, and the client finds the server and joins it; no
// host is closed for it.
TEST_F(PlayerMasterServerRun, AClientListsAndJoinsWhileEveryRowPlaceIsHeld)
{
    net_test::LiveChild master(
        {VELTO_MASTERSERVER_PATH, "--port", "0", "--tester-port", "0", "--links", "16"});
    unsigned masterAt = 0, testerAt = 0;
    const std::vector<std::string> services = ServicesOf(master, masterAt, testerAt);
    ASSERT_FALSE(services.empty()) << master.output;
    std::string failed;
    int gamePort = 0;
    const std::unique_ptr<net_test::LiveChild> started = StartRegistered(services, gamePort, failed);
    ASSERT_NE(nullptr, started) << failed;
    net_test::LiveChild& server = *started;
    // The hosts, serviced on a thread of their own until the client is done.
    const int kHosts = 14;
    std::atomic<int> registered{0}, lost{0};
    std::atomic<bool> stop{false};
    std::thread hosts(
        [&]
        {
            SystemAddress to;
            SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(masterAt), to);
            FillerHosts fillers(kHosts, to);
            while (!stop)
            {
                fillers.Step(registered, lost);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (registered < kHosts && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int filled = registered.load();
    ChildRun client;
    if (filled == kHosts)
        client = test_support::RunChild(Side("client", services));
    EXPECT_EQ(server.Finish(), 0);
    stop = true;
    hosts.join();
    kill(master.pid, SIGTERM);
    EXPECT_EQ(master.Finish(), 0);
    ASSERT_EQ(filled, kHosts) << master.output;
    EXPECT_EQ(client.status, 0) << client.output;
    net_test::ExpectInOrder(client.output,
                            {"master: event HostListReceived",
                             "master: found \"Test Game\" \"come in\" port " + std::to_string(gamePort),
                             "master: connected as player 1"});
    EXPECT_TRUE(LinesWith(client.output, "master: failed").empty()) << client.output;
    EXPECT_EQ(lost.load(), 0) << master.output;
    EXPECT_TRUE(LinesWith(master.output, "to make room").empty()) << master.output;
    EXPECT_TRUE(LinesWith(master.output, "masterserver: refused a link").empty()) << master.output;
}

// A master of 64 links whose every place of the links holds a row (the server Player's, and 59 of
// the test's hosts, each from a network of its own), while a crowd of redials (four to each place
// where newcomers wait) keeps those places taken: addresses beside the hosts (so none may push a host
// out), closed a moment ago for asking nothing, each dialling again through a relay 100 ms away as
// soon as its link ends, and asking nothing again. The client Player's list link, from an address the
// master has refused nothing lately, waits in a place left for such addresses and is served from the
// places kept for readers: the client finds the server and joins it, and no host is closed for it.
// Also on a master of 16 links, whose one place for newcomers is left so (14 hosts, a crowd of 4).
TEST_F(PlayerMasterServerRun, AClientListsAndJoinsInAWaveOfRedials)
{
    for (const int links : {64, 16})
    {
        SCOPED_TRACE(std::to_string(links) + " links");
        net_test::LiveChild master(
            {VELTO_MASTERSERVER_PATH, "--port", "0", "--tester-port", "0", "--links", std::to_string(links)});
        unsigned masterAt = 0, testerAt = 0;
        const std::vector<std::string> services = ServicesOf(master, masterAt, testerAt);
        ASSERT_FALSE(services.empty()) << master.output;
        std::string failed;
        int gamePort = 0;
        const std::unique_ptr<net_test::LiveChild> started = StartRegistered(services, gamePort, failed);
        ASSERT_NE(nullptr, started) << failed;
        net_test::LiveChild& server = *started;
        const int kHosts = links - links / 16 - 1, kCrowd = 4 * (links / 16);
        std::atomic<int> registered{0}, lost{0}, redials{0};
        std::atomic<bool> stop{false};
        std::thread others(
            [&]
            {
                SystemAddress to;
                SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(masterAt), to);
                FillerHosts fillers(kHosts, to);
                // The crowd: once every host holds its row, each dials straight, then through its relay,
                // again as soon as each link ends.
                std::vector<std::unique_ptr<net_test::Relay>> relays(kCrowd);
                std::vector<std::unique_ptr<Peer>> crowd(kCrowd);
                std::vector<SystemAddress> crowdTo(kCrowd);
                std::vector<bool> up(kCrowd, false);
                auto dial = [&](int k, bool relayed)
                {
                    const std::string from = "127.61." + std::to_string(k) + ".2";
                    crowd[k].reset(new Peer);
                    crowd[k]->Startup(1, 0, relayed ? "127.0.0.1" : from, false);
                    crowdTo[k] = to;
                    if (relayed)
                    {
                        if (!relays[k])
                            relays[k].reset(new net_test::Relay(to.port, 100, nullptr, "127.0.0.1", from));
                        SystemAddress::FromText("127.0.0.1", relays[k]->Port(), crowdTo[k]);
                    }
                    crowd[k]->Connect("127.0.0.1", crowdTo[k].port, "");
                    up[k] = false;
                    ++redials;
                };
                bool crowdStarted = false;
                while (!stop)
                {
                    fillers.Step(registered, lost);
                    if (!crowdStarted && registered == kHosts)
                    {
                        crowdStarted = true;
                        for (int k = 0; k < kCrowd; ++k)
                            dial(k, false);
                    }
                    for (int k = 0; crowdStarted && k < kCrowd; ++k)
                    {
                        bool ended = false;
                        while (std::unique_ptr<PeerPacket> packet = crowd[k]->Receive())
                            ended |= packet->local && (packet->data[0] == kIDDisconnectionNotification ||
                                                       packet->data[0] == kIDConnectionLost ||
                                                       packet->data[0] == kIDConnectionAttemptFailed ||
                                                       packet->data[0] == kIDNoFreeIncomingConnections);
                        up[k] = up[k] || crowd[k]->IsConnected(crowdTo[k]);
                        // A refused link is told why and may be forgotten without a goodbye.
                        if (!ended && up[k] && !crowd[k]->IsConnected(crowdTo[k]))
                            ended = true;
                        if (ended)
                            dial(k, true);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((registered < kHosts || redials < 3 * kCrowd) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int filled = registered.load(), dialled = redials.load();
        ChildRun client;
        if (filled == kHosts)
            client = test_support::RunChild(Side("client", services));
        EXPECT_EQ(server.Finish(), 0);
        stop = true;
        others.join();
        kill(master.pid, SIGTERM);
        EXPECT_EQ(master.Finish(), 0);
        ASSERT_EQ(filled, kHosts) << master.output;
        ASSERT_GE(dialled, 3 * kCrowd) << master.output;
        EXPECT_EQ(client.status, 0) << client.output;
        net_test::ExpectInOrder(client.output,
                                {"master: event HostListReceived",
                                 "master: found \"Test Game\" \"come in\" port " + std::to_string(gamePort),
                                 "master: connected as player 1"});
        EXPECT_TRUE(LinesWith(client.output, "master: failed").empty()) << client.output;
        EXPECT_EQ(lost.load(), 0) << master.output;
        EXPECT_TRUE(LinesWith(master.output, "to make room").empty()) << master.output;
        // The crowd's links were closed for asking nothing, and it dialled again.
        EXPECT_FALSE(LinesWith(master.output, "masterserver: closed the link with 127.61.").empty())
            << master.output;
    }
}

#endif
