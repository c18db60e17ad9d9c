// A host back on the port of a link the master still holds open (its process killed and started
// again there): the master knows each link by itself, whatever the old one held, and in either order
// of the old link's loss and the new connect. Our own hosts on 127.0.0.1, on a held clock.
#include "tests/network/MasterServerTestSupport.h"

namespace master_test
{
namespace
{
// What the old link held as its side ended without a word: its row, and besides a host list it
// was sent and never read, or asks past its address's requests a second waiting their turn.
enum OldLinkHeld
{
    kRowOnly,
    kListUnread,
    kAsksWaiting
};

// The lines that say the host of the id at the port was removed as its connection ended.
int Removed(const std::vector<std::string>& lines, uint32_t id, uint16_t port)
{
    const std::string line = "removed host " + std::to_string(id) + " of 127.0.0.1:" + std::to_string(port) +
                             " from \"t\": its connection ended";
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

uint32_t IdentifierOf(const RawHost& host)
{
    for (const PeerPacket& p : host.heard)
        if (p.data.size() == 5 && p.data[0] == kIDMasterServerIdentifier)
            return uint32_t(p.data[1]) << 24 | uint32_t(p.data[2]) << 16 | uint32_t(p.data[3]) << 8 |
                   p.data[4];
    return 0;
}

// The size of the last host list the link was sent, 0 without one.
size_t LastList(const RawHost& host)
{
    for (auto p = host.heard.rbegin(); p != host.heard.rend(); ++p)
        if (!p->data.empty() && p->data[0] == kIDDatabaseQueryReply)
            return p->data.size();
    return 0;
}
} // namespace

// The new link registers and is listed within a moment; the old link's row goes with a line that
// says its connection ended, the new one's never; the new link's asks are answered, its list whole;
// and 60 s on it is still listed and answered, nothing more removed.
TEST_F(MasterServerTest, AHostBackOnItsPortIsListedAgainAndStays)
{
    for (const OldLinkHeld held : {kRowOnly, kListUnread, kAsksWaiting})
        for (const bool lossFirst : {false, true})
        {
            SCOPED_TRACE(std::string(held == kRowOnly      ? "a row"
                                     : held == kListUnread ? "a list unread"
                                                           : "asks waiting") +
                         (lossFirst ? ", the old link's loss first" : ", the new connect first"));
            net_test::HeldLinkClock clock(1);
            masterserver::MasterServer master("127.0.0.1", 0, ListLimits());
            std::vector<std::string> lines;
            master.log = [&](const std::string& line) { lines.push_back(line); };
            // Another host's 40 large rows: their list goes in many pieces.
            RawHost lister(master.address, "127.0.0.2");
            std::unique_ptr<RawHost> probe;
            size_t listBytes = 0;
            FortyLargeRows(master, lister, &probe, &listBytes);
            std::vector<RawHost*> others = {&lister, probe.get()};

            std::unique_ptr<RawHost> old(new RawHost(master.address, "127.0.0.1", 16 << 20));
            ASSERT_TRUE(PumpRaw(master, {old.get()}, [&] { return old->Connected(); }));
            const uint16_t port = old->peer.GetBoundPort();
            SystemAddress at;
            ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", port, at));
            old->Register("t", IPField("127.0.0.1"));
            ASSERT_TRUE(PumpRaw(master, {old.get()}, [&] { return IdentifierOf(*old) != 0; }));
            const uint32_t oldID = IdentifierOf(*old);
            // From here the old host reads nothing.
            if (held == kListUnread)
            {
                old->Query("shooter");
                old->peer.Flush();
                ASSERT_TRUE(PumpRaw(master, others, [&] { return master.peer.GetPendingSends(at) > 2; }));
            }
            if (held == kAsksWaiting)
            {
                master.limits.requestsPerSecond = 2;
                for (int i = 0; i < 8; ++i)
                    old->Query("t");
                old->peer.Flush();
                Settle(master, others);
            }
            old->peer.CloseConnection(master.address, false);
            old.reset();
            if (lossFirst)
            {
                ASSERT_TRUE(PumpRaw(master, others, [&] { return Removed(lines, oldID, port) == 1; }));
            }

            RawHost fresh(master.address, "127.0.0.1", 16 << 20, port);
            ASSERT_EQ(fresh.peer.GetBoundPort(), port);
            others.push_back(&fresh);
            ASSERT_TRUE(PumpRaw(
                master, others, [&] { return fresh.Connected(); }, 20000));
            fresh.Register("t", IPField("127.0.0.1"));
            ASSERT_TRUE(PumpRaw(
                master, others, [&] { return IdentifierOf(fresh) != 0; }, 20000));
            const uint32_t newID = IdentifierOf(fresh);
            EXPECT_NE(newID, oldID);
            EXPECT_EQ(Removed(lines, oldID, port), 1);
            EXPECT_EQ(master.tables["t"].size(), 1u);
            fresh.Query("shooter");
            ASSERT_TRUE(PumpRaw(
                master, others, [&] { return LastList(fresh) > 0; }, 20000));
            EXPECT_EQ(LastList(fresh), listBytes);

            PumpRaw(
                master, others, [] { return false; }, 60000);
            EXPECT_EQ(Removed(lines, oldID, port), 1);
            EXPECT_EQ(Removed(lines, newID, port), 0);
            ASSERT_EQ(master.tables["t"].size(), 1u);
            EXPECT_EQ(master.tables["t"][0].id, newID);
            EXPECT_EQ(master.tables["t"][0].owner, at);
            const int replies = fresh.Heard(kIDDatabaseQueryReply);
            fresh.Query("t");
            EXPECT_TRUE(PumpRaw(
                master, others, [&] { return fresh.Heard(kIDDatabaseQueryReply) > replies; }, 20000));
            EXPECT_TRUE(fresh.Connected());
        }
}
} // namespace master_test
