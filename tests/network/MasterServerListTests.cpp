// The master server's host lists: the bytes that may wait for links, readers slow and far, shared
// copies, and the newcomers' share of the budget.
#include <gtest/gtest.h>

#include <map>

#include "tests/network/MasterServerTestSupport.h"

// In the helpers' namespace: a unity build puts other files beside these, so no using-directive.
namespace master_test
{

// A link that does not read is sent host lists only while what waits for it, the list's own
// pieces counted, stays within the limit.
TEST_F(MasterServerTest, PendingPiecesPerLinkStayWithinTheLimit)
{
    masterserver::MasterServer::Limits limits;
    limits.rowsPerLink = 100;
    limits.rowsPerAddress = limits.rowsPerNetwork = 100;
    limits.requestsPerSecond = 10000;
    limits.pendingPerLink = 8;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2"), reader(master.address, "127.0.0.3");
    ASSERT_TRUE(PumpRaw(master, {&host, &reader}, [&] { return host.Connected() && reader.Connected(); }));
    for (int i = 0; i < 30; ++i)
        host.Register("shooter", IPField("127.0.0.2"));
    ASSERT_TRUE(PumpRaw(master, {&host, &reader}, [&] { return master.tables["shooter"].size() == 30; }));
    // The list takes a few pieces: two lists fit within the limit, three do not.
    reader.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, {&host, &reader}, [&] { return reader.Heard(kIDDatabaseQueryReply) == 1; }));
    const PeerPacket& list = reader.heard.back();
    const size_t pieces = masterserver::MasterServer::Pieces(list.data.size());
    ASSERT_GE(pieces, 3u);
    ASSERT_LE(pieces, 4u);

    // The reader sends its queries (its peer serviced once, before the master answers) and never
    // reads again.
    for (int i = 0; i < 30; ++i)
        reader.Query("shooter");
    reader.Drain();
    const SystemAddress readerLink = reader.peer.GetInternalID();
    size_t most = 0;
    PumpUntil(master, {},
              [&]
              {
                  host.Drain();
                  most = std::max(most, master.peer.GetPendingSends(readerLink));
                  return master.Count(kIDDatabaseQueryTable) == 31;
              });
    EXPECT_EQ(master.Count(kIDDatabaseQueryTable), 31);
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, limits.pendingPerLink);
}

// A list larger than what may wait for a link still reaches a host that has just registered, its
// identifier reply not yet acknowledged.
TEST_F(MasterServerTest, AListLargerThanTheLimitReachesANewHost)
{
    masterserver::MasterServer::Limits limits;
    limits.rowsPerLink = limits.rowsPerAddress = limits.rowsPerNetwork = 400;
    limits.requestsPerSecond = 10000;
    limits.pendingPerLink = 16;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost many(master.address, "127.0.0.2"), host(master.address, "127.0.0.3");
    ASSERT_TRUE(PumpRaw(master, {&many, &host}, [&] { return many.Connected() && host.Connected(); }));
    for (int i = 0; i < 300; ++i)
        many.Register("shooter", IPField("127.0.0.2"));
    ASSERT_TRUE(PumpRaw(master, {&many, &host}, [&] { return master.tables["shooter"].size() == 300; }));
    host.Register("shooter", IPField("127.0.0.3"));
    host.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, {&many, &host}, [&] { return host.Heard(kIDDatabaseQueryReply) == 1; }));
    EXPECT_GT(masterserver::MasterServer::Pieces(host.heard.back().data.size()), limits.pendingPerLink);
}

// Host lists of rows near the largest, asked by many times more links than the lists' byte budget
// holds, on links that never read: what waits for all links together (one shared copy of the list,
// and each link's record of its pieces) stays within the budget, the slowest readers closed past
// it, and a reader from another network is sent its list.
TEST_F(MasterServerTest, HostListsWaitingForLinksShareOneByteBudget)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    limits.queuedListBytes = 1 << 20;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t listBytes = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &listBytes));
    RawHost& probe = *asker;
    // A budget of about a sixth of the lists asked for.
    master.limits.queuedListBytes = listBytes * 6;

    std::vector<std::unique_ptr<RawHost>> stalled;
    for (int i = 0; i < 60; ++i)
        stalled.emplace_back(new RawHost(master.address, Spread(i)));
    std::vector<RawHost*> stalledLinks = Pointers(stalled);
    ASSERT_TRUE(PumpRaw(master, stalledLinks, [&] { return AllConnected(stalledLinks); }));
    // Each asks once and never reads again (its peer serviced once, so that the query goes).
    size_t most = 0, mostCounted = 0;
    auto waiting = [&]
    {
        size_t pieces = 0;
        for (const auto& l : stalled)
            pieces += master.peer.GetPendingSends(l->peer.GetInternalID());
        return pieces;
    };
    for (const auto& l : stalled)
    {
        l->Query("shooter");
        l->Drain();
        PumpUntil(
            master, {},
            [&]
            {
                host.Drain();
                probe.Drain();
                return false;
            },
            20);
        most = std::max(most, waiting());
        mostCounted = std::max(mostCounted, master.QueuedListBytes());
    }
    // Long enough for each of them to have stalled: half a second and eight of its mean round trips
    // (a link that reads in bursts has a long one), and the master's next look.
    int trip = 0;
    for (const auto& l : stalled)
        trip = std::max(trip, master.peer.GetAveragePing(l->peer.GetInternalID()));
    PumpUntil(
        master, {},
        [&]
        {
            host.Drain();
            probe.Drain();
            most = std::max(most, waiting());
            return false;
        },
        std::max(500, 8 * trip) + 200);
    // The budget's pieces, and a list's worth more for the pings ENet adds to links that never read.
    const size_t budgetPieces = master.limits.queuedListBytes / masterserver::MasterServer::kPieceKeepBytes +
                                2 * masterserver::MasterServer::Pieces(listBytes);
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, budgetPieces);
    EXPECT_LE(mostCounted, master.limits.queuedListBytes);
    probe.Query("shooter");
    ASSERT_TRUE(PumpRaw(master, {&host, &probe}, [&] { return probe.Heard(kIDDatabaseQueryReply) == 2; }));
}

// What is remembered of asks for lists is bounded and no live record is forgotten: full of live
// records, an address never remembered is no newcomer (the lists' last quarter is not its); once the
// older records expire, a new address is a newcomer again, as is one whose record expired, while one
// whose record lives is not. Asks come from links of the test's own, each ending once it has asked;
// the budget holds one list only with its last quarter. Direct calls, on the test's own clock.
TEST_F(MasterServerTest, AskRecordsKeepEveryLiveOneWhenFull)
{
    const size_t records = masterserver::Service::kPushRecords;
    masterserver::MasterServer master("127.0.0.1", 0, ListLimits());
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    const SystemAddress host = At("10.0.0.1");
    LinkEvent(master, host, kIDNewIncomingConnection, 0);
    RegisterRow(master, host, "shooter", 0);
    // What a list of the one row counts: its pieces and its copy.
    const size_t estimate = master.RowBytes() - 512 + 64;
    master.limits.queuedListBytes =
        masterserver::MasterServer::Pieces(estimate) * masterserver::MasterServer::kPieceKeepBytes + estimate;
    auto address = [](size_t i)
    { return At("11." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".1"); };
    auto ask = [&](const SystemAddress& from, const std::string& table, uint64_t now)
    {
        LinkEvent(master, from, kIDNewIncomingConnection, now);
        BitStream out;
        WriteQueryRequest(out, table);
        master.Handle(Request(from, out), now);
        LinkEvent(master, from, kIDConnectionLost, now);
    };
    // Whether the address's ask found the last quarter: its list does not wait for the lists' bytes.
    auto newcomer = [&](const SystemAddress& from, uint64_t now)
    {
        lines.clear();
        ask(from, "shooter", now);
        const std::string mine = "host list for " + from.ToString() + " waits: ";
        for (const std::string& line : lines)
            if (line.compare(0, mine.size(), mine) == 0 &&
                line.find("the most the server keeps") != std::string::npos)
                return false;
        return true;
    };
    const SystemAddress fresh = At("12.0.0.1");
    ASSERT_TRUE(newcomer(fresh, 1000));
    ASSERT_FALSE(newcomer(fresh, 1000));
    // The records fill: half asked at 10 s, half at 20 s (for a type that has no host).
    for (size_t i = 0; i + 1 < records; ++i)
        ask(address(i), "none", i < records / 2 ? 10000 : 20000);
    // Full of live records: an address never remembered is no newcomer, until the fresh address's
    // record (1 s) expires and makes room for one.
    EXPECT_FALSE(newcomer(At("12.0.0.2"), 30999));
    EXPECT_TRUE(newcomer(At("12.0.0.3"), 31000));
    EXPECT_FALSE(newcomer(At("12.0.0.4"), 31000));
    EXPECT_FALSE(newcomer(At("12.0.0.5"), 39999));
    // At 40 s the first half has expired. Each address is asked for once where it may be refused, so
    // that its refusal is the line written for it.
    EXPECT_TRUE(newcomer(At("12.0.0.6"), 40000));
    EXPECT_FALSE(newcomer(address(records / 2), 45000)); // asked at 20 s
    EXPECT_TRUE(newcomer(address(0), 45000));
    EXPECT_FALSE(newcomer(address(0), 45001));
}

