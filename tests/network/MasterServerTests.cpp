// Host registration and host-list queries of the game's client against a loopback master server,
// the replies a hostile or broken master server may send, and the master server tool's command line.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include "tests/network/LiveChild.h"
#include "tests/network/MasterServerTestSupport.h"

// In the helpers' namespace: a unity build puts other files beside these, so no using-directive.
namespace master_test
{

TEST_F(MasterServerTest, ServerRegistersAndClientListsIt)
{
    masterserver::MasterServer stub;
    Host server{stub.address};
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    server.core.SetIncomingPassword("s3cret-pass");
    server.master.RegisterHost("shooter", "Arena", "come in");
    ASSERT_TRUE(PumpUntil(stub, {&server}, [&] { return server.Has("OnMasterServerEvent 3"); }));
    EXPECT_EQ(LoggedCount("Received identifier 1 from master server"), 1);
    EXPECT_EQ(server.master.GetIdentifier(), 1);

    // A second registration within 2 seconds reaches the master server as nothing.
    server.master.RegisterHost("shooter", "Arena", "come in");
    PumpUntil(
        stub, {&server}, [] { return false; }, 300);
    EXPECT_EQ(stub.Count(kIDDatabaseUpdateRow), 1);
    ASSERT_EQ(stub.tables["shooter"].size(), 1u);
    EXPECT_EQ(LoggedCount("password protected"), 1);
    EXPECT_EQ(LoggedCount("s3cret-pass"), 0);

    Host client{stub.address};
    client.master.QueryHostList("shooter");
    ASSERT_TRUE(PumpUntil(stub, {&server, &client}, [&] { return client.Has("OnMasterServerEvent 4"); }));
    ASSERT_EQ(client.master.PollHostList().size(), 1u);
    const HostData& host = client.master.PollHostList()[0];
    EXPECT_EQ(host.gameType, "shooter");
    EXPECT_EQ(host.gameName, "Arena");
    EXPECT_EQ(host.connectedPlayers, 1);
    EXPECT_EQ(host.playerLimit, 5);
    EXPECT_TRUE(host.passwordProtected);
    EXPECT_EQ(host.port, server.core.GetPeer().GetBoundPort());
    EXPECT_EQ(host.comment, "come in");
    EXPECT_FALSE(host.guid.empty());

    // Unregistering removes the row.
    server.master.UnregisterHost();
    EXPECT_TRUE(PumpUntil(stub, {&server}, [&] { return stub.tables["shooter"].empty(); }));
    EXPECT_EQ(server.master.GetIdentifier(), -1);

    client.master.QueryHostList("racing");
    ASSERT_TRUE(PumpUntil(stub, {&client}, [&] { return LoggedCount("Unkown game type") == 1; }));
}

TEST_F(MasterServerTest, HostListRepliesAreReadDefensively)
{
    Host host{SystemAddress()};
    host.master.QueryHostList("shooter"); // stores the type; the connection fails without an address
    std::vector<uint8_t> twoAddresses = IPField("10.0.0.2");
    std::vector<uint8_t> second = IPField("192.168.1.20");
    twoAddresses.insert(twoAddresses.end(), second.begin(), second.end());
    std::vector<uint8_t> unterminated = IPField("1234567890123456");
    std::vector<uint8_t> padded = IPField("10.0.0.3");
    padded.resize(32, 0);

    host.master.HandleMessage(
        HostListPacket({Row("first", twoAddresses), Row("no extra", IPField("10.0.0.9"), false),
                        Row("short ip", std::vector<uint8_t>(24, '1')), Row("unterminated", unterminated),
                        Row("padded", padded)}),
        true);
    EXPECT_EQ(LoggedCount("Received malformed data in the host list from the master server\n"), 1);
    EXPECT_EQ(LoggedCount("Malformed data inside IP information packet. Size was 24.000000"), 1);
    EXPECT_TRUE(host.Has("OnMasterServerEvent 4"));
    const std::vector<HostData>& list = host.master.PollHostList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].gameName, "first");
    EXPECT_EQ(list[0].ip, (std::vector<std::string>{"10.0.0.2", "192.168.1.20"}));
    EXPECT_EQ(list[0].useNat, 1);
    EXPECT_EQ(list[0].port, 25000);
    EXPECT_EQ(list[0].guid, "extra");
    EXPECT_EQ(list[1].gameName, "short ip");
    EXPECT_TRUE(list[1].ip.empty());
    EXPECT_EQ(list[2].ip, std::vector<std::string>{"1234567890123456"});
    EXPECT_EQ(list[3].ip, std::vector<std::string>{"10.0.0.3"});

    // A truncated reply keeps what was read before it and still reports the list.
    PeerPacket cut = HostListPacket({Row("whole", IPField("10.0.0.1")), Row("cut", IPField("10.0.0.1"))});
    cut.data.resize(cut.data.size() - 6);
    host.master.HandleMessage(cut, true);
    ASSERT_EQ(host.master.PollHostList().size(), 1u);
    EXPECT_EQ(LoggedCount("Received malformed data in the host list from the master server\n"), 2);
}

