// A host refused by the master for want of room sends its registration again at a pace its update
// interval gives, and at the default one when its updates are off. Our own host on 127.0.0.1 beside
// the master in process, on a held clock.
#include "tests/network/MasterServerTestSupport.h"

namespace master_test
{
// A host whose script turned its updates off (updateRate 0), refused as the type's place is full:
// it retries at the default interval's pace (about 10, 30, 50 ... s), not at once and every 2 s for
// ever with a line each; once the place is free it is listed within two of those intervals.
TEST_F(MasterServerTest, AHostWithItsUpdatesOffRetriesAtTheDefaultPace)
{
    Logged().clear();
    net_test::HeldLinkClock clock(5);
    masterserver::MasterServer master("127.0.0.1", 0, OnePlaceLimits());
    RawHost other(master.address, "127.0.0.1");
    ASSERT_NO_FATAL_FAILURE(TakeTheOnePlace(master, other));
    Host host{master.address};
    ASSERT_NO_FATAL_FAILURE(StartOnHeldClock(host));
    host.master.SetUpdateRate(0);
    const uint16_t port = host.core.GetPeer().GetBoundPort();
    auto listed = [&] { return RowFromPort(master, "shooter", port); };
    host.master.RegisterHost("shooter", "Arena", "come in");
    PumpBeside(
        master, host, other, [] { return false; }, 120000);
    EXPECT_FALSE(listed());
    const int retries = LoggedCount("Registering with the master server again (retry ");
    EXPECT_GE(retries, 5);
    EXPECT_LE(retries, 7);
    ASSERT_NO_FATAL_FAILURE(FreeThePlaceAndSeeListed(master, host, other, listed));
}
} // namespace master_test

namespace master_test
{
// A host whose script stops its server without unregistering, its row refused for want of room (a
// retry due) or listed: nothing is sent for it any more, no line says it registers again, and no
// failed connect is logged or told to its script (each frame did both, 60 a second in a Player).
TEST_F(MasterServerTest, AHostWhoseServerStoppedIsNotDialledEachFrame)
{
    for (const bool refused : {true, false})
    {
        SCOPED_TRACE(refused ? "its row refused" : "its row listed");
        Logged().clear();
        net_test::HeldLinkClock clock(5);
        masterserver::MasterServer master("127.0.0.1", 0, OnePlaceLimits());
        RawHost other(master.address, "127.0.0.1");
        ASSERT_NO_FATAL_FAILURE(TakeTheOnePlace(master, other, refused));
        Host host{master.address};
        ASSERT_NO_FATAL_FAILURE(StartOnHeldClock(host));
        host.master.RegisterHost("shooter", "Arena", "come in");
        ASSERT_TRUE(PumpBeside(master, host, other,
                               [&] {
                                   return refused ? LoggedCount("refused a host row in") > 0
                                                  : master.tables["shooter"].size() == 1;
                               }));
        host.core.Disconnect(200, true);
        const std::vector<std::string> heard = host.events;
        other.peer.CloseConnection(master.address, true);
        PumpBeside(
            master, host, other, [] { return false; }, 60000);
        EXPECT_EQ(LoggedCount("Registering with the master server again (retry "), 0);
        EXPECT_EQ(LoggedCount("Internal error while attempting to connect to master server"), 0);
        EXPECT_EQ(host.events, heard);
        EXPECT_TRUE(master.tables["shooter"].empty());
    }
}
} // namespace master_test

namespace master_test
{
// A host refused for want of room whose master is gone before its retry: the retry's connect fails
// (message 15), which ends the attempt as any failed connect does, told to its script once; no retry
// follows it, however long the host runs.
TEST_F(MasterServerTest, ARetryWhoseConnectFailsEndsTheRetries)
{
    Logged().clear();
    net_test::HeldLinkClock clock(5);
    std::unique_ptr<masterserver::MasterServer> master(
        new masterserver::MasterServer("127.0.0.1", 0, OnePlaceLimits()));
    RawHost other(master->address, "127.0.0.1");
    ASSERT_NO_FATAL_FAILURE(TakeTheOnePlace(*master, other));
    Host host{master->address};
    ASSERT_NO_FATAL_FAILURE(StartOnHeldClock(host));
    host.master.RegisterHost("shooter", "Arena", "come in");
    ASSERT_TRUE(PumpBeside(*master, host, other, [] { return LoggedCount("refused a host row in") > 0; }));
    // The master goes before the retry (one update interval, 10 s, after the refusal).
    master.reset();
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 120000;
    while (net_test::HeldLinkClock::WaitMs() < end)
    {
        host.Frame();
        other.Drain();
        net_test::HeldLinkClock::Pass(2);
    }
    EXPECT_EQ(LoggedCount("Registering with the master server again (retry "), 1);
    EXPECT_EQ(LoggedCount("Failed to connect to master server at "), 1);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "OnFailedToConnectToMasterServer 15"), 1);
}
} // namespace master_test