// Past the lists' budget the slowest reader goes first: of the links whose lists wait, the one whose
// lists made progress longest ago, whatever order their addresses are in, and none while that one has
// waited less than half a second; a reader that has read its list whole is not slow. The master's
// peer is serviced only to let that reader read; asks on the test's own clock.
TEST_F(MasterServerTest, AFullListBudgetClosesTheSlowestReaderFirst)
{
    masterserver::MasterServer master("127.0.0.1", 0, ListLimits());
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    std::vector<std::unique_ptr<RawHost>> links;
    for (int i = 0; i < 7; ++i)
        links.emplace_back(new RawHost(master.address, Spread(i)));
    std::vector<RawHost*> all = Pointers(links);
    all.push_back(&host);
    all.push_back(asker.get());
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(Pointers(links)); }));
    const uint64_t now = PeerTimeMs() + 1000;
    auto link = [&](int i) { return links[i]->peer.GetInternalID(); };
    auto ask = [&](int i, uint64_t at) { return AskedList(master, link(i), at); };
    // Reader 2 asks and reads its list whole; then readers 0, 3 and 1 ask, in another order than their
    // addresses', and their lists wait.
    ASSERT_TRUE(ask(2, now));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end &&
           (links[2]->Heard(kIDDatabaseQueryReply) == 0 || master.peer.GetPendingSends(link(2)) > 0))
    {
        master.peer.ServiceSocket();
        master.peer.Flush();
        links[2]->Drain();
        links[2]->peer.WaitForTraffic(1);
    }
    ASSERT_EQ(links[2]->Heard(kIDDatabaseQueryReply), 1);
    ASSERT_EQ(master.peer.GetPendingSends(link(2)), 0u);
    ASSERT_TRUE(ask(0, now + 10));
    ASSERT_TRUE(ask(3, now + 20));
    const size_t before = master.QueuedListBytes();
    ASSERT_TRUE(ask(1, now + 30));
    const size_t one = master.QueuedListBytes() - before;
    auto open = [&](int i) { return master.peer.IsConnected(link(i)); };
    // No room: reader 0's lists have had 249 ms, and none may go yet; reader 2 has read its own.
    master.limits.queuedListBytes = 1024;
    EXPECT_FALSE(ask(6, now + 259));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(open(i)) << i;
    // Its ask waits; its link then gives up.
    EXPECT_EQ(master.WaitingAsks(), 1u);
    LinkEvent(master, link(6), kIDConnectionLost, now + 259);
    EXPECT_EQ(master.WaitingAsks(), 0u);
    // Room for the lists waiting and half of another.
    master.limits.queuedListBytes = master.QueuedListBytes() + one / 2;
    // Seconds on, past any round trip of theirs.
    EXPECT_TRUE(ask(4, now + 5000));
    EXPECT_FALSE(open(0));
    EXPECT_TRUE(open(1) && open(2) && open(3));
    EXPECT_TRUE(ask(5, now + 5001));
    EXPECT_FALSE(open(3));
    EXPECT_TRUE(open(1) && open(2));
}

// The game's client asks host lists on a link that holds no row: while its list is on the way the
// link is in use, and a crowd dialling a full master without end, each newcomer needing room, never
// has it closed as quiet, near (a client whose frames come every 100 ms) or 100 to 300 ms away.
TEST_F(MasterServerTest, AListReadersLinkStaysUntilItsListIsRead)
{
    const struct
    {
        int delayMs, frameMs;
    } cases[] = {{0, 100}, {50, 1}, {100, 1}, {150, 1}};
    for (const auto& c : cases)
        EXPECT_TRUE(ListThroughCrowd(c.delayMs, c.frameMs))
            << c.delayMs << " ms each way, a frame every " << c.frameMs << " ms";
}

// A list ask that finds the lists' bytes full waits, and the reader's link (the game's client's own,
// holding no row) is in use while it does: a crowd of one-row networks dialling the full master
// without end never has it closed as quiet, near or 150 ms away, and once the bytes free (3 s after
// it began to wait, within its bound) the list comes.
TEST_F(MasterServerTest, AReaderWhoseAskWaitsKeepsItsLinkThroughACrowd)
{
    for (int delayMs : {0, 150})
        EXPECT_TRUE(ListThroughCrowd(delayMs, delayMs > 0 ? 1 : 100, 3000)) << delayMs << " ms each way";
}

// The lists' last quarter is for addresses that have asked no list lately: an address whose ask
// found the budget full and waited, then asks again on a new link, is no newcomer, while one asking
// for the first time still finds the quarter. Time is the test's own: no list waits long enough for
// its reader to be slow.
TEST_F(MasterServerTest, AskingAgainForAListIsNoNewcomersAsk)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    RawHost& probe = *asker;

    // Four crowd links, the asking one and a newcomer, each on a network of its own.
    std::vector<std::unique_ptr<RawHost>> links;
    for (int i = 0; i < 6; ++i)
        links.emplace_back(new RawHost(master.address, Spread(i)));
    // A second link of the asking address.
    links.emplace_back(new RawHost(master.address, Spread(4)));
    std::vector<RawHost*> all = Pointers(links);
    all.push_back(&host);
    all.push_back(&probe);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(Pointers(links)); }));
    // From here the master's peer is not serviced: what it sends waits for its links.
    uint64_t now = PeerTimeMs() + 1000;
    auto ask = [&](int i) { return AskedList(master, links[i]->peer.GetInternalID(), now); };
    // The first list counts its shared copy and its link's pieces, each after it its link's pieces:
    // a budget of the copy and four links and a half, whose first three quarters hold three links.
    ASSERT_TRUE(ask(0));
    const size_t first = master.QueuedListBytes();
    ASSERT_TRUE(ask(1));
    const size_t link = master.QueuedListBytes() - first;
    ASSERT_GT(link, 0u);
    master.limits.queuedListBytes = first + link * 7 / 2;
    for (int i = 2; i < 4; ++i)
        ASSERT_TRUE(ask(i)) << i;
    const int asked = 4, again = 6, newcomer = 5;
    EXPECT_FALSE(ask(asked));
    // It waits; its link gives up.
    EXPECT_EQ(master.WaitingAsks(), 1u);
    LinkEvent(master, links[asked]->peer.GetInternalID(), kIDConnectionLost, now);
    // One crowd link goes: its list no longer waits.
    PeerPacket gone;
    gone.local = true;
    gone.sender = links[3]->peer.GetInternalID();
    gone.data = {kIDConnectionLost};
    master.Handle(gone, now);
    ASSERT_LE(master.QueuedListBytes(), first + link * 2 + link / 4);
    now += 1;
    EXPECT_FALSE(ask(again));
    EXPECT_TRUE(ask(newcomer));
}

// A list larger than ENet is given of it at once waits for a link that does not read as the shared
// copy: each such link counts only the pieces ENet holds for it, so a budget of the copy and a few
// such windows takes a reader for each window, however large the list. As they then read, their
// slices' room grows only within what the budget leaves: what ENet holds for them stays within it
// all along, and each takes its list whole. Time is the test's own.
TEST_F(MasterServerTest, ReadersOfALargeListCountOnlyWhatENetHoldsForThem)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(7));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::unique_ptr<RawHost>>& links = readers.links;
    const uint64_t now = PeerTimeMs() + 1000;
    ASSERT_TRUE(AskedList(master, links[0]->peer.GetInternalID(), now));
    const size_t first = master.QueuedListBytes();
    const size_t pieces = master.peer.GetPendingSends(links[0]->peer.GetInternalID());
    ASSERT_TRUE(AskedList(master, links[1]->peer.GetInternalID(), now));
    const size_t window = master.QueuedListBytes() - first;
    // A reader counts what ENet holds for it, well short of the list's pieces.
    ASSERT_LT(window, pieces * masterserver::MasterServer::kPieceKeepBytes * 3 / 4);
    master.limits.queuedListBytes = first + window * 5 + window / 2;
    for (int i = 2; i < 6; ++i)
        EXPECT_TRUE(AskedList(master, links[i]->peer.GetInternalID(), now)) << i;
    EXPECT_FALSE(AskedList(master, links[6]->peer.GetInternalID(), now));
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
    // What the links hold, as the master counts a link: its ENet pieces or its slices' room.
    size_t most = 0, grown = 0;
    auto held = [&]
    {
        size_t bytes = master.SharedListBytes();
        for (const auto& entry : master.peer.GetPendingSendsOfAll())
            bytes += std::min(entry.second.pieces,
                              std::max(entry.second.handed,
                                       masterserver::MasterServer::Pieces(entry.second.room))) *
                     masterserver::MasterServer::kPieceKeepBytes;
        return bytes;
    };
    auto whole = [&]
    {
        for (int i = 0; i < 6; ++i)
            if (links[i]->Heard(kIDDatabaseQueryReply) == 0)
                return false;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && !whole())
    {
        master.peer.ServiceSocket();
        master.peer.Flush();
        for (int i = 0; i < 6; ++i)
            links[i]->Drain();
        most = std::max(most, held());
        grown = std::max(grown, master.peer.GetSliceGrowth());
        links[0]->peer.WaitForTraffic(1);
    }
    EXPECT_TRUE(whole());
    EXPECT_LE(most, master.limits.queuedListBytes);
    EXPECT_LE(grown, master.limits.queuedListBytes);
}