// Port 0 is one the system picks for each server, named on the line the tool prints once it
// listens, so a caller that needs free ports never frees one for the tool to bind (which another
// process could take first). Both servers answer on the ports named.
TEST_F(MasterServerTest, TheToolOnPortZeroNamesThePortsItListensOn)
{
    const std::string listening = "masterserver: master server on 127.0.0.1:";
    unsigned masterPort = 0, testerPort = 0;
    bool masterLinked = false, testerLinked = false;
    const test_support::ChildRun run = test_support::RunChildUntil(
        {VELTO_MASTERSERVER_PATH, "--port", "0", "--tester-port", "0"},
        [&](const std::string& line)
        {
            if (line.compare(0, listening.size(), listening) != 0 ||
                sscanf(line.c_str() + listening.size(), "%u, connection tester on 127.0.0.1:%u", &masterPort,
                       &testerPort) != 2)
                return false;
            SystemAddress master, tester;
            SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(masterPort), master);
            SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(testerPort), tester);
            RawHost toMaster(master), toTester(tester);
            // A bound for a server that never answers, many times what a loaded machine takes.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while ((!toMaster.Connected() || !toTester.Connected()) && std::chrono::steady_clock::now() < end)
            {
                toMaster.Drain();
                toTester.Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            masterLinked = toMaster.Connected();
            testerLinked = toTester.Connected();
            return true;
        });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(masterPort, 0u) << run.output;
    EXPECT_NE(testerPort, 0u) << run.output;
    EXPECT_NE(masterPort, testerPort) << run.output;
    EXPECT_TRUE(masterLinked) << run.output;
    EXPECT_TRUE(testerLinked) << run.output;
}

