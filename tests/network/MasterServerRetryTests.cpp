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
    masterserver::MasterServer::Limits limits;
    limits.rowsPerAddress = 1;
    limits.idleLinkMs = 3600000;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost other(master.address, "127.0.0.1");
    ASSERT_TRUE(PumpRaw(master, {&other}, [&] { return other.Connected(); }));
    other.Register("shooter", IPField("127.0.0.1"));
    ASSERT_TRUE(PumpRaw(master, {&other}, [&] { return master.tables["shooter"].size() == 1; }));
    Host host{master.address};
    host.master.SetClock([] { return static_cast<double>(PeerTimeMs()) / 1000.0; });
    host.master.SetUpdateRate(0);
    ASSERT_EQ(host.core.InitializeServer(4, 0, false), 0);
    const uint16_t port = host.core.GetPeer().GetBoundPort();
    auto listed = [&] { return RowFromPort(master, "shooter", port); };
    host.master.RegisterHost("shooter", "Arena", "come in");
    PumpUntil(
        master, {&host},
        [&]
        {
            other.Drain();
            return false;
        },
        120000);
    EXPECT_FALSE(listed());
    const int retries = LoggedCount("Registering with the master server again (retry ");
    EXPECT_GE(retries, 5);
    EXPECT_LE(retries, 7);
    other.peer.CloseConnection(master.address, true);
    const uint64_t freed = net_test::HeldLinkClock::WaitMs();
    ASSERT_TRUE(PumpUntil(
        master, {&host},
        [&]
        {
            other.Drain();
            return listed();
        },
        30000));
    EXPECT_LE(net_test::HeldLinkClock::WaitMs() - freed, 2 * 10000u + 1000u);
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
        masterserver::MasterServer::Limits limits;
        limits.rowsPerAddress = 1;
        limits.idleLinkMs = 3600000;
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        RawHost other(master.address, "127.0.0.1");
        ASSERT_TRUE(PumpRaw(master, {&other}, [&] { return other.Connected(); }));
        if (refused)
        {
            other.Register("shooter", IPField("127.0.0.1"));
            ASSERT_TRUE(PumpRaw(master, {&other}, [&] { return master.tables["shooter"].size() == 1; }));
        }
        Host host{master.address};
        host.master.SetClock([] { return static_cast<double>(PeerTimeMs()) / 1000.0; });
        ASSERT_EQ(host.core.InitializeServer(4, 0, false), 0);
        host.master.RegisterHost("shooter", "Arena", "come in");
        ASSERT_TRUE(PumpUntil(master, {&host},
                              [&]
                              {
                                  other.Drain();
                                  return refused ? LoggedCount("refused a host row in") > 0
                                                 : master.tables["shooter"].size() == 1;
                              }));
        host.core.Disconnect(200, true);
        const std::vector<std::string> heard = host.events;
        other.peer.CloseConnection(master.address, true);
        PumpUntil(
            master, {&host},
            [&]
            {
                other.Drain();
                return false;
            },
            60000);
        EXPECT_EQ(LoggedCount("Registering with the master server again (retry "), 0);
        EXPECT_EQ(LoggedCount("Internal error while attempting to connect to master server"), 0);
        EXPECT_EQ(host.events, heard);
        EXPECT_TRUE(master.tables["shooter"].empty());
    }
}
} // namespace master_test