// A reader that read a moment ago stays however little it has read, and the newcomer's list is
// refused; once it has stalled (no progress for half a second and eight of its link's mean round
// trips) a newcomer's list takes its place. An address that asked a list lately closes nobody for its
// own. Time is the test's own.
TEST_F(MasterServerTest, ANewcomersListTakesThePlaceOfAStalledReaderOnly)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(5));
    masterserver::MasterServer& master = readers.master;
    auto link = [&](int i) { return readers.Link(i); };
    auto open = [&](int i) { return readers.Open(i); };
    const uint64_t now = PeerTimeMs() + 1000;
    // Reader 0 reads a little of its list, then stops.
    ASSERT_TRUE(AskedList(master, link(0), now));
    const size_t sent = master.peer.GetPendingSends(link(0));
    ASSERT_TRUE(readers.Read(0, [&] { return master.peer.GetPendingSends(link(0)) < sent; }));
    ASSERT_GT(master.peer.GetPendingSends(link(0)), 0u);
    // A second on, reader 1 asks: reader 0's progress is seen then. Address 3 asks a list of a type
    // that has no host, and is no newcomer after.
    ASSERT_TRUE(AskedList(master, link(1), now + 1000));
    AskedList(master, link(3), now + 1000, "none");
    master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
    EXPECT_FALSE(AskedList(master, link(3), now + 1005, "shooter"));
    EXPECT_TRUE(open(0) && open(1));
    // The newcomer: reader 0 read 10 ms ago and reader 1 is 10 ms into its list: both stay, and its
    // ask waits, with address 3's.
    EXPECT_FALSE(AskedList(master, link(2), now + 1010));
    EXPECT_TRUE(open(0) && open(1));
    EXPECT_EQ(master.WaitingAsks(), 2u);
    // Once they have stalled, one goes for the newcomer's list, served first.
    const uint64_t stalled = now + 1000 + StallMs(master, {link(0), link(1)});
    EXPECT_FALSE(AskedList(master, link(2), stalled - 2));
    master.ServeWaiting(stalled - 2);
    EXPECT_TRUE(open(0) && open(1));
    EXPECT_EQ(master.WaitingAsks(), 2u);
    const size_t waiting = master.peer.GetPendingSends(link(2));
    master.ServeWaiting(stalled);
    EXPECT_GT(master.peer.GetPendingSends(link(2)), waiting + 1);
    EXPECT_FALSE(open(0) && open(1));
    EXPECT_TRUE(open(2) && open(3) && open(4));
    EXPECT_EQ(master.WaitingAsks(), 1u);
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
}

// Readers that read lately stay for a newcomer, whose list is refused; a stalled reader whose older
// copy of a list it alone holds frees that copy as it is closed, so that closing it
// is room enough. Time is the test's own.
TEST_F(MasterServerTest, AClosedReaderHasStalledAndTakesItsCopyAlong)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(8));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::unique_ptr<RawHost>>& hosts = readers.hosts;
    auto link = [&](int i) { return readers.Link(i); };
    auto open = [&](int i) { return readers.Open(i); };
    auto read = [&](int i, const std::function<bool()>& done) { return readers.Read(i, done); };
    // A host takes back a row: the game type's list changes.
    auto change = [&](uint64_t at)
    {
        BitStream remove;
        remove.WriteU8(kIDDatabaseRemoveRow);
        EncodeString("shooter", 1024, remove);
        remove.WriteU32(master.tables["shooter"].back().id);
        master.Handle(Request(hosts[3]->peer.GetInternalID(), remove), at);
    };
    const uint64_t now = PeerTimeMs() + 1000;
    // Reader 0 reads its list whole and asks again before the master looks, then stops; reader 1
    // reads a little of its own and stops.
    ASSERT_TRUE(AskedList(master, link(0), now));
    ASSERT_TRUE(AskedList(master, link(1), now + 1));
    ASSERT_TRUE(read(0, [&] { return master.peer.GetPendingSends(link(0)) == 0; }));
    ASSERT_TRUE(AskedList(master, link(0), now + 90));
    const size_t sent = master.peer.GetPendingSends(link(1));
    ASSERT_TRUE(read(1, [&] { return master.peer.GetPendingSends(link(1)) < sent; }));
    ASSERT_GT(master.peer.GetPendingSends(link(1)), 0u);
    master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
    EXPECT_FALSE(AskedList(master, link(2), now + 300));
    EXPECT_TRUE(open(0) && open(1));
    // Its ask waits; its link gives up.
    LinkEvent(master, link(2), kIDConnectionLost, now + 300);
    // Readers 0 and 1 read theirs whole; then a newcomer finds room and reads its own whole.
    for (int i : {0, 1})
        ASSERT_TRUE(read(i, [&] { return master.peer.GetPendingSends(link(i)) == 0; })) << i;
    EXPECT_TRUE(AskedList(master, link(7), now + 350));
    ASSERT_TRUE(read(7, [&] { return master.peer.GetPendingSends(link(7)) == 0; }));
    // Reader 3 alone holds a copy; the list changes and readers 4 and 5 share a newer one, unread.
    master.limits.queuedListBytes = 12 << 20;
    change(now + 400);
    ASSERT_TRUE(AskedList(master, link(3), now + 2000));
    const size_t one = master.SharedListBytes();
    change(now + 2100);
    ASSERT_TRUE(AskedList(master, link(4), now + 3500));
    ASSERT_TRUE(AskedList(master, link(5), now + 3500));
    ASSERT_GT(master.SharedListBytes(), one);
    change(now + 3600);
    // A newcomer's list needs a copy of its own and its first room: closing reader 3 frees its copy.
    master.limits.queuedListBytes = master.QueuedListBytes() + 64 * 1024;
    EXPECT_TRUE(AskedList(master, link(6), now + 5000));
    EXPECT_FALSE(open(3));
    EXPECT_TRUE(open(0) && open(1) && open(7) && open(4) && open(5));
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
}

// The master's lines that say it dropped an ask of the link's that waited past its bound.
long DroppedAsks(const std::vector<std::string>& lines, const SystemAddress& link)
{
    const std::string line = "dropped a host list for " + link.ToString() + ": it waited";
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.compare(0, line.size(), line) == 0; });
}

// An ask that finds the lists' bytes full waits and is not refused: readers 0 and 1 hold the budget
// with lists they have not read yet; address 4, which asked a list lately, then newcomers 2 and 3,
// each on a network of its own, ask. Each waits, its link kept. As reader 0 and then reader 1 read
// theirs, the waiting asks are served newcomers' first and the newest of them first (3, then 2,
// though 4 asked before them: a crowd's wave of first asks is never ahead of a newcomer that came
// after it), and each reads its list whole; the ask still waiting past its bound is dropped with its
// line. Asks on the test's clock, the lists read over real links.
TEST_F(MasterServerTest, AnAskThatFindsTheListsFullWaitsAndIsServedInOrder)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(5));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    auto link = [&](int i) { return readers.Link(i); };
    auto open = [&](int i) { return readers.Open(i); };
    auto whole = [&](int i) { return master.peer.GetPendingSends(link(i)) == 0; };
    const uint64_t now = PeerTimeMs() + 1000;
    ASSERT_TRUE(AskedList(master, link(0), now));
    ASSERT_TRUE(AskedList(master, link(1), now));
    AskedList(master, link(4), now, "none");
    master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
    for (int i : {4, 2, 3})
        EXPECT_FALSE(AskedList(master, link(i), now + 10 + i)) << i;
    EXPECT_EQ(master.WaitingAsks(), 3u);
    // Nothing has freed: nothing goes, and nobody is closed.
    master.ServeWaiting(now + 50);
    EXPECT_EQ(master.WaitingAsks(), 3u);
    // What each link holds before its list: the internal messages of its start, and 4's first reply.
    std::map<int, size_t> before;
    for (int i : {2, 3, 4})
        before[i] = master.peer.GetPendingSends(link(i));
    auto sent = [&](int i) { return master.peer.GetPendingSends(link(i)) > before[i] + (i == 4 ? 1 : 0); };
    EXPECT_FALSE(sent(2) || sent(3) || sent(4));
    ASSERT_TRUE(readers.Read(0, [&] { return whole(0); }));
    master.ServeWaiting(now + 200);
    EXPECT_TRUE(sent(3));
    EXPECT_FALSE(sent(2) || sent(4));
    EXPECT_EQ(master.WaitingAsks(), 2u);
    ASSERT_TRUE(readers.Read(1, [&] { return whole(1); }));
    master.ServeWaiting(now + 300);
    EXPECT_TRUE(sent(2));
    EXPECT_FALSE(sent(4));
    EXPECT_EQ(master.WaitingAsks(), 1u);
    for (int i : {2, 3})
    {
        EXPECT_TRUE(readers.Read(i, [&] { return readers.links[i]->Heard(kIDDatabaseQueryReply) > 0; })) << i;
        EXPECT_EQ(readers.links[i]->Heard(kIDDatabaseQueryReply), 1) << i;
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(open(i)) << i;
    // Address 4's ask, still without room, is dropped once it has waited its bound.
    lines.clear();
    master.limits.queuedListBytes = 1024;
    master.ServeWaiting(now + 14 + masterserver::MasterServer::kListWaitMs - 1);
    EXPECT_EQ(master.WaitingAsks(), 1u);
    master.ServeWaiting(now + 14 + masterserver::MasterServer::kListWaitMs);
    EXPECT_EQ(master.WaitingAsks(), 0u);
    EXPECT_EQ(DroppedAsks(lines, link(4)), 1);
    EXPECT_TRUE(open(4));
}