// The tool with no client sleeps until traffic wakes it: quiet for a second, it wakes a few times a
// second (it woke some 1 300 times a second, at every 2 ms wait), and a dial then still links. Only
// its own waits and traffic wake it, so a busy machine can only make the count smaller.
TEST_F(MasterServerTest, TheIdleToolSleepsUntilTrafficWakesIt)
{
    net_test::LiveChild tool({VELTO_MASTERSERVER_PATH, "--port", "0", "--tester-port", "0"});
    const std::string listening = "masterserver: master server on 127.0.0.1:";
    ASSERT_TRUE(tool.WaitFor(listening)) << tool.output;
    ASSERT_TRUE(tool.WaitFor("\n")) << tool.output;
    unsigned masterPort = 0;
    ASSERT_EQ(
        1, sscanf(tool.output.c_str() + tool.output.find(listening) + listening.size(), "%u", &masterPort));
    auto wakes = [&tool]
    {
        std::ifstream status("/proc/" + std::to_string(tool.pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0)
                return std::stol(line.substr(24));
        return -1L;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long before = wakes();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long after = wakes();
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 40) << "woke " << (after - before) << " times in 2 s";
    SystemAddress master;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", static_cast<uint16_t>(masterPort), master));
    RawHost host(master);
    // A bound for a server that never answers, many times what a loaded machine takes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!host.Connected() && std::chrono::steady_clock::now() < end)
    {
        host.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(host.Connected());
    kill(tool.pid, SIGTERM);
    EXPECT_EQ(0, tool.Finish()) << tool.output;
}

TEST_F(MasterServerTest, RegistrationIsRefusedWithoutTypeNameOrRunningServer)
{
    struct Case
    {
        const char* type;
        const char* name;
        const char* error;
        int event;
    };
    const Case cases[] = {
        {"", "g", "Empty game type given during host registration, aborting", 0},
        {"t", "", "Empty game name given during host registration, aborting", 1},
        {"t", "g", "It's not possible to register a host until it is running.", 2},
    };
    for (const Case& c : cases)
    {
        Logged().clear();
        Host host{SystemAddress()};
        host.master.RegisterHost(c.type, c.name, "");
        EXPECT_EQ(LoggedCount(c.error), 1) << c.error;
        EXPECT_EQ(host.events, std::vector<std::string>{"OnMasterServerEvent " + std::to_string(c.event)});
        EXPECT_FALSE(host.master.IsRegistered());
    }
}

TEST_F(MasterServerTest, TextIdentifierAndUnknownReplies)
{
    Host host{SystemAddress()};
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* logged; // null: nothing from the master server is logged
    };
    const Case cases[] = {
        {{202, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'}, "Message from master server: hello"},
        {{202, 0, 0, 0, 9, 'h', 'e', 'l', 'l', 'o'}, nullptr},
        {{202, 0, 0, 0, 0}, nullptr},
        {{200, 0, 0, 1, 2}, "Received identifier 258 from master server"},
        {{200, 0, 1}, nullptr},
        {{80}, "Incorrect master server password"},
        {{120, 1}, "Unknown message from master server (0.0.0.0:0) 120"},
    };
    for (const Case& c : cases)
    {
        Logged().clear();
        host.master.HandleMessage(Bytes(c.bytes), true);
        if (c.logged)
            EXPECT_EQ(LoggedCount(c.logged), 1) << c.logged;
        else
            EXPECT_EQ(LoggedCount("master server"), 0) << int(c.bytes[0]);
    }
    EXPECT_EQ(host.master.GetIdentifier(), 258);
    EXPECT_EQ(host.events, std::vector<std::string>{"OnMasterServerEvent 3"});
}

TEST_F(MasterServerTest, RedirectMovesTheQueriesAndTheFacilitator)
{
    masterserver::MasterServer moved;
    Host host{SystemAddress()};
    host.master.QueryHostList("shooter");
    BitStream redirect;
    redirect.WriteU8(kIDMasterServerRedirect);
    redirect.WriteU32(~0x7F000001u);
    redirect.WriteU16(moved.address.port);
    redirect.WriteU32(~0x7F000002u);
    redirect.WriteU16(50010);
    host.master.HandleMessage(
        Bytes(std::vector<uint8_t>(redirect.GetData(), redirect.GetData() + redirect.GetNumberOfBytesUsed())),
        true);
    EXPECT_EQ(host.master.GetAddress(), moved.address);
    EXPECT_EQ(host.core.GetFacilitatorAddress().ToString(), "127.0.0.2:50010");
    EXPECT_EQ(LoggedCount("Redirecting master server host list queries to " + moved.address.ToString()), 1);
    // The query goes again, now to the new master server.
    ASSERT_TRUE(PumpUntil(moved, {&host}, [&] { return moved.Count(kIDDatabaseQueryTable) == 1; }));
}

// The address is dotted IPv4 numbers; anything else is a wrong command line that says so.
TEST_F(MasterServerTest, TheToolSaysWhatAnAddressIs)
{
    for (const char* address : {"localhost", "::1", "127.0.0"})
    {
        const test_support::ChildRun run =
            test_support::RunChild({VELTO_MASTERSERVER_PATH, "--address", address, "--port", "1"});
        EXPECT_EQ(run.status, 2) << address << run.output;
        EXPECT_NE(run.output.find("masterserver: bad value for --address: '" + std::string(address) +
                                  "' (an IPv4 address in dotted numbers, such as 127.0.0.1 or 0.0.0.0)"),
                  std::string::npos)
            << run.output;
    }
}

// Every wrong command line of the master server tool says which argument is wrong and why (the
// option, the value, the range), then the usage, on stderr alone, with status 2; a number is taken
// only in digits, the whole argument.
TEST_F(MasterServerTest, TheToolNamesTheWrongArgument)
{
    const struct
    {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--port", "70000"}, "bad value for --port: '70000' (a port from 0 to 65535"},
        {{"--tester-port", "-1"}, "bad value for --tester-port: '-1' (a port from 0 to 65535"},
        {{"--links", "-5"}, "bad value for --links: '-5' (a whole number from 1 to 4000)"},
        {{"--links", "4001"}, "bad value for --links: '4001' (a whole number from 1 to 4000)"},
        {{"--links", " 5"}, "bad value for --links: ' 5' (a whole number from 1 to 4000)"},
        {{"--list-mib", "abc"}, "bad value for --list-mib: 'abc' (a whole number from 1 to 4096)"},
        {{"--list-mib", "1000000"}, "bad value for --list-mib: '1000000' (a whole number from 1 to 4096)"},
        {{"--row-mib", "+3"}, "bad value for --row-mib: '+3' (a whole number from 1 to 4096)"},
        {{"--row-mib-per-game-type", "0"},
         "bad value for --row-mib-per-game-type: '0' (a whole number from 1 to 4096)"},
        {{"--idle-seconds", "1e3"}, "bad value for --idle-seconds: '1e3' (a whole number from 1 to 1000000)"},
        {{"--game-types", "5 "}, "bad value for --game-types: '5 ' (a whole number from 1 to 1000000)"},
        {{"--rows-per-link", "1000001"},
         "bad value for --rows-per-link: '1000001' (a whole number from 1 to 1000000)"},
        {{"--links"}, "missing a whole number from 1 to 4000 after --links"},
        {{"--port"}, "missing a port from 0 to 65535, 0 for one the system picks after --port"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--port", "0", "stray"}, "unexpected argument 'stray'"},
        {{"--wat", "1"}, "unknown option '--wat'"},
    };
    for (const auto& c : cases)
    {
        const Split run = RunSplit(VELTO_MASTERSERVER_PATH, c.args);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_EQ(run.out, "") << c.says;
        EXPECT_EQ(run.err.find(std::string("masterserver: ") + c.says), 0u) << run.err;
        EXPECT_NE(run.err.find("usage: masterserver"), std::string::npos) << run.err;
    }
}

// A master that turns the client's connection away (no free slot here; a full table of links under
// way says the same) ends the attempt as a failed one does, with the reason, on the query peer and on
// the game's: the client no longer waits for ever as if still connecting.
TEST_F(MasterServerTest, AMasterThatTurnsTheClientAwayEndsTheAttemptWithTheReason)
{
    struct Full
    {
        Peer peer;
        void Pump()
        {
            while (peer.Receive())
            {
            }
        }
    } full;
    ASSERT_TRUE(full.peer.Startup(2, 0, "127.0.0.1"));
    full.peer.SetMaximumIncomingConnections(0);
    SystemAddress address;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", full.peer.GetBoundPort(), address));
    Host client{address};
    client.master.QueryHostList("shooter");
    EXPECT_TRUE(PumpUntil(full, {&client}, [&] { return client.Has("OnFailedToConnectToMasterServer 18"); }));
    Host server{address};
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    server.master.RegisterHost("shooter", "Arena", "come in");
    EXPECT_TRUE(PumpUntil(full, {&server}, [&] { return server.Has("OnFailedToConnectToMasterServer 18"); }));
    EXPECT_EQ(LoggedCount(": it is not accepting new connections"), 2);
}

// The list's link and the host's are two, and what ends one leaves the other as it is: a list query
// the master turns away (its one slot held by the host's link) leaves the host registered, so a
// change of its row still reaches the master; the host's link closed by the master while the
// query's link connects leaves the query to be sent once that link is up.
struct OneMaster
{
    Peer peer;
    int rows = 0, queries = 0;
    SystemAddress host; // the link the rows came on
    explicit OneMaster(int slots)
    {
        peer.Startup(slots, 0, "127.0.0.1");
        peer.SetMaximumIncomingConnections(slots);
    }
    void Pump()
    {
        while (std::unique_ptr<PeerPacket> p = peer.Receive())
            if (!p->local && !p->data.empty())
            {
                if (p->data[0] == kIDDatabaseUpdateRow)
                {
                    ++rows;
                    host = p->sender;
                }
                queries += p->data[0] == kIDDatabaseQueryTable;
            }
    }
    SystemAddress Address() const
    {
        SystemAddress address;
        SystemAddress::FromText("127.0.0.1", peer.GetBoundPort(), address);
        return address;
    }
};

TEST_F(MasterServerTest, AQueryTurnedAwayLeavesTheHostRegisteredOnItsOwnLink)
{
    OneMaster master(1);
    ASSERT_TRUE(master.peer.IsActive());
    Host server{master.Address()};
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    server.master.SetUpdateRate(1);
    server.master.RegisterHost("shooter", "Arena", "come in");
    ASSERT_TRUE(PumpUntil(master, {&server}, [&] { return master.rows == 1; }));
    server.master.QueryHostList("shooter");
    ASSERT_TRUE(
        PumpUntil(master, {&server}, [&] { return server.Has("OnFailedToConnectToMasterServer 18"); }));
    // The row changes (a password now): the host's update goes on its link within its update rate.
    server.core.SetIncomingPassword("s3cret-pass");
    EXPECT_TRUE(PumpUntil(master, {&server}, [&] { return master.rows == 2; })) << master.rows;
}

TEST_F(MasterServerTest, TheHostsLinkClosedWhileTheQueryConnectsLeavesTheQueryToBeSent)
{
    OneMaster master(2);
    ASSERT_TRUE(master.peer.IsActive());
    Host server{master.Address()};
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    server.master.RegisterHost("shooter", "Arena", "come in");
    ASSERT_TRUE(PumpUntil(master, {&server}, [&] { return master.rows == 1; }));
    // The query's link takes a handshake of round trips; the goodbye on the host's link, one way.
    server.master.QueryHostList("shooter");
    master.peer.CloseConnection(master.host, true);
    ASSERT_TRUE(
        PumpUntil(master, {&server}, [&] { return server.Has("OnDisconnectedFromMasterServer 19"); }));
    EXPECT_TRUE(PumpUntil(master, {&server}, [&] { return master.queries == 1; })) << master.queries;
}

// The master still holds the host's link it lost (it has not yet noticed the host is gone): the host's
// new connect from its port is the link its address and port names now: the old one ends and the
// host registers at once on the new one.
TEST_F(MasterServerTest, AHostWhoseOwnSideGaveItsLinkUpRegistersAgainAtOnce)
{
    OneMaster master(2);
    ASSERT_TRUE(master.peer.IsActive());
    Host server{master.Address()};
    ASSERT_EQ(server.core.InitializeServer(4, 0, false), 0);
    server.master.RegisterHost("shooter", "Arena", "come in");
    ASSERT_TRUE(PumpUntil(master, {&server}, [&] { return master.rows == 1; }));
    server.core.GetPeer().CloseConnection(master.Address(), false);
    // A registration comes no sooner than 2 s after the last.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    server.master.RegisterHost("shooter", "Arena", "come in");
    EXPECT_TRUE(PumpUntil(master, {&server}, [&] { return master.rows == 2; })) << master.rows;
    EXPECT_FALSE(server.Has("OnFailedToConnectToMasterServer 16"));
    EXPECT_EQ(master.peer.GetConnectionCount(), 1);
}

// A host refused for want of room (its address holds the one row, or the one link, an address may
// hold) sends its registration again on its own: an update interval after the refusal and two after
// each later one, a line for each; once the other link of its address has gone, it is registered
// within two update intervals. Its script hears what it heard before: each refusal of its link, and
// the registration. On a held clock.
TEST_F(MasterServerTest, AHostRefusedForWantOfRoomRegistersOnItsOwnOnceThereIsRoom)
{
    for (const bool linkRefused : {false, true})
    {
        SCOPED_TRACE(linkRefused ? "its link refused" : "its row refused");
        Logged().clear();
        net_test::HeldLinkClock clock(5);
        masterserver::MasterServer master("127.0.0.1", 0, OnePlaceLimits(linkRefused));
        RawHost other(master.address, "127.0.0.1");
        ASSERT_NO_FATAL_FAILURE(TakeTheOnePlace(master, other, !linkRefused));
        Host host{master.address};
        ASSERT_NO_FATAL_FAILURE(StartOnHeldClock(host));
        const uint16_t port = host.core.GetPeer().GetBoundPort();
        auto listed = [&] { return RowFromPort(master, "shooter", port); };
        host.master.RegisterHost("shooter", "Arena", "come in");
        // Refused at once, then sent again at about 10 s and 30 s.
        PumpBeside(
            master, host, other, [] { return false; }, 45000);
        EXPECT_FALSE(listed());
        EXPECT_EQ(LoggedCount("Registering with the master server again (retry "), 2);
        EXPECT_EQ(LoggedCount("(retry 1)"), 1);
        EXPECT_EQ(LoggedCount("(retry 2)"), 1);
        ASSERT_NO_FATAL_FAILURE(FreeThePlaceAndSeeListed(master, host, other, listed));
        // What the script heard: a failure for each refused link, then the registration.
        std::vector<std::string> expected(linkRefused ? 3 : 0, "OnFailedToConnectToMasterServer 18");
        expected.push_back("OnMasterServerEvent 3");
        EXPECT_EQ(host.events, expected);
    }
}
} // namespace master_test