// Every waiting ask goes at its bound, whatever waits ahead of it: readers 0 and 1 hold the budget;
// address 4 (which asked a list lately) and newcomer 2 ask and wait, then (the readers done, no list
// fitting what is left) newcomer 3 five seconds later, served ahead of them both and without room. At 2's and
// 4's bound both are dropped with their lines while 3 waits on, to its own bound; every link stays open. Asks
// on the test's clock.
TEST_F(MasterServerTest, AnAskHeldBehindANewerOneWithoutRoomIsDroppedAtItsBound)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(5));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    auto link = [&](int i) { return readers.Link(i); };
    const uint64_t now = PeerTimeMs() + 1000;
    const uint64_t bound = masterserver::MasterServer::kListWaitMs;
    ASSERT_TRUE(AskedList(master, link(0), now));
    ASSERT_TRUE(AskedList(master, link(1), now));
    AskedList(master, link(4), now, "none");
    master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
    EXPECT_FALSE(AskedList(master, link(4), now + 10));
    EXPECT_FALSE(AskedList(master, link(2), now + 10));
    // The readers read theirs, and no list fits what is left.
    master.limits.queuedListBytes = 1024;
    for (int i : {0, 1})
        ASSERT_TRUE(readers.Read(i, [&] { return master.peer.GetPendingSends(link(i)) == 0; })) << i;
    EXPECT_FALSE(AskedList(master, link(3), now + 5000));
    ASSERT_EQ(master.WaitingAsks(), 3u);
    master.ServeWaiting(now + 10 + bound - 1);
    EXPECT_EQ(master.WaitingAsks(), 3u);
    master.ServeWaiting(now + 10 + bound);
    EXPECT_EQ(master.WaitingAsks(), 1u);
    EXPECT_EQ(DroppedAsks(lines, link(2)), 1);
    EXPECT_EQ(DroppedAsks(lines, link(4)), 1);
    EXPECT_EQ(DroppedAsks(lines, link(3)), 0);
    // Asking again starts a new wait, with its own bound.
    EXPECT_FALSE(AskedList(master, link(2), now + 20 + bound));
    master.ServeWaiting(now + 5000 + bound);
    EXPECT_EQ(master.WaitingAsks(), 1u);
    EXPECT_EQ(DroppedAsks(lines, link(3)), 1);
    master.ServeWaiting(now + 20 + 2 * bound);
    EXPECT_EQ(master.WaitingAsks(), 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(readers.Open(i)) << i;
}

// A list the peer cannot take yet (what it may hold for all its links is full) waits as one that
// finds the lists' bytes full does, and is not dropped: the reader's link stays in use, and once the
// peer has room the list goes and is read whole. Asks on the test's clock.
TEST_F(MasterServerTest, AListThePeerCannotTakeYetWaits)
{
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(2));
    masterserver::MasterServer& master = readers.master;
    const uint64_t now = PeerTimeMs() + 1000;
    master.peer.SetSendQueueLimit(1024);
    EXPECT_FALSE(AskedList(master, readers.Link(0), now));
    EXPECT_EQ(master.WaitingAsks(), 1u);
    master.ServeWaiting(now + 50);
    EXPECT_EQ(master.WaitingAsks(), 1u);
    EXPECT_TRUE(readers.Open(0));
    master.peer.SetSendQueueLimit(0);
    master.ServeWaiting(now + 100);
    EXPECT_EQ(master.WaitingAsks(), 0u);
    EXPECT_TRUE(readers.Read(0, [&] { return readers.links[0]->Heard(kIDDatabaseQueryReply) > 0; }));
    EXPECT_EQ(readers.links[0]->Heard(kIDDatabaseQueryReply), 1);
    EXPECT_TRUE(readers.Open(0) && readers.Open(1));
}

// A far reader (50 to 150 ms each way through a relay) reads a large list at its link's pace while
// the lists' bytes are full and newcomers, each on a network of its own, ask one a quarter second and
// never read: it keeps its link and takes its list whole, and the newcomers' lists are refused until
// a reader has stalled. On a held clock, so that no stall window passes while the test is away.
TEST_F(MasterServerTest, AFarReaderReadingAtItsPaceKeepsItsLinkWhileTheListsAreFull)
{
    for (int delayMs : {50, 150})
    {
        net_test::HeldLinkClock clock(2);
        LargeListReaders readers;
        ASSERT_NO_FATAL_FAILURE(readers.Make(24));
        masterserver::MasterServer& master = readers.master;
        net_test::Relay relay(master.address.port, delayMs, nullptr, "127.0.0.1", "127.0.9.1");
        SystemAddress to;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relay.Port(), to));
        RawHost far(to, "127.0.0.1");
        std::vector<RawHost*> hosts;
        for (const auto& h : readers.hosts)
            hosts.push_back(h.get());
        hosts.push_back(&far);
        ASSERT_TRUE(PumpRaw(master, hosts, [&] { return far.Connected(); })) << delayMs;
        far.Query("shooter");
        ASSERT_TRUE(PumpRaw(master, hosts, [&] { return master.QueuedListBytes() > 0; })) << delayMs;
        master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
        SystemAddress seen;
        ASSERT_TRUE(SystemAddress::FromText("127.0.9.1", 0, seen));
        size_t asked = 0;
        uint64_t next = PeerTimeMs();
        bool closed = false;
        ASSERT_TRUE(PumpRaw(
            master, hosts,
            [&]
            {
                if (asked < readers.links.size() && PeerTimeMs() >= next)
                {
                    readers.links[asked]->Query("shooter");
                    readers.links[asked++]->peer.Flush();
                    next = PeerTimeMs() + 250;
                }
                closed = closed || master.LinksOf(seen.binaryAddress) == 0;
                return closed || far.Heard(kIDDatabaseQueryReply) > 0;
            },
            120000))
            << delayMs;
        EXPECT_FALSE(closed) << delayMs << " ms each way";
        EXPECT_EQ(far.Heard(kIDDatabaseQueryReply), 1) << delayMs;
    }
}

// `stalled` readers' lists stall and fill the budget; a reader `delayMs` each way then reads the list.
void FarReaderPastStalledLists(int stalled, int delayMs)
{
    net_test::HeldLinkClock clock(5);
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(stalled));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::string> lines;
    master.log = [&](const std::string& line) { lines.push_back(line); };
    std::vector<RawHost*> hosts;
    for (const auto& h : readers.hosts)
        hosts.push_back(h.get());
    // Each reader asks in turn, a few milliseconds apart, and is never serviced again.
    std::vector<uint64_t> asked, awayAtAsk;
    for (size_t i = 0; i < readers.links.size(); ++i)
    {
        const size_t before = master.QueuedListBytes();
        readers.links[i]->Query("shooter");
        readers.links[i]->peer.Flush();
        ASSERT_TRUE(PumpRaw(master, hosts, [&] { return master.QueuedListBytes() > before; })) << i;
        asked.push_back(PeerTimeMs());
        awayAtAsk.push_back(master.Away());
        const uint64_t next = PeerTimeMs() + 5;
        ASSERT_TRUE(PumpRaw(master, hosts, [&] { return PeerTimeMs() >= next; }));
    }
    // The budget that asks may take (three quarters) is what they hold.
    master.limits.queuedListBytes = master.QueuedListBytes() / 3 * 4 + 4;
    const size_t bound = master.limits.queuedListBytes;
    // Until each has stalled: no progress for half a second and eight of its round trips, and ENet's
    // wait to send again up to as long again, of the master's running time (on a busy machine it
    // may not be pumped for a while).
    ASSERT_TRUE(PumpRaw(master, hosts,
                        [&]
                        {
                            for (size_t i = 0; i < asked.size(); ++i)
                            {
                                const int ping = std::max(0, master.peer.GetAveragePing(readers.Link(i)));
                                if (PeerTimeMs() < asked[i] + (master.Away() - awayAtAsk[i]) +
                                                       2 * std::max<uint64_t>(500, 8 * uint64_t(ping)) + 50)
                                    return false;
                            }
                            return true;
                        }));
    for (size_t i = 0; i < readers.links.size(); ++i)
        ASSERT_TRUE(readers.Open(i)) << i;

    net_test::Relay relay(master.address.port, delayMs, nullptr, "127.0.0.1", "127.0.9.1");
    SystemAddress to;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relay.Port(), to));
    RawHost far(to, "127.0.0.1");
    hosts.push_back(&far);
    ASSERT_TRUE(PumpRaw(master, hosts, [&] { return far.Connected(); }));
    lines.clear();
    const uint64_t from = relay.Round();
    far.Query("shooter");
    far.peer.Flush();
    size_t most = 0;
    // Given up past 24 round trips: the room held at its first takes far more.
    ASSERT_TRUE(PumpRaw(master, hosts,
                        [&]
                        {
                            most = std::max(most, master.QueuedListBytes());
                            return far.Heard(kIDDatabaseQueryReply) > 0 || relay.Round() > from + 24;
                        }));
    ASSERT_EQ(far.Heard(kIDDatabaseQueryReply), 1) << "not within 24 round trips";
    const size_t list = far.heard.back().data.size();
    EXPECT_GT(list, size_t(256) << 10);
    EXPECT_LE(relay.Round() - from, 4u) << list << " bytes";
    EXPECT_LE(most, bound);
    // The stalled readers closed, the longest stalled first, each with its line.
    size_t closed = 0;
    while (closed < readers.links.size() && !readers.Open(closed))
        ++closed;
    ASSERT_GT(closed, 0u);
    for (size_t i = closed; i < readers.links.size(); ++i)
        EXPECT_TRUE(readers.Open(i)) << i << " of " << closed << " closed";
    // Each with its line, where the log's 100 lines a period are not spent on the lists sent.
    if (stalled > 24)
        return;
    std::vector<std::string> closings;
    for (const std::string& line : lines)
        if (line.find("closed the link with ") != std::string::npos)
            closings.push_back(line);
    ASSERT_EQ(closings.size(), closed);
    for (size_t i = 0; i < closed; ++i)
        EXPECT_NE(closings[i].find("closed the link with " + readers.Link(i).ToString() + ": "),
                  std::string::npos)
            << closings[i];
}

// The lists of readers that never read (24, and 96) fill the budget that asks may take, and have
// stalled; a far reader (100 and 150 ms each way through a relay) then asks the same list, of about
// 320 KB. It reads at its link's pace, so its room for slices grows at the expense of the stalled
// lists: the longest stalled are closed first (each with its line), only as many as the room needs,
// the lists' bytes stay within the budget throughout, and the list crosses within 4 of the relay's
// round trips (with the room held at its first 32 KiB it took 7 at 100 ms). On a held clock, so
// that the readers stall, and the far one reads, in its time whatever the machine's speed.
TEST_F(MasterServerTest, AFarReadersListGrowsWhileStalledListsFillTheBudget)
{
    const std::pair<int, int> cases[] = {{24, 100}, {96, 150}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " stalled, " + std::to_string(c.second) + " ms each way");
        FarReaderPastStalledLists(c.first, c.second);
    }
}

// `near` readers on loopback read the list again and again, their lists filling the budget that asks
// may take; `far` readers `delayMs` each way (each through a relay of its own, on a network of its
// own) then ask it. Each far list crosses within `trips` of its relay's round trips from its ask,
// while the near readers go on being sent lists, and no link is closed. What the lists hold stays
// within the budget, and what the links hold of lists within what the master counts of them give or
// take a piece a link. With `budget`, the lists' bytes are at least that; with `looks`, the looks at
// a far room that wants to grow (by more than a slice) are counted, and those at which it may grow to
// less than the most its round trip takes. The links, the relays and the master run on a held clock
// moved on `stepMs` at each pass of the test's pumps (a near reader's round trip), so that no window
// of theirs (a link's silence, a stall, a resend) passes while the test has not serviced the crowd;
// of the lists the near readers read only their count is kept.
struct FarRoomLooks
{
    int wanting = 0, heldBelow = 0;
    std::map<SystemAddress, size_t> room;
    std::set<SystemAddress> shrank;
};
void FarReadersBesideAReadingCrowd(int near, int delayMs, int far, uint64_t trips, int hostCount = 4,
                                   int dropEvery = 0, size_t budget = 0, FarRoomLooks* looks = nullptr,
                                   uint64_t stepMs = 20)
{
    net_test::HeldLinkClock clock(stepMs);
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(near, hostCount));
    masterserver::MasterServer& master = readers.master;
    // The lines of links the master closes.
    std::vector<std::string> closings;
    master.log = [&](const std::string& line)
    {
        if (line.find("closed the link") != std::string::npos)
            closings.push_back(line);
    };
    std::vector<RawHost*> hosts = Pointers(readers.links);
    for (const auto& h : readers.hosts)
        hosts.push_back(h.get());
    // Each near reader's first list, all at once and not read yet: three quarters of the budget are
    // what they hold at their first rooms.
    master.limits.queuedListBytes = size_t(1) << 30;
    for (const auto& r : readers.links)
    {
        r->Query("shooter");
        r->peer.Flush();
    }
    std::vector<int> asked(readers.links.size(), 1), read(readers.links.size(), 0);
    ASSERT_TRUE(PumpUntil(master, {},
                          [&]
                          {
                              size_t sent = 0;
                              for (size_t i = 0; i < readers.links.size(); ++i)
                                  sent += master.peer.GetPendingSends(readers.Link(static_cast<int>(i))) > 0;
                              return sent == readers.links.size();
                          }));
    master.limits.queuedListBytes = std::max(budget, master.QueuedListBytes() / 3 * 4 + 4);
    // From here each near reader reads, and asks again once its list has come. What the lists hold,
    // counted from the peer's links as they are now, stays within the budget.
    size_t served = 0, peak = 0, lag = 0;
    auto crowd = [&]
    {
        size_t held = master.SharedListBytes(), listed = held;
        for (const auto& l : master.peer.GetPendingSendsOfAll())
        {
            if (looks && l.first.ToString(false).rfind("127.9.", 0) == 0)
            {
                // A room that shrank (ENet sent a datagram again: it halves, and grows a slice a
                // round trip from then on) is looked at no more.
                size_t& last = looks->room[l.first];
                if (l.second.room < last)
                    looks->shrank.insert(l.first);
                last = l.second.room;
                if (l.second.wants > 0 && looks->shrank.count(l.first) == 0)
                {
                    const size_t most = std::max(
                        kSlicesNearHeld, std::min(kSlicesHeld, size_t(l.second.roundTrip) * kSlicesPerMs));
                    ++looks->wanting;
                    looks->heldBelow += l.second.room + l.second.wants < most;
                }
            }
            const size_t pieces = master.HeldPieces(
                std::min(l.second.pieces,
                         std::max(l.second.handed, masterserver::MasterServer::Pieces(l.second.room))));
            held += pieces * masterserver::MasterServer::kPieceKeepBytes;
            // A link that holds a couple of pieces at most holds ENet's own commands (a ping), no list.
            listed += pieces > 2 ? pieces * masterserver::MasterServer::kPieceKeepBytes : 0;
        }
        peak = std::max(peak, held);
        lag = std::max(lag, listed - std::min(listed, master.QueuedListBytes()));
        for (size_t i = 0; i < readers.links.size(); ++i)
        {
            read[i] += readers.links[i]->Heard(kIDDatabaseQueryReply);
            readers.links[i]->heard.clear();
            if (read[i] >= asked[i])
            {
                readers.links[i]->Query("shooter");
                ++asked[i];
                ++served;
            }
        }
    };
    ASSERT_TRUE(PumpRaw(master, hosts,
                        [&]
                        {
                            crowd();
                            return served >= 2 * readers.links.size();
                        }));
    std::vector<std::unique_ptr<net_test::Relay>> relays;
    std::vector<std::unique_ptr<RawHost>> farHosts;
    for (int f = 0; f < far; ++f)
    {
        const std::string back = "127.9." + std::to_string(f) + ".1";
        // One in dropEvery of the master's datagrams that carry slices is lost on the way.
        auto count = std::make_shared<int>(0);
        net_test::Relay::Filter lossy = nullptr;
        if (dropEvery > 0)
            lossy = [count, dropEvery](const uint8_t*, size_t length)
            { return length > 1000 && ++*count % dropEvery == 0; };
        relays.emplace_back(
            new net_test::Relay(master.address.port, delayMs, nullptr, "127.0.0.1", back, nullptr, lossy));
        SystemAddress to;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relays.back()->Port(), to));
        farHosts.emplace_back(new RawHost(to, "127.0.0.1", size_t(16) << 20));
        hosts.push_back(farHosts.back().get());
    }
    ASSERT_TRUE(PumpRaw(master, hosts,
                        [&]
                        {
                            crowd();
                            return AllConnected(Pointers(farHosts));
                        }));
    std::vector<uint64_t> from, took(far, 0);
    std::vector<uint32_t> farSeen;
    for (int f = 0; f < far; ++f)
    {
        SystemAddress seen;
        ASSERT_TRUE(SystemAddress::FromText("127.9." + std::to_string(f) + ".1", 0, seen));
        farSeen.push_back(seen.binaryAddress);
        from.push_back(relays[f]->Round());
        farHosts[f]->Query("shooter");
        farHosts[f]->peer.Flush();
    }
    served = 0;
    peak = 0;
    // Given up past 40 round trips: the rooms held at their first take far more.
    ASSERT_TRUE(PumpRaw(
        master, hosts,
        [&]
        {
            crowd();
            bool all = true;
            for (int f = 0; f < far; ++f)
            {
                if (took[f] == 0 && farHosts[f]->Heard(kIDDatabaseQueryReply) > 0)
                    took[f] = relays[f]->Round() - from[f];
                if (took[f] == 0 && (relays[f]->Round() > from[f] + 40 || master.LinksOf(farSeen[f]) == 0))
                    took[f] = 41;
                all = all && took[f] > 0;
            }
            return all;
        },
        180000));
    for (int f = 0; f < far; ++f)
    {
        ASSERT_EQ(farHosts[f]->Heard(kIDDatabaseQueryReply), 1)
            << "far reader " << f << ": not within 40 round trips, or its link closed";
        EXPECT_GT(farHosts[f]->heard.back().data.size(), size_t(256) << 10);
        EXPECT_LE(took[f], trips) << "far reader " << f << ": " << took[f] << " round trips";
        EXPECT_GT(master.LinksOf(farSeen[f]), 0u) << "far reader " << f;
    }
    // The near readers went on reading meanwhile, every link kept.
    EXPECT_GT(served, 0u);
    for (size_t i = 0; i < readers.links.size(); ++i)
        EXPECT_TRUE(readers.Open(static_cast<int>(i))) << "near reader " << i;
    EXPECT_TRUE(closings.empty()) << closings.front();
    EXPECT_LE(peak, master.limits.queuedListBytes) << "the lists held " << peak << " bytes";
    EXPECT_LE(lag, (readers.links.size() + far) * masterserver::MasterServer::kPieceKeepBytes)
        << "the lists held " << lag << " bytes more than the master counted";
}

// Near readers read a list of about 320 KB again and again, their lists holding the budget that asks
// may take at their first rooms, all in use; far readers then ask it. Their rooms grow by the pace
// that all readers share, not after the near ones, and take their first burst while the near
// readers' asks wait for it, so each far list crosses within 4 of its round trips (a few here, 10
// with the rooms held at their first): one far reader 150 ms each way, one 500 ms, four at once, and
// one beside 400 near readers. Four far readers at once beside 400 near ones, 150 and 500 ms each
// way, take a list of 1.2 MiB within 20 (a few here; held at their first rooms, past 40). None is closed,
// and the near readers keep reading. What the lists hold stays within the budget, the rooms grown
// since the master's last look at its links counted with them. On the held clock, whatever the
// machine's speed; what the crossings take in time is the DirectoryFarReaders benchmark's.
TEST_F(MasterServerTest, FarReadersListsCrossWhileACrowdReadsListsThatFillTheBudget)
{
    struct Case
    {
        int near, delayMs, far, hosts;
        uint64_t trips;
    };
    const Case cases[] = {{400, 150, 1, 4, 4}, {24, 150, 1, 4, 4},    {24, 500, 1, 4, 4},
                          {24, 150, 4, 4, 4},  {400, 150, 4, 16, 20}, {400, 500, 4, 16, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.near) + " near, " + std::to_string(c.far) + " far " +
                     std::to_string(c.delayMs) + " ms each way, " + std::to_string(c.hosts * 100) + " rows");
        FarReadersBesideAReadingCrowd(c.near, c.delayMs, c.far, c.trips, c.hosts);
    }
}

// A newcomer's list is not held to the pace that a crowd asking again and again shares: beside 400
// near readers of a 1.2 MiB list whose rooms hold that pace low, a far reader (100 ms each way) that
// asks its first list may hold what its round trip takes at its most (4 KiB a millisecond, a
// megabyte at most), from the last quarter of the lists' bytes (8 MiB here), at every look until
// a loss halves its room. The near readers' round trips are a pass of 3 ms of the held clock, so the
// crowd reads in waves that take the pace low while the far list starts: at the crowd's pace it was
// held below that at 100 looks.
TEST_F(MasterServerTest, ANewcomersFarListIsNotHeldToThePaceACrowdAskingAgainShares)
{
    FarRoomLooks looks;
    FarReadersBesideAReadingCrowd(400, 100, 1, 20, 16, 0, size_t(8) << 20, &looks, 3);
    EXPECT_GT(looks.wanting, 0);
    EXPECT_EQ(looks.heldBelow, 0) << "of " << looks.wanting << " looks";
}

// The rooms grow into the last quarter only while a newcomer's list is read: one whose reader has
// stopped reading, its link still open, lends the others none of it. A newcomer asks the list (about
// 320 KB) and reads no more; beside it a reader reads the list again and again. Once the newcomer's
// list has gone unread for a second, what the lists count and what the rooms may still grow by stay
// within the three quarters every ask may take, give or take what a reader's room gives back until
// the next look at the links (held to the lists queued, seven eighths). On a held clock.
TEST_F(MasterServerTest, AnUnreadNewcomersListLendsTheRoomsNoneOfTheLastQuarter)
{
    net_test::HeldLinkClock clock(1);
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(2));
    masterserver::MasterServer& master = readers.master;
    RawHost& reading = *readers.links[0];
    RawHost& silent = *readers.links[1];
    silent.Query("shooter");
    silent.peer.Flush();
    // Its list is sent; its peer is never serviced again.
    ASSERT_TRUE(PumpUntil(master, {}, [&] { return master.peer.GetPendingSends(readers.Link(1)) > 0; }));
    int asked = 0;
    size_t most = 0;
    const uint64_t from = PeerTimeMs();
    PumpUntil(
        master, {},
        [&]
        {
            reading.Drain();
            if (reading.Heard(kIDDatabaseQueryReply) >= asked)
            {
                reading.Query("shooter");
                ++asked;
            }
            if (PeerTimeMs() > from + 1000)
                most = std::max(most, master.QueuedListBytes() + master.peer.GetSliceGrowthRoom());
            return PeerTimeMs() > from + 3000;
        },
        10000);
    EXPECT_GT(asked, 2);
    ASSERT_TRUE(readers.Open(1)) << "the newcomer's link closed";
    ASSERT_GT(master.peer.GetPendingSends(readers.Link(1)), 0u) << "the newcomer's list was read";
    EXPECT_LE(most, master.AskBudget() + master.limits.queuedListBytes / 16);
}

// While a newcomer's list is read, the rooms may grow into half the budget's last quarter, the other
// half a margin for what the count lags what the links hold. A newcomer 150 ms each way reads a list
// past a megabyte: while it does, what the lists count and what the rooms may still grow by reach
// past the three quarters every ask may take, never past seven eighths. On a held clock.
TEST_F(MasterServerTest, ANewcomersListBeingReadLendsTheRoomsHalfTheLastQuarter)
{
    net_test::HeldLinkClock clock(2);
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(0, 16));
    masterserver::MasterServer& master = readers.master;
    net_test::Relay relay(master.address.port, 150, nullptr, "127.0.0.1", "127.9.0.1");
    SystemAddress to;
    ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relay.Port(), to));
    RawHost far(to, "127.0.0.1", size_t(16) << 20);
    std::vector<RawHost*> hosts = {&far};
    for (const auto& h : readers.hosts)
        hosts.push_back(h.get());
    ASSERT_TRUE(PumpRaw(master, hosts, [&] { return far.Connected(); }));
    far.Query("shooter");
    far.peer.Flush();
    size_t most = 0;
    ASSERT_TRUE(PumpRaw(master, hosts,
                        [&]
                        {
                            for (const auto& l : master.peer.GetPendingSendsOfAll())
                                if (l.first.ToString(false) == "127.9.0.1" && l.second.acknowledged > 0)
                                    most = std::max(most, master.QueuedListBytes() +
                                                              master.peer.GetSliceGrowthRoom());
                            return far.Heard(kIDDatabaseQueryReply) > 0;
                        }));
    EXPECT_GT(most, master.AskBudget());
    EXPECT_LE(most, master.limits.queuedListBytes / 8 * 7);
}

// Far readers that lose one in 20, and one in 5, of the master's datagrams that carry their list's
// slices, beside readers that fill the budget: ENet sends each lost datagram again, its wait doubling
// when the same one is lost again, so a list's last pieces may wait past eight round trips for it.
// Each lossy reader reads on and is not closed as stalled, and its list (about 320 KB, or 1.2 MiB
// for four far readers beside 100 near ones at one in 20) crosses within 40 of its round trips (well
// within, on the held clock whatever the machine). Counted without ENet's wait to send again, the
// readers losing one in 5 were closed with their last pieces unread. Beside 100 near readers a pass
// of the held clock (a near reader's round trip) is 40 ms: what the near readers read takes most of
// the test's real time, and a sanitizer's build runs several times slower.
TEST_F(MasterServerTest, LossyFarReadersAreNotClosedAsStalled)
{
    struct Case
    {
        int near, delayMs, far, hosts, dropEvery;
        uint64_t stepMs;
    };
    const Case cases[] = {{24, 150, 1, 4, 20, 20},
                          {24, 150, 1, 4, 5, 20},
                          {24, 500, 1, 4, 5, 20},
                          {100, 150, 4, 16, 20, 40},
                          {100, 150, 4, 4, 5, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.near) + " near, " + std::to_string(c.far) + " far " +
                     std::to_string(c.delayMs) + " ms each way, one in " + std::to_string(c.dropEvery) +
                     " lost");
        FarReadersBesideAReadingCrowd(c.near, c.delayMs, c.far, 40, c.hosts, c.dropEvery, 0, nullptr,
                                      c.stepMs);
    }
}

// A far reader (25 ms each way) reads a list past a megabyte, the lists' bytes full, when the whole
// process stops for past the reader's stall window and ENet's wait to send again as long again (the
// machine busy with other work: neither the master nor the reader runs meanwhile); as it runs again,
// a newcomer's ask waits for the master. The time the master did not run is no reader's: none was
// heard and nothing lost was sent again in it. The reader keeps its link and takes its list whole.
// The relay is pumped with the master, so that nothing moves in the stop. The stop (1.2 s) stays well
// within the reader's own link timeout (6 s), past which its link is gone and it reads no more. What
// ENet sends again at once after the stop (the reader's first burst, 100 KiB from this near) fits the
// relay's socket: from further, datagrams lost there wait for ENet's wait as the stop drew it out
// (3 s), and the reader is closed for that. On a machine busy enough that the reader gets no turn
// for past its stall window after the stop, the master may still close it for its own wait (unread
// for less than the stop): no close counts the stop.
TEST_F(MasterServerTest, TheTimeTheMasterDidNotRunCountsAgainstNoReader)
{
    {
        LargeListReaders readers;
        ASSERT_NO_FATAL_FAILURE(readers.Make(1, 16));
        masterserver::MasterServer& master = readers.master;
        std::vector<std::string> closings;
        master.log = [&](const std::string& line)
        {
            if (line.find("closed the link") != std::string::npos)
                closings.push_back(line);
        };
        // Pumped with the master, so that it stops with the process too.
        net_test::Relay relay(master.address.port, 25, nullptr, "127.0.0.1", "127.0.9.1", nullptr, nullptr,
                              nullptr, true);
        SystemAddress to;
        ASSERT_TRUE(SystemAddress::FromText("127.0.0.1", relay.Port(), to));
        RawHost far(to, "127.0.0.1", size_t(16) << 20);
        std::vector<RawHost*> hosts = Pointers(readers.hosts);
        hosts.push_back(&far);
        auto pump = [&](const std::function<bool()>& done, int timeoutMs)
        {
            return PumpRaw(
                master, hosts,
                [&]
                {
                    relay.Pump();
                    return done();
                },
                timeoutMs);
        };
        ASSERT_TRUE(pump([&] { return far.Connected(); }, 60000));
        SystemAddress seen;
        ASSERT_TRUE(SystemAddress::FromText("127.0.9.1", 0, seen));
        auto farLink = [&]
        {
            for (const auto& l : master.peer.GetPendingSendsOfAll())
                if (l.first.binaryAddress == seen.binaryAddress)
                    return l;
            return std::pair<const SystemAddress, Peer::PendingSends>();
        };
        far.Query("shooter");
        ASSERT_TRUE(pump([&] { return master.QueuedListBytes() > 0; }, 60000));
        master.limits.queuedListBytes = master.QueuedListBytes() + 1024;
        // Stopped once the reader has read some of it.
        ASSERT_TRUE(pump([&] { return farLink().second.acknowledged > 0; }, 60000));
        ASSERT_GT(farLink().second.pieces, 0u) << "the list came before the stop";
        const uint64_t window = std::max<uint64_t>(
            500, 8 * static_cast<uint64_t>(std::max(0, master.peer.GetAveragePing(farLink().first))));
        // The relay holds what comes meanwhile while the master takes what it had passed on and looks
        // at the link (a look every 100 ms), so that its first look after the stop hears nothing new
        // from the reader: a stop counted against it would find it stalled there.
        const uint64_t held = PeerTimeMs();
        ASSERT_TRUE(PumpRaw(
            master, hosts, [&] { return PeerTimeMs() >= held + 150; }, 60000));
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * window + 200));
        readers.links[0]->Query("shooter");
        readers.links[0]->peer.Flush();
        bool closed = false;
        ASSERT_TRUE(pump(
            [&]
            {
                closed = closed || master.LinksOf(seen.binaryAddress) == 0;
                return closed || far.Heard(kIDDatabaseQueryReply) > 0;
            },
            60000));
        const uint64_t stop = 2 * window + 200;
        for (const std::string& line : closings)
        {
            const size_t at = line.find("unread for ");
            ASSERT_NE(std::string::npos, at) << line;
            EXPECT_LT(std::strtoull(line.c_str() + at + 11, nullptr, 10), stop) << line;
        }
        if (closed)
            return;
        ASSERT_EQ(far.Heard(kIDDatabaseQueryReply), 1);
        EXPECT_GT(far.heard.back().data.size(), size_t(1) << 20);
    }
}

// 400 readers at once, each with a small reply still on its way (the master's answer to a game type
// it does not have), ask a list past a megabyte: each list waits behind the reply (the other side
// takes no message past what it lets a link's messages hold) and starts slicing only once the reply
// is acknowledged. Each counts the first room it will take from its ask on, so the lists sent are
// no more than the budget that asks may take holds at their first rooms (40 here), the rest wait,
// and once every link is read what the lists held stayed within the budget. Counted from its slicing
// only, each held a piece or two until then, and every one of the 400 went.
TEST_F(MasterServerTest, ListsHeldBackBehindAReplyCountTheirFirstRoomsFromTheirAsks)
{
    // Held, so that no reader stalls while the test services the others.
    net_test::HeldLinkClock clock(2);
    LargeListReaders readers;
    ASSERT_NO_FATAL_FAILURE(readers.Make(0, 16));
    masterserver::MasterServer& master = readers.master;
    std::vector<std::unique_ptr<RawHost>> links;
    for (int i = 0; i < 400; ++i)
        links.emplace_back(new RawHost(master.address, Spread(1000 + i), size_t(16) << 20));
    std::vector<RawHost*> hosts = Pointers(links);
    for (const auto& h : readers.hosts)
        hosts.push_back(h.get());
    ASSERT_TRUE(PumpRaw(master, hosts, [&] { return AllConnected(Pointers(links)); }));
    // From here neither the master's peer nor the readers are serviced until every ask is judged:
    // time is the test's own.
    const uint64_t now = PeerTimeMs() + 1000;
    BitStream none;
    WriteQueryRequest(none, "none");
    for (size_t i = 0; i < links.size(); ++i)
    {
        master.Handle(Request(links[i]->peer.GetInternalID(), none), now);
        ASSERT_GT(master.peer.GetPendingSends(links[i]->peer.GetInternalID()), 0u) << i;
    }
    const size_t first =
        master.HeldPieces(masterserver::MasterServer::Pieces(kSlicesFirstHeld + kSliceBytes)) *
        masterserver::MasterServer::kPieceKeepBytes;
    // The first list's copy, and forty first rooms: the budget that asks may take.
    ASSERT_TRUE(AskedList(master, links[0]->peer.GetInternalID(), now));
    ASSERT_GT(master.SharedListBytes(), size_t(1) << 20);
    master.limits.queuedListBytes = (master.SharedListBytes() + 40 * first) / 3 * 4 + 4;
    const size_t budget = master.AskBudget();
    size_t sent = 1;
    for (size_t i = 1; i < links.size(); ++i)
        sent += AskedList(master, links[i]->peer.GetInternalID(), now) ? 1 : 0;
    EXPECT_LE(master.SharedListBytes() + sent * first, budget) << sent << " lists sent";
    EXPECT_GE(master.QueuedListBytes(), master.SharedListBytes() + sent * first);
    EXPECT_GT(sent, 0u);
    // Every reader reads from here: what the lists hold, counted from the peer's links, stays within
    // the budget.
    size_t peak = 0;
    ASSERT_TRUE(PumpRaw(
        master, hosts,
        [&]
        {
            size_t held = master.SharedListBytes();
            for (const auto& l : master.peer.GetPendingSendsOfAll())
                held += master.HeldPieces(std::min(
                            l.second.pieces,
                            std::max(l.second.handed, masterserver::MasterServer::Pieces(l.second.room)))) *
                        masterserver::MasterServer::kPieceKeepBytes;
            peak = std::max(peak, held);
            size_t heard = 0;
            for (const auto& l : links)
                heard += l->Heard(kIDDatabaseQueryReply) > 0;
            return heard >= sent;
        },
        120000));
    EXPECT_LE(peak, master.limits.queuedListBytes) << "the lists held " << peak << " bytes";
}

// Readers of one game type on many networks, on links that do not read yet, each asking its list:
// every one is sent it, one copy of its bytes held and counted for all. With the lists'
// bytes past half the budget, the copy goes on being shared after a row changes, but a host that
// has just registered is sent a list that holds its row. Time is the test's own: no reader is slow.
TEST_F(MasterServerTest, ReadersOfAGameTypeShareOneCopyOfItsList)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    const std::vector<uint8_t> listed = asker->heard.back().data;
    master.limits.queuedListBytes = list * 60;

    std::vector<std::unique_ptr<RawHost>> readers;
    for (int i = 0; i < 40; ++i)
        readers.emplace_back(new RawHost(master.address, Spread(i)));
    RawHost newcomer(master.address, Spread(40)), later(master.address, Spread(41));
    std::vector<RawHost*> all = Pointers(readers);
    all.push_back(&newcomer);
    all.push_back(&later);
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
    // From here the master's peer is not serviced: what it sends waits for its links.
    const uint64_t now = PeerTimeMs() + 1000;
    auto ask = [&](RawHost& r) { return AskedList(master, r.peer.GetInternalID(), now); };
    for (size_t i = 0; i < readers.size(); ++i)
        ASSERT_TRUE(ask(*readers[i])) << i;
    EXPECT_EQ(master.SharedListBytes(), list);
    EXPECT_LE(master.QueuedListBytes(), master.limits.queuedListBytes);
    EXPECT_GT(master.QueuedListBytes(), master.limits.queuedListBytes / 2);

    // A newcomer registers and asks: its list holds its row. A reader that changed nothing shares
    // the copy it was made into.
    std::vector<DatabaseCell> cells = {Cell(kCellNumeric, 0),  Cell(kCellString, 0, "g"),
                                       Cell(kCellNumeric, 1),  Cell(kCellNumeric, 4),
                                       Cell(kCellNumeric, 0),  Cell(kCellBinary, 0, "", IPField(Spread(40))),
                                       Cell(kCellNumeric, 22), Cell(kCellString, 0, "")};
    BitStream row;
    WriteUpdateRowRequest(row, "shooter", cells, false, 0);
    master.Handle(Request(newcomer.peer.GetInternalID(), row), now);
    ASSERT_EQ(master.tables["shooter"].size(), 41u);
    const size_t copies = master.SharedListBytes();
    ASSERT_TRUE(ask(newcomer));
    EXPECT_GT(master.SharedListBytes(), copies);
    // Another host's row changes: a later reader is sent the newcomer's copy all the same.
    master.Handle(Request(host.peer.GetInternalID(), row), now);
    ASSERT_EQ(master.tables["shooter"].size(), 42u);
    const size_t both = master.SharedListBytes();
    ASSERT_TRUE(ask(later));
    EXPECT_EQ(master.SharedListBytes(), both);

    // Every reader reads its list whole.
    ASSERT_TRUE(PumpRaw(master, all,
                        [&]
                        {
                            for (RawHost* r : all)
                                if (r->Heard(kIDDatabaseQueryReply) != 1)
                                    return false;
                            return true;
                        }));
    for (const auto& r : readers)
        EXPECT_EQ(r->heard.back().data, listed);
    EXPECT_TRUE(net_test::ListsRowFrom(newcomer.heard.back().data, Spread(40)));
    EXPECT_TRUE(net_test::ListsRowFrom(later.heard.back().data, Spread(40)));
}

// An address whose asks are dropped (here on a link that holds a list it does not read) still asks:
// 30 s on it is no newcomer, and the budget's last quarter is not its, while an address that has
// asked nothing is sent its list. Time is the test's own.
TEST_F(MasterServerTest, AnAddressWhoseAsksAreDroppedIsNoNewcomer)
{
    masterserver::MasterServer::Limits limits = ListLimits();
    // A link holding one list is sent no other.
    limits.pendingPerLink = 40;
    masterserver::MasterServer master("127.0.0.1", 0, limits);
    RawHost host(master.address, "127.0.0.2");
    std::unique_ptr<RawHost> asker;
    size_t list = 0;
    ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
    RawHost full(master.address, Spread(0)), other(master.address, Spread(0)),
        newcomer(master.address, Spread(1));
    std::vector<RawHost*> all = {&full, &other, &newcomer};
    ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected(all); }));
    // From here the master's peer is not serviced: what it sends waits for its links.
    uint64_t now = PeerTimeMs() + 1000;
    auto ask = [&](RawHost& r) { return AskedList(master, r.peer.GetInternalID(), now); };
    ASSERT_TRUE(ask(full));
    const size_t one = master.QueuedListBytes();
    // One list and three tenths: three quarters of it do not hold one list.
    master.limits.queuedListBytes = one * 13 / 10;
    for (int s = 1; s <= 31; ++s)
    {
        now += 1000;
        EXPECT_FALSE(ask(full)) << s;
    }
    // The full link goes: its list's copy is still held (its peer has not let it go), and what the
    // address counted is gone. Its other link's ask finds room only within the last quarter.
    PeerPacket gone;
    gone.local = true;
    gone.sender = full.peer.GetInternalID();
    gone.data = {kIDConnectionLost};
    master.Handle(gone, now);
    EXPECT_FALSE(ask(other));
    EXPECT_TRUE(ask(newcomer));
}

// A reader whose ask closes a slow reader that is the game type's host, to make room, is sent the
// list as it is once the link is gone: without that host's rows, or word that the type has no hosts
// when they were its only ones. Time is the test's own.
TEST_F(MasterServerTest, AListMadeRoomForListsNoHostClosedForIt)
{
    for (const bool otherHost : {false, true})
    {
        SCOPED_TRACE(otherHost ? "another host stays" : "the only host goes");
        masterserver::MasterServer::Limits limits = ListLimits();
        masterserver::MasterServer master("127.0.0.1", 0, limits);
        RawHost host(master.address, "127.0.0.2");
        std::unique_ptr<RawHost> asker;
        size_t list = 0;
        ASSERT_NO_FATAL_FAILURE(FortyLargeRows(master, host, &asker, &list));
        RawHost other(master.address, Spread(1)), reader(master.address, Spread(2));
        std::vector<RawHost*> all = {&host, asker.get(), &other, &reader};
        ASSERT_TRUE(PumpRaw(master, all, [&] { return AllConnected({&other, &reader}); }));
        if (otherHost)
        {
            other.Register("shooter", IPField(Spread(1)));
            ASSERT_TRUE(PumpRaw(master, all, [&] { return master.tables["shooter"].size() == 41; }));
        }
        // From here the master's peer is not serviced: the host's list waits for its link.
        uint64_t now = PeerTimeMs() + 1000;
        BitStream query;
        WriteQueryRequest(query, "shooter");
        master.Handle(Request(host.peer.GetInternalID(), query), now);
        ASSERT_GT(master.peer.GetPendingSends(host.peer.GetInternalID()), 1u);
        // Two seconds on (the host's copy no longer goes once rows change), the reader's list fits
        // only once the host's link is closed.
        now += 2000;
        master.limits.queuedListBytes =
            master.QueuedListBytes() + (master.QueuedListBytes() - master.SharedListBytes()) / 2;
        master.Handle(Request(reader.peer.GetInternalID(), query), now);
        ASSERT_FALSE(master.peer.IsConnected(host.peer.GetInternalID()));
        ASSERT_EQ(master.tables.count("shooter"), otherHost ? 1u : 0u);

        ASSERT_TRUE(PumpRaw(
            master, {&other, &reader},
            [&] { return reader.Heard(kIDDatabaseQueryReply) + reader.Heard(kIDDatabaseUnknownTable) > 0; }));
        if (!otherHost)
        {
            EXPECT_EQ(reader.Heard(kIDDatabaseUnknownTable), 1);
            EXPECT_EQ(reader.Heard(kIDDatabaseQueryReply), 0);
            continue;
        }
        ASSERT_EQ(reader.Heard(kIDDatabaseQueryReply), 1);
        const PeerPacket& reply = reader.heard.back();
        EXPECT_TRUE(net_test::ListsRowFrom(reply.data, Spread(1)));
        EXPECT_FALSE(net_test::ListsRowFrom(reply.data, "127.0.0.2"));
    }
}
} // namespace master_test
