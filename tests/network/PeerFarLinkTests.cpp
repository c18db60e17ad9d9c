// How a large message crosses a far link: counted in round trips of the link as the relay carries
// them (a causal count), never in milliseconds, on a held clock that the peers, ENet and the relays
// all count on, moved on at each pass of the test (all but one): the same however fast the machine
// runs.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
#include "tests/network/LoopbackRelay.h"
#include "tests/network/PeerTestTiming.h"

namespace
{
struct Crossing
{
    bool came = false;
    bool whole = false;
    bool linkKept = false;
    uint64_t rounds = 0;
    // The small messages sent behind the large one that came, and whether in their order after it.
    int behind = 0;
    bool inOrder = true;
    // ENet's window for the link before the send, the most while the slices went, and once they
    // were all acknowledged.
    size_t windowBefore = 0, windowMost = 0, windowAfter = 0;
    // The link's room for slices (and the slice that may pass it): the most, and the last seen
    // while the message was being sliced.
    size_t roomMost = 0, roomLast = 0;
    // The most the room would grow to by what the link says it wants, and the longest round trip
    // the link had meanwhile.
    size_t wantedMost = 0;
    uint32_t tripMost = 0;
    // The most that ENet held of the link's datagrams past what the peer counted of the link's room
    // (its first and its growth) and two slices that may pass it; and whether the room shrank.
    size_t heldPastCounted = 0;
    bool shrank = false;
};

// The message came whole on a link kept, and the small messages sent behind it all came after it,
// in their order.
void ExpectWholeAndInOrder(const Crossing& crossing, int behind)
{
    EXPECT_TRUE(crossing.whole);
    EXPECT_TRUE(crossing.linkKept);
    EXPECT_EQ(crossing.behind, behind);
    EXPECT_TRUE(crossing.inOrder);
}

struct CrossOptions
{
    // The server's datagrams the relay drops, and holds past those after them.
    net_test::Relay::Filter drop;
    net_test::Relay::Hold hold;
    // Small reliable messages sent right behind the large one.
    int behind = 0;
    // Called at every pass with the rounds since the send.
    std::function<void(net_test::Relay&, uint64_t)> during;
    // The server's pace for its rooms (see Peer::SetSlicePace); 0 leaves it unset.
    size_t pace = 0;
};

// A server sends one message of `size` bytes to a client that joined through a relay of `delayMs`
// each way, as soon as the client has named itself; the relay drops the server's datagrams that
// `drop` picks. The rounds are those between the send and the message's arrival: the message went
// within that many round trips of the link.
Crossing Cross(int delayMs, size_t size, const CrossOptions& options)
{
    net_test::HeldLinkClock clock(1);
    Crossing result;
    Peer server, client;
    for (Peer* p : {&server, &client})
        p->SetMessageLimits(16 << 20, 16 << 20, 16 << 20);
    if (!server.Startup(4, 0, "127.0.0.1") || !client.Startup(1, 0, "127.0.0.1", false))
        return result;
    server.SetMaximumIncomingConnections(2);
    if (options.pace != 0)
        server.SetSlicePace(options.pace);
    net_test::Relay relay(server.GetBoundPort(), delayMs, nullptr, "127.0.0.1", "127.0.71.1", nullptr,
                          options.drop, options.hold);
    if (!client.Connect("127.0.0.1", relay.Port(), ""))
        return result;
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + i / 977);
    bool sent = false, settled = false;
    uint64_t sentAt = 0, cameAt = 0;
    SystemAddress to;
    // Bounded in time only so that a fault ends the test: a join and a few megabytes take a few
    // seconds at these delays.
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 180000;
    while (net_test::HeldLinkClock::WaitMs() < end && !settled)
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection && !sent)
            {
                sentAt = relay.Round();
                to = p->sender;
                result.windowBefore = server.GetPendingSendsOf(to).window;
                sent = server.Send(bytes.data(), bytes.size(), kReliableOrdered, to, false);
                for (int i = 0; i < options.behind; ++i)
                {
                    const uint8_t small[3] = {0xC5, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
                    sent = sent && server.Send(small, sizeof small, kReliableOrdered, to, false);
                }
            }
        while (std::unique_ptr<PeerPacket> p = client.Receive())
            if (!p->local && p->data.size() == size)
            {
                result.came = true;
                result.whole = p->data == bytes;
                result.rounds = relay.Round() - sentAt;
                cameAt = relay.Round();
            }
            else if (!p->local && p->data.size() == 3 && p->data[0] == 0xC5)
            {
                result.inOrder =
                    result.inOrder && result.came && p->data[1] + 256 * p->data[2] == result.behind;
                ++result.behind;
            }
        if (sent)
        {
            const Peer::PendingSends pending = server.GetPendingSendsOf(to);
            result.windowMost = std::max(result.windowMost, pending.window);
            result.roomMost = std::max(result.roomMost, pending.room);
            if (pending.room > 0)
            {
                result.shrank = result.shrank || pending.room < result.roomLast;
                result.roomLast = pending.room;
                result.wantedMost = std::max(result.wantedMost, pending.room - kSliceBytes + pending.wants);
            }
            result.tripMost = std::max(result.tripMost, pending.roundTrip);
            // A datagram of slices carries at least 1 200 bytes.
            const size_t held = pending.handed * 1200;
            const size_t counted = server.GetSliceGrowth() + kSlicesFirstHeld + 2 * kSliceBytes;
            result.heldPastCounted = std::max(result.heldPastCounted, held - std::min(held, counted));
            if (options.during)
                options.during(relay, relay.Round() - sentAt);
        }
        // Once it came, a few round trips for the last acknowledgements and the small ones.
        if (result.came && (relay.Round() > cameAt + 4 ||
                            (result.behind == options.behind && server.GetPendingSendsOf(to).handed == 0)))
            settled = true;
        net_test::HeldLinkClock::Pass(0);
    }
    result.windowAfter = sent ? server.GetPendingSendsOf(to).window : 0;
    result.linkKept = sent && server.IsConnected(to);
    client.Shutdown(0);
    server.Shutdown(0);
    return result;
}

Crossing Cross(int delayMs, size_t size, const net_test::Relay::Filter& drop = nullptr)
{
    CrossOptions options;
    options.drop = drop;
    return Cross(delayMs, size, options);
}
} // namespace

// A link's room for slices starts by its round trip and grows four times a round trip while nothing
// is lost, and the slices go paced, so a megabyte crosses a far link in two round trips (three at
// most), at 300 ms and at 1 s; four megabytes in a few more, the room held at a megabyte. ENet's own
// window of 64 KiB took 17 round trips for the megabyte, 65 for four.
// The held clock the far links run on moves on its own only where a loop spins on it while waiting
// on its sockets (a peer's shutdown waiting for its goodbyes): a pass of the test's pumps that reads
// it many times and takes over a second of a slow or busy machine's time leaves it where it was, so
// no stall or resend window passes in it.
TEST(PeerFarLink, TheHeldClockMovesOnItsOwnOnlyInALoopWaitingOnItsSockets)
{
    net_test::HeldLinkClock clock(1);
    Peer peer;
    ASSERT_TRUE(peer.Startup(1, 0, "127.0.0.1", false));
    net_test::HeldLinkClock::Pass(0);
    const uint64_t at = PeerTimeMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (int i = 0; i < 1000; ++i)
        PeerTimeMs();
    EXPECT_EQ(PeerTimeMs(), at);
    for (int i = 0; i < 200; ++i)
    {
        peer.WaitForTraffic(1);
        PeerTimeMs();
    }
    EXPECT_GT(PeerTimeMs(), at);
}

TEST(PeerFarLink, AMegabyteCrossesAFarLinkInAFewRoundTrips)
{
    struct Case
    {
        int delayMs;
        size_t size;
        uint64_t most;
    };
    for (const Case& c : {Case{150, 1 << 20, 3}, Case{500, 1 << 20, 3}, Case{150, 4 << 20, 7}})
    {
        SCOPED_TRACE(std::to_string(c.delayMs) + " ms each way, " + std::to_string(c.size) + " bytes");
        const Crossing crossing = Cross(c.delayMs, c.size);
        ASSERT_TRUE(crossing.came);
        EXPECT_TRUE(crossing.whole);
        EXPECT_TRUE(crossing.linkKept);
        EXPECT_LE(crossing.rounds, c.most);
    }
}

// One datagram in a hundred of the server's dropped on the way: ENet sends each again, the room halves
// once for the burst and the slices behind a lost one go on, so the megabyte still crosses in a few
// round trips (ENet's first timeout is about three round trips), the link kept; ENet's own window
// took 17 round trips.
TEST(PeerFarLink, AMegabyteCrossesAFarLinkThatLosesOneDatagramInAHundred)
{
    uint64_t seen = 0;
    const Crossing crossing = Cross(150, 1 << 20, [&](const uint8_t*, size_t) { return ++seen % 100 == 50; });
    ASSERT_TRUE(crossing.came);
    EXPECT_TRUE(crossing.whole);
    EXPECT_TRUE(crossing.linkKept);
    EXPECT_LE(crossing.rounds, 8u);
}

// A room that halves as ENet sends a datagram again keeps counting, in the peer's growth, what it
// gave up while those bytes are still on their way: given back at once, another room could be given
// them while ENet still holds them (the lists' bytes passed their budget on the master).
// Two megabytes 150 ms away losing one datagram in 50: ENet never holds more than the peer counts
// (57 KB more when given back at once).
TEST(PeerFarLink, ARoomThatHalvesOnALossCountsWhatIsStillOnItsWay)
{
    uint64_t seen = 0;
    const Crossing crossing = Cross(150, 2 << 20, [&](const uint8_t*, size_t) { return ++seen % 50 == 25; });
    ASSERT_TRUE(crossing.came);
    EXPECT_TRUE(crossing.whole);
    EXPECT_TRUE(crossing.shrank);
    EXPECT_EQ(crossing.heldPastCounted, 0u);
}

// A far link's room held by the pace (a kilobyte a millisecond of its round trip at 300 ms, half a
// kilobyte at 1 s, where its most would be a megabyte): it never wants to grow past what its round
// trip takes at that pace, so a master holding the growth wanted for it keeps no more from other
// asks than the room may take; and the megabyte still crosses whole, the link kept.
TEST(PeerFarLink, AFarLinkHeldByThePaceWantsNoMoreThanThePaceLetsItHold)
{
    const std::pair<int, size_t> cases[] = {{150, 1024}, {500, 512}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " ms each way, " + std::to_string(c.second) + " bytes a ms");
        CrossOptions options;
        options.pace = c.second;
        const Crossing crossing = Cross(c.first, 1 << 20, options);
        ASSERT_TRUE(crossing.came);
        ExpectWholeAndInOrder(crossing, 0);
        EXPECT_GT(crossing.wantedMost, kSlicesFirstHeld);
        EXPECT_LE(crossing.wantedMost, std::max(kSlicesFirstHeld, c.second * crossing.tripMost))
            << "round trips up to " << crossing.tripMost << " ms";
    }
}

// Once the slices are all acknowledged the link has ENet's window back as it was agreed (it was
// left at the room's width until the link next sent), and small reliable messages sent behind the
// large one come after it, in their order: at 300 ms and at 1 s, a megabyte and sixteen.
TEST(PeerFarLink, ALinksWindowComesBackOnceItsSlicesAreThroughAndMessagesBehindKeepTheirOrder)
{
    struct Case
    {
        int delayMs;
        size_t size;
    };
    for (const Case& c : {Case{150, 1 << 20}, Case{500, 1 << 20}, Case{500, 16 << 20}})
    {
        SCOPED_TRACE(std::to_string(c.delayMs) + " ms each way, " + std::to_string(c.size) + " bytes");
        CrossOptions options;
        options.behind = 200;
        const Crossing crossing = Cross(c.delayMs, c.size, options);
        ASSERT_TRUE(crossing.came);
        ExpectWholeAndInOrder(crossing, options.behind);
        EXPECT_GT(crossing.windowMost, crossing.windowBefore);
        EXPECT_EQ(crossing.windowAfter, crossing.windowBefore);
        // Sixteen megabytes at a megabyte a round trip, a few more for the first.
        EXPECT_LE(crossing.rounds, c.size / (1 << 20) + 6);
    }
}

// Five in a hundred of the server's datagrams dropped and five in a hundred held half a delay past
// those after them: ENet sends the lost again and puts the rest in order, the room halves once a
// burst, and the message comes whole, the link kept and its window back, at 300 ms and at 1 s.
TEST(PeerFarLink, AMessageCrossesAFarLinkThatLosesAndReordersFiveDatagramsInAHundred)
{
    struct Case
    {
        int delayMs;
        size_t size;
    };
    for (const Case& c : {Case{150, 2 << 20}, Case{500, 1 << 20}})
    {
        SCOPED_TRACE(std::to_string(c.delayMs) + " ms each way, " + std::to_string(c.size) + " bytes");
        uint32_t seed = 12345;
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        CrossOptions options;
        options.behind = 50;
        options.drop = [&](const uint8_t*, size_t) { return next() % 100 < 5; };
        options.hold = [&](const uint8_t*, size_t) -> uint64_t
        { return next() % 100 < 5 ? static_cast<uint64_t>(c.delayMs / 2) : 0; };
        const Crossing crossing = Cross(c.delayMs, c.size, options);
        ASSERT_TRUE(crossing.came);
        ExpectWholeAndInOrder(crossing, options.behind);
        EXPECT_EQ(crossing.windowAfter, crossing.windowBefore);
    }
}

// A link whose round trip changes mid-message: one that goes far after two round trips nearby grows
// its room on past a near link's most (it was held there, 128 KiB, and the datagrams ENet sends
// again as its round trip grows keep it from growing fast); one that comes near after three gives
// back what its room holds past a near link's most.
TEST(PeerFarLink, ALinkWhoseRoundTripChangesMidMessageTakesTheRoomOfItsRoundTripNow)
{
    struct Case
    {
        int fromMs, toMs;
        uint64_t after;
    };
    for (const Case& c : {Case{5, 150, 2}, Case{150, 5, 3}})
    {
        SCOPED_TRACE(std::to_string(c.fromMs) + " ms each way, then " + std::to_string(c.toMs));
        CrossOptions options;
        options.during = [&](net_test::Relay& relay, uint64_t rounds)
        {
            if (rounds >= c.after)
                relay.SetDelay(c.toMs);
        };
        const Crossing crossing = Cross(c.fromMs, 4 << 20, options);
        ASSERT_TRUE(crossing.came);
        EXPECT_TRUE(crossing.whole);
        EXPECT_TRUE(crossing.linkKept);
        EXPECT_EQ(crossing.windowAfter, crossing.windowBefore);
        if (c.toMs > c.fromMs)
            EXPECT_GT(crossing.roomMost, kSlicesNearHeld + kSliceBytes);
        else
        {
            EXPECT_GT(crossing.roomMost, kSlicesNearHeld + kSliceBytes);
            EXPECT_LE(crossing.roomLast, kSlicesNearHeld + kSliceBytes);
        }
    }
}

// A server for `count` clients and two spare slots, and its clients, started; every message limit
// 4 MiB.
void StartServerAndClients(Peer& server, std::vector<std::unique_ptr<Peer>>& clients, int count)
{
    server.SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
    ASSERT_TRUE(server.Startup(count + 2, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(count + 2);
    for (int i = 0; i < count; ++i)
    {
        clients.emplace_back(new Peer);
        clients.back()->SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
        ASSERT_TRUE(clients.back()->Startup(1, 0, "127.0.0.1", false));
    }
}

// Sixty-four far links at once from one server (500 ms each way), one message of a megabyte to
// all: the half that read take it whole within a few round trips; the half that stopped reading
// once it was sent hold no more than a far link's start room each, and ENet's window for them no
// wider, whatever the rooms of those that read grew to; they end as lost, as a link that does not
// read always has, and the peer is left with no growth and nothing held.
TEST(PeerFarLink, SixtyFourFarLinksAtOnceHoldTheirRoomsWhetherOrNotTheyRead)
{
    net_test::HeldLinkClock clock(5);
    const int kLinks = 64;
    Peer server;
    std::vector<std::unique_ptr<Peer>> clients;
    ASSERT_NO_FATAL_FAILURE(StartServerAndClients(server, clients, kLinks));
    std::vector<std::unique_ptr<net_test::Relay>> relays;
    for (int i = 0; i < kLinks; ++i)
    {
        // Each link's back address ends in i + 1: those that stop reading end in an even number.
        relays.emplace_back(new net_test::Relay(server.GetBoundPort(), 500, nullptr, "127.0.0.1",
                                                "127.0.72." + std::to_string(1 + i)));
        ASSERT_TRUE(clients[i]->Connect("127.0.0.1", relays.back()->Port(), ""));
    }
    std::vector<uint8_t> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 1013);
    int joined = 0, whole = 0, lost = 0;
    std::vector<bool> came(kLinks, false);
    bool sent = false;
    size_t quietRoomMost = 0, quietWindowMost = 0;
    uint64_t sentAt = 0, rounds = 0;
    // Bounded in time only so that a fault ends the test: ENet gives up on a link that acknowledges
    // nothing within its 30 s.
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 150000;
    while (net_test::HeldLinkClock::WaitMs() < end && (whole < kLinks / 2 || lost < kLinks / 2))
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection)
                ++joined;
            else if (p->local && !p->data.empty() && p->data[0] == kIDConnectionLost)
                ++lost;
        for (int i = 0; i < kLinks; ++i)
        {
            if (sent && i % 2 == 1)
                continue;
            while (std::unique_ptr<PeerPacket> p = clients[i]->Receive())
                if (!p->local && p->data.size() == bytes.size() && !came[i])
                {
                    came[i] = true;
                    whole += p->data == bytes ? 1 : 0;
                    rounds = std::max(rounds, relays[i]->Round() - sentAt);
                }
        }
        if (!sent && joined == kLinks)
        {
            sentAt = relays[0]->Round();
            sent = server.Send(bytes.data(), bytes.size(), kReliableOrdered, SystemAddress(), true);
            ASSERT_TRUE(sent);
        }
        if (sent)
            for (const auto& entry : server.GetPendingSendsOfAll())
                if ((ntohl(entry.first.binaryAddress) & 0xff) % 2 == 0)
                {
                    quietRoomMost = std::max(quietRoomMost, entry.second.room);
                    quietWindowMost = std::max(quietWindowMost, entry.second.window);
                }
        net_test::HeldLinkClock::Pass(0);
    }
    EXPECT_EQ(joined, kLinks);
    EXPECT_EQ(whole, kLinks / 2);
    EXPECT_LE(rounds, 4u);
    EXPECT_EQ(lost, kLinks / 2);
    EXPECT_GT(quietRoomMost, kSlicesFirstHeld + kSliceBytes);
    EXPECT_LE(quietRoomMost, kSlicesStartHeld + kSliceBytes);
    EXPECT_LE(quietWindowMost, kSlicesStartHeld + 2 * kSliceBytes);
    for (int i = 0; i < 200 && server.GetSliceGrowth() > 0; ++i)
        server.Receive();
    EXPECT_EQ(server.GetSliceGrowth(), 0u);
    EXPECT_EQ(server.GetPendingSendsOfAll().size(), static_cast<size_t>(kLinks / 2));
    for (const auto& entry : server.GetPendingSendsOfAll())
        EXPECT_EQ(entry.second.pieces, entry.second.handed);
}

// A far link that stops reading mid-message, its room grown: what ENet holds of it stays within the
// most a room may be, the room halves as ENet sends its slices again, and the link ends as lost when
// ENet gives up on it, as one that does not read always has, leaving the peer no growth.
TEST(PeerFarLink, AFarLinkThatStopsReadingMidMessageStaysBoundedAndEndsAsLost)
{
    net_test::HeldLinkClock clock(5);
    Peer server, client;
    for (Peer* p : {&server, &client})
        p->SetMessageLimits(16 << 20, 16 << 20, 16 << 20);
    ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
    ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1", false));
    server.SetMaximumIncomingConnections(2);
    net_test::Relay relay(server.GetBoundPort(), 500, nullptr, "127.0.0.1", "127.0.71.1");
    ASSERT_TRUE(client.Connect("127.0.0.1", relay.Port(), ""));
    std::vector<uint8_t> bytes(16 << 20, 0x5A);
    bool sent = false, lost = false;
    uint64_t sentAt = 0;
    size_t roomMost = 0, windowMost = 0, roomStopped = 0, roomLast = 0;
    SystemAddress to;
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 150000;
    while (net_test::HeldLinkClock::WaitMs() < end && !lost)
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection && !sent)
            {
                to = p->sender;
                sentAt = relay.Round();
                sent = server.Send(bytes.data(), bytes.size(), kReliableOrdered, to, false);
                ASSERT_TRUE(sent);
            }
            else if (p->local && !p->data.empty() && p->data[0] == kIDConnectionLost)
                lost = true;
        // Three round trips read, then nothing.
        const bool reading = !sent || relay.Round() < sentAt + 3;
        if (reading)
            while (client.Receive())
            {
            }
        if (sent && !lost)
        {
            const Peer::PendingSends pending = server.GetPendingSendsOf(to);
            roomMost = std::max(roomMost, pending.room);
            windowMost = std::max(windowMost, pending.window);
            if (reading)
                roomStopped = pending.room;
            if (pending.room > 0)
                roomLast = pending.room;
        }
        net_test::HeldLinkClock::Pass(0);
    }
    EXPECT_TRUE(lost);
    EXPECT_GT(roomStopped, kSlicesStartHeld + kSliceBytes);
    EXPECT_LE(roomMost, kSlicesHeld + kSliceBytes);
    EXPECT_LE(windowMost, kSlicesHeld + 2 * kSliceBytes);
    EXPECT_LT(roomLast, roomStopped);
    EXPECT_EQ(server.GetSliceGrowth(), 0u);
    client.Shutdown(0);
    server.Shutdown(0);
}

// Each near link (near[i], known at the server by the last byte of its address, 1 + i) is sent its next
// message as soon as the last one came; false when a send failed.
static bool ReadOnNearLinks(Peer& server, std::vector<std::unique_ptr<Peer>>& near,
                            const std::map<uint32_t, SystemAddress>& links, const std::vector<uint8_t>& bytes,
                            int& read)
{
    bool sent = true;
    for (size_t i = 0; i < near.size(); ++i)
        while (std::unique_ptr<PeerPacket> p = near[i]->Receive())
            if (!p->local && p->data.size() == bytes.size())
            {
                ++read;
                auto link = links.find(static_cast<uint32_t>(1 + i));
                sent &= link != links.end() &&
                        server.Send(bytes.data(), bytes.size(), kReliableOrdered, link->second, false);
            }
    return sent;
}

// Twelve near links (10 ms each way) read messages of a megabyte one after another, their rooms
// grown to their most, and hold all of the peer's room for growth; a far link then takes a message
// of 1.4 MiB (150 and 500 ms each way). The near rooms' acknowledgements come back many times for
// each of the far one's: while the far room waits for growth it earned (its first burst, what its
// acknowledgements grow it by), each byte a near room grows by keeps a byte of it for the far room,
// until all it waits for is kept. Checked at every look, whatever the speed of the machine: what it
// waits for that is not kept shrinks by what the near rooms grew by since the last look, and grows
// only by what its own acknowledgements earned meanwhile. The message crosses whole, every near link
// reads on, and what the rooms grew by stays within the room for growth. Taken by whichever room
// looks first, what came free went to near rooms while the far room waited for as much (39 to 98
// KiB more than its acknowledgements earned at a look), and the message took 2 or 3 round trips.
// On the steady clock: on the held one, the far room took what came free at the pass it came, and
// the looks saw no such wait with the share kept for it taken away.
TEST(PeerFarLink, AFarRoomIsKeptAShareOfTheGrowthNearRoomsThatReadOnTake)
{
    const int kNear = 12, kNearDelayMs = 10;
    for (const int delayMs : {150, 500})
    {
        SCOPED_TRACE(std::to_string(delayMs) + " ms each way");
        Peer server, farClient;
        server.SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
        farClient.SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
        ASSERT_TRUE(server.Startup(kNear + 3, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(kNear + 3);
        // Room for the near rooms to grow to their most, or for the far one to take a megabyte.
        const size_t growthRoom = kNear * (kSlicesNearHeld - kSlicesFirstHeld) - kSliceBytes;
        server.SetSliceGrowthRoom(growthRoom);
        std::vector<std::unique_ptr<Peer>> near;
        std::vector<std::unique_ptr<net_test::Relay>> nearRelays;
        for (int i = 0; i < kNear; ++i)
        {
            near.emplace_back(new Peer);
            near.back()->SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
            ASSERT_TRUE(near.back()->Startup(1, 0, "127.0.0.1", false));
            nearRelays.emplace_back(new net_test::Relay(server.GetBoundPort(), kNearDelayMs, nullptr,
                                                        "127.0.0.1", "127.0.73." + std::to_string(1 + i)));
            ASSERT_TRUE(near.back()->Connect("127.0.0.1", nearRelays.back()->Port(), ""));
        }
        ASSERT_TRUE(farClient.Startup(1, 0, "127.0.0.1", false));
        net_test::Relay relay(server.GetBoundPort(), delayMs, nullptr, "127.0.0.1", "127.0.74.1");
        ASSERT_TRUE(farClient.Connect("127.0.0.1", relay.Port(), ""));
        std::vector<uint8_t> nearBytes(1 << 20), farBytes(1413 << 10);
        for (size_t i = 0; i < farBytes.size(); ++i)
            farBytes[i] = static_cast<uint8_t>(i * 131 + i / 977);
        for (size_t i = 0; i < nearBytes.size(); ++i)
            nearBytes[i] = static_cast<uint8_t>(i * 7 + i / 1013);
        std::map<uint32_t, SystemAddress> nearLinks;
        SystemAddress farLink;
        bool farSent = false, farCame = false, farWhole = false, sendsFailed = false;
        uint64_t sentAt = 0, rounds = 0;
        int nearRead = 0;
        // What each near link had acknowledged when the far message went, and when it came.
        std::vector<size_t> nearAckedAtSend(kNear, 0), nearAckedAtCame(kNear, 0);
        auto nearAcked = [&](std::vector<size_t>& into)
        {
            for (int i = 0; i < kNear; ++i)
            {
                auto link = nearLinks.find(static_cast<uint32_t>(1 + i));
                into[i] = link == nearLinks.end() ? 0 : server.GetPendingSendsOf(link->second).acknowledged;
            }
        };
        size_t grownMost = 0, farRoomMost = 0;
        size_t farWaitedMost = 0, lastUnkept = 0, lastFarAcked = 0, unkeptPast = 0, grewBeside = 0,
               lookedPast = 0;
        std::vector<size_t> lastNearRooms(kNear, 0);
        auto pump = [&]
        {
            while (std::unique_ptr<PeerPacket> p = server.Receive())
                if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection)
                {
                    if (p->sender.binaryAddress == htonl(0x7f004a01))
                        farLink = p->sender;
                    else
                    {
                        nearLinks[ntohl(p->sender.binaryAddress) & 0xff] = p->sender;
                        sendsFailed |= !server.Send(nearBytes.data(), nearBytes.size(), kReliableOrdered,
                                                    p->sender, false);
                    }
                }
            sendsFailed |= !ReadOnNearLinks(server, near, nearLinks, nearBytes, nearRead);
            while (std::unique_ptr<PeerPacket> p = farClient.Receive())
                if (!p->local && p->data.size() == farBytes.size())
                {
                    farCame = true;
                    nearAcked(nearAckedAtCame);
                    farWhole = p->data == farBytes;
                    rounds = relay.Round() - sentAt;
                }
            grownMost = std::max(grownMost, server.GetSliceGrowth());
            // The far message goes once the near rooms hold the room for growth (what is left would
            // leave the far room waiting for more than a near room's most of its first burst), after
            // they have read a few each.
            if (!farSent && farLink.port != 0 && nearRead >= 4 * kNear &&
                server.GetSliceGrowthRoom() + kSlicesNearHeld < kSlicesStartHeld - kSlicesFirstHeld)
            {
                sentAt = relay.Round();
                nearAcked(nearAckedAtSend);
                farSent = server.Send(farBytes.data(), farBytes.size(), kReliableOrdered, farLink, false);
                sendsFailed |= !farSent;
            }
            if (!farSent || farCame)
                return;
            const Peer::PendingSends far = server.GetPendingSendsOf(farLink);
            farRoomMost = std::max(farRoomMost, far.room);
            // What the far room waits for that is not kept for it yet, from one look to the next:
            // each byte a near room (its round trip under half the far one's) grew by meanwhile left
            // a byte of it kept, or the far room took it, until it was all kept; what its own
            // acknowledgements earned since adds to it.
            const size_t kept = std::min(far.waiting, server.GetSliceGrowthKept());
            const size_t unkept = far.waiting - kept;
            // A near link whose round trip the load drew out past a near one's (64 ms) is a far one
            // too, and may take what is kept: such looks are not counted.
            size_t grew = 0;
            bool allNear = true;
            for (int i = 0; i < kNear; ++i)
            {
                auto link = nearLinks.find(static_cast<uint32_t>(1 + i));
                const Peer::PendingSends n =
                    link == nearLinks.end() ? Peer::PendingSends() : server.GetPendingSendsOf(link->second);
                if (2 * n.roundTrip < far.roundTrip && lastNearRooms[i] > 0)
                    grew += n.room - std::min(n.room, lastNearRooms[i]);
                lastNearRooms[i] = n.room;
                allNear = allNear && n.roundTrip * kSlicesStartPerMs <= kSlicesNearHeld && n.waiting == 0;
            }
            if (!allNear)
                ++lookedPast;
            else if (lastUnkept > 0)
            {
                const size_t earned =
                    kSlicesGrowth * (far.acknowledged - std::min(far.acknowledged, lastFarAcked));
                const size_t bound = lastUnkept - std::min(lastUnkept, grew) + earned;
                unkeptPast = std::max(unkeptPast, unkept - std::min(unkept, bound));
                grewBeside += std::min(lastUnkept, grew);
            }
            lastUnkept = allNear ? unkept : 0;
            lastFarAcked = far.acknowledged;
            farWaitedMost = std::max(farWaitedMost, far.waiting);
        };
        // Bounded in time only so that a fault ends the test.
        net_test::PumpUntil(
            pump, [&] { return farCame || sendsFailed; }, 120000);

        ASSERT_FALSE(sendsFailed);
        ASSERT_TRUE(farSent) << "the near rooms never held the room for growth";
        ASSERT_TRUE(farCame);
        EXPECT_TRUE(farWhole);
        ASSERT_GT(farWaitedMost, kSlicesNearHeld) << "the far room never waited for growth";
        EXPECT_GT(grewBeside, 0u) << "no near room grew while the far room waited";
        // A byte of halves aside.
        EXPECT_LE(unkeptPast, 16u) << "the near rooms grew by " << grewBeside
                                   << " while the far room waited, " << rounds << " round trips, "
                                   << lookedPast << " looks with a near link drawn out";
        EXPECT_GT(farRoomMost, kSlicesStartHeld + kSliceBytes) << rounds << " round trips";
        EXPECT_LE(grownMost, growthRoom);
        // Every near link read on meanwhile, and together well past what their rooms hold (800 KiB
        // to 5 MiB each here; one of them 112 KiB, pinned to two cores beside CPU hogs).
        size_t nearBytesRead = 0;
        for (int i = 0; i < kNear; ++i)
        {
            EXPECT_GT(nearAckedAtCame[i], nearAckedAtSend[i]) << "near link " << i;
            nearBytesRead += nearAckedAtCame[i] - std::min(nearAckedAtCame[i], nearAckedAtSend[i]);
        }
        EXPECT_GT(nearBytesRead, kNear * 2 * kSlicesNearHeld);
        for (const auto& link : nearLinks)
            EXPECT_TRUE(server.IsConnected(link.second));
        for (const auto& n : near)
            n->Shutdown(0);
        farClient.Shutdown(0);
        server.Shutdown(0);
    }
}

// A far link's message starts slicing while the peer has no room for growth: the room waits for its
// first burst, and only that, until its acknowledgements earn it more. Growth that comes free before
// any of them is back gives it its first burst and no more (at 500 ms and 1 s each way); waiting again
// at every pass for what it still lacked of its first burst, it would wait for its most (a megabyte)
// before it had read a byte, and take it.
TEST(PeerFarLink, AFarRoomWaitingForItsFirstBurstTakesNoMoreBeforeItReads)
{
    for (const int delayMs : {500, 1000})
    {
        SCOPED_TRACE(std::to_string(delayMs) + " ms each way");
        net_test::HeldLinkClock clock(1);
        Peer server, client;
        for (Peer* p : {&server, &client})
            p->SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
        ASSERT_TRUE(server.Startup(2, 0, "127.0.0.1"));
        ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1", false));
        server.SetMaximumIncomingConnections(2);
        server.SetSliceGrowthRoom(0);
        net_test::Relay relay(server.GetBoundPort(), delayMs, nullptr, "127.0.0.1", "127.0.75.1");
        ASSERT_TRUE(client.Connect("127.0.0.1", relay.Port(), ""));
        std::vector<uint8_t> bytes(1413 << 10, 0x3C);
        SystemAddress to;
        bool sent = false, freed = false, came = false;
        size_t acknowledgedAtSend = 0, roomBeforeRead = 0, roomMost = 0;
        int passesSinceSend = 0, passesAfterFree = 0;
        auto pump = [&]
        {
            while (std::unique_ptr<PeerPacket> p = server.Receive())
                if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection && !sent)
                {
                    to = p->sender;
                    acknowledgedAtSend = server.GetPendingSendsOf(to).acknowledged;
                    sent = server.Send(bytes.data(), bytes.size(), kReliableOrdered, to, false);
                }
            while (std::unique_ptr<PeerPacket> p = client.Receive())
                came = came || (!p->local && p->data == bytes);
            if (!sent)
                return;
            const Peer::PendingSends pending = server.GetPendingSendsOf(to);
            roomMost = std::max(roomMost, pending.room);
            // Growth comes free a few passes after the send, before its first acknowledgements can
            // be back (checked below).
            if (!freed && ++passesSinceSend > 10)
            {
                freed = true;
                server.SetSliceGrowthRoom(8 << 20);
            }
            if (freed && pending.acknowledged == acknowledgedAtSend)
            {
                ++passesAfterFree;
                roomBeforeRead = std::max(roomBeforeRead, pending.room);
            }
        };
        // Bounded in time only so that a fault ends the test.
        net_test::PumpUntil(
            pump, [&] { return came; }, 60000);
        ASSERT_TRUE(sent);
        ASSERT_GT(passesAfterFree, 2) << "its first acknowledgements came before the growth came free";
        EXPECT_GE(roomBeforeRead, kSlicesStartHeld);
        EXPECT_LE(roomBeforeRead, kSlicesStartHeld + kSliceBytes);
        EXPECT_TRUE(came);
        EXPECT_GE(roomMost, kSlicesHeld) << "its acknowledgements grow it on";
        client.Shutdown(0);
        server.Shutdown(0);
    }
}

// Twelve near links (10 ms each way) read messages of a megabyte one after another and hold the
// peer's room for growth; far links then take a message of 1.4 MiB each: ten at 150 ms each way, and
// two at 1 s. Every far message crosses whole, every near link reads on and grows past its first
// room, and what the rooms grew by stays within the room for growth. One far link stops reading at
// its first acknowledgements, waiting for growth: what the near rooms kept for it comes back to them,
// so once the others' messages have come they grow to the room for growth (what it still holds
// aside).
TEST(PeerFarLink, ManyFarRoomsBesideNearOnesShareTheGrowthAndOneThatStopsReadingKeepsNone)
{
    const int kNear = 12, kNearDelayMs = 10;
    struct Case
    {
        int far, delayMs;
    };
    for (const Case& c : {Case{10, 150}, Case{2, 1000}})
    {
        SCOPED_TRACE(std::to_string(c.far) + " far links " + std::to_string(c.delayMs) + " ms each way");
        net_test::HeldLinkClock clock(1);
        Peer server;
        server.SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
        const int links = kNear + c.far + 2;
        ASSERT_TRUE(server.Startup(links, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(links);
        const size_t growthRoom = kNear * (kSlicesNearHeld - kSlicesFirstHeld) - kSliceBytes;
        server.SetSliceGrowthRoom(growthRoom);
        std::vector<std::unique_ptr<Peer>> near, far;
        std::vector<std::unique_ptr<net_test::Relay>> relays;
        for (int i = 0; i < kNear + c.far; ++i)
        {
            const bool isFar = i >= kNear;
            std::unique_ptr<Peer> p(new Peer);
            p->SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
            ASSERT_TRUE(p->Startup(1, 0, "127.0.0.1", false));
            relays.emplace_back(new net_test::Relay(
                server.GetBoundPort(), isFar ? c.delayMs : kNearDelayMs, nullptr, "127.0.0.1",
                (isFar ? "127.0.77." : "127.0.76.") + std::to_string(1 + (isFar ? i - kNear : i))));
            ASSERT_TRUE(p->Connect("127.0.0.1", relays.back()->Port(), ""));
            (isFar ? far : near).push_back(std::move(p));
        }
        std::vector<uint8_t> nearBytes(1 << 20), farBytes(1413 << 10);
        for (size_t i = 0; i < farBytes.size(); ++i)
            farBytes[i] = static_cast<uint8_t>(i * 131 + i / 977);
        for (size_t i = 0; i < nearBytes.size(); ++i)
            nearBytes[i] = static_cast<uint8_t>(i * 7 + i / 1013);
        std::map<uint32_t, SystemAddress> nearLinks, farLinks;
        bool farSent = false, sendsFailed = false, stopped = false;
        int nearRead = 0, farCame = 0, farWhole = 0;
        uint64_t stoppedAt = 0, othersCameAt = 0;
        std::vector<size_t> nearAckedAtSend(kNear, 0), nearRoomMost(kNear, 0);
        size_t grownMost = 0, grownAfter = 0, stalledRoom = 0;
        // The far link that stops reading.
        const uint32_t kStops = 1;
        auto pump = [&]
        {
            while (std::unique_ptr<PeerPacket> p = server.Receive())
                if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection)
                {
                    const uint32_t a = ntohl(p->sender.binaryAddress);
                    if ((a >> 8) == 0x7f004d)
                        farLinks[a & 0xff] = p->sender;
                    else
                    {
                        nearLinks[a & 0xff] = p->sender;
                        sendsFailed |= !server.Send(nearBytes.data(), nearBytes.size(), kReliableOrdered,
                                                    p->sender, false);
                    }
                }
            sendsFailed |= !ReadOnNearLinks(server, near, nearLinks, nearBytes, nearRead);
            for (int f = 0; f < c.far; ++f)
            {
                if (stopped && f + 1 == static_cast<int>(kStops))
                    continue;
                while (std::unique_ptr<PeerPacket> p = far[f]->Receive())
                    if (!p->local && p->data.size() == farBytes.size())
                    {
                        ++farCame;
                        farWhole += p->data == farBytes;
                    }
            }
            grownMost = std::max(grownMost, server.GetSliceGrowth());
            if (!farSent && static_cast<int>(farLinks.size()) == c.far && nearRead >= 4 * kNear &&
                server.GetSliceGrowthRoom() < kSlicesStartHeld - kSlicesFirstHeld)
            {
                farSent = true;
                for (int i = 0; i < kNear; ++i)
                    nearAckedAtSend[i] = server.GetPendingSendsOf(nearLinks[1 + i]).acknowledged;
                for (const auto& l : farLinks)
                    sendsFailed |=
                        !server.Send(farBytes.data(), farBytes.size(), kReliableOrdered, l.second, false);
            }
            if (!farSent)
                return;
            for (int i = 0; i < kNear; ++i)
                nearRoomMost[i] = std::max(nearRoomMost[i], server.GetPendingSendsOf(nearLinks[1 + i]).room);
            const Peer::PendingSends stalling = server.GetPendingSendsOf(farLinks[kStops]);
            if (!stopped && stalling.room > kSlicesFirstHeld && stalling.acknowledged > 0)
            {
                stopped = true;
                stoppedAt = PeerTimeMs();
            }
            if (stopped)
                stalledRoom = stalling.room;
            if (othersCameAt == 0 && farCame == c.far - 1 && stopped)
                othersCameAt = PeerTimeMs();
            // Past two of the stalled link's round trips after the others came, what it does not hold
            // is the near rooms' to take.
            if (othersCameAt > 0 && PeerTimeMs() > std::max(othersCameAt, stoppedAt) + 4 * c.delayMs + 100)
                grownAfter =
                    std::max(grownAfter, server.GetSliceGrowth() -
                                             std::min(server.GetSliceGrowth(),
                                                      stalledRoom - std::min(stalledRoom, kSlicesFirstHeld)));
        };
        // Bounded in time only so that a fault ends the test.
        net_test::PumpUntil(
            pump,
            [&]
            {
                return sendsFailed || (othersCameAt > 0 && PeerTimeMs() > std::max(othersCameAt, stoppedAt) +
                                                                              12 * c.delayMs + 3000);
            },
            150000);
        ASSERT_FALSE(sendsFailed);
        ASSERT_TRUE(farSent) << "the near rooms never held the room for growth";
        ASSERT_TRUE(stopped) << "the far room that stops never read";
        EXPECT_EQ(farCame, c.far - 1);
        EXPECT_EQ(farWhole, farCame);
        EXPECT_LE(grownMost, growthRoom);
        for (int i = 0; i < kNear; ++i)
        {
            EXPECT_GT(server.GetPendingSendsOf(nearLinks[1 + i]).acknowledged, nearAckedAtSend[i] + (1 << 20))
                << "near link " << i;
            EXPECT_GT(nearRoomMost[i], kSlicesFirstHeld) << "near link " << i;
        }
        // The near rooms take back all that is free, three near rooms' growth aside (given back at the
        // end of each of their messages; on a busy machine two or three are between messages at once).
        EXPECT_GE(grownAfter + 3 * (kSlicesNearHeld - kSlicesFirstHeld), growthRoom)
            << "stalled far room holds " << stalledRoom;
        for (const auto& n : near)
            n->Shutdown(0);
        for (const auto& f : far)
            f->Shutdown(0);
        server.Shutdown(0);
    }
}

// Far links that lose (one datagram in ten, in twenty, in fifty, bursts of five), each sent two
// messages of two megabytes back to back (the second slicing while the first's slices are still on
// their way), beside a near link sent a message after another: a third closed by the server
// mid-message with a goodbye, a third let go with a reason and no goodbye, the rest read to the end.
// Once those that read are done and the others gone, the peer is left with no growth: what a room
// gave up while its bytes were on their way is given back, whichever way its link ended.
TEST(PeerFarLink, LossyFarLinksThatFinishOrCloseMidMessageLeaveNoGrowth)
{
    net_test::HeldLinkClock clock(1);
    const int kLinks = 12;
    Peer server;
    std::vector<std::unique_ptr<Peer>> clients;
    ASSERT_NO_FATAL_FAILURE(StartServerAndClients(server, clients, kLinks + 1));
    std::vector<std::unique_ptr<net_test::Relay>> relays;
    const uint64_t every[] = {10, 20, 50, 200};
    for (int i = 0; i <= kLinks; ++i)
    {
        // The last link is the near one, and loses nothing; a burst drops five in a row.
        const bool near = i == kLinks;
        const uint64_t n = every[i % 4];
        auto seen = std::make_shared<uint64_t>(0);
        net_test::Relay::Filter drop = nullptr;
        if (!near)
            drop = [seen, n](const uint8_t*, size_t) { return ++*seen % n < (n == 200 ? 5u : 1u); };
        relays.emplace_back(new net_test::Relay(server.GetBoundPort(), near ? 0 : 150, nullptr, "127.0.0.1",
                                                "127.0.76." + std::to_string(1 + i), nullptr, drop));
        ASSERT_TRUE(clients[i]->Connect("127.0.0.1", relays.back()->Port(), ""));
    }
    std::vector<uint8_t> bytes(2 << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + i / 1009);
    std::map<uint32_t, SystemAddress> links;
    std::vector<int> came(kLinks + 1, 0);
    std::vector<bool> closed(kLinks, false);
    bool sent = false;
    uint64_t sentAt = 0;
    size_t grownMost = 0;
    int nearSent = 0;
    auto closer = [](int i) { return i % 3; };
    auto done = [&]
    {
        for (int i = 0; i < kLinks; ++i)
            if (closer(i) == 2 ? came[i] < 2 : !closed[i])
                return false;
        return server.GetLinksClosing() == 0 && came[kLinks] >= 4 &&
               static_cast<int>(server.GetPendingSendsOfAll().size()) <= kLinks / 3 + 1;
    };
    const uint64_t end = net_test::HeldLinkClock::WaitMs() + 150000;
    while (net_test::HeldLinkClock::WaitMs() < end && !done())
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection)
                links[ntohl(p->sender.binaryAddress) & 0xff] = p->sender;
        for (int i = 0; i <= kLinks; ++i)
            while (std::unique_ptr<PeerPacket> p = clients[i]->Receive())
                if (!p->local && p->data.size() == bytes.size())
                    came[i] += p->data == bytes ? 1 : 0;
        if (!sent && links.size() == static_cast<size_t>(kLinks + 1))
        {
            sentAt = relays[0]->Round();
            for (int i = 0; i < kLinks; ++i)
                for (int m = 0; m < 2; ++m)
                    ASSERT_TRUE(
                        server.Send(bytes.data(), bytes.size(), kReliableOrdered, links[1 + i], false));
            sent = true;
        }
        if (sent)
        {
            // The near link is sent its next message as soon as the last one came, four in all.
            if (nearSent == came[kLinks] && nearSent < 4)
                nearSent +=
                    server.Send(bytes.data(), bytes.size(), kReliableOrdered, links[1 + kLinks], false);
            // Mid-message: two round trips after the send, the first message not yet through.
            for (int i = 0; i < kLinks; ++i)
                if (closer(i) != 2 && !closed[i] && relays[i]->Round() >= sentAt + 2)
                {
                    if (closer(i) == 0)
                        server.CloseConnection(links[1 + i], true);
                    else
                    {
                        BitStream reason;
                        reason.WriteU8(0xC6);
                        server.CloseConnection(links[1 + i], reason, 0);
                    }
                    closed[i] = true;
                }
            grownMost = std::max(grownMost, server.GetSliceGrowth());
        }
        net_test::HeldLinkClock::Pass(0);
    }
    for (int i = 0; i < kLinks; ++i)
    {
        if (closer(i) != 2)
            continue;
        EXPECT_EQ(came[i], 2) << "link " << i;
    }
    EXPECT_EQ(came[kLinks], 4);
    EXPECT_GT(grownMost, 0u);
    // Every link still there is idle once its last acknowledgements came.
    for (int i = 0; i < 400; ++i)
    {
        size_t handed = 0;
        for (const auto& entry : server.GetPendingSendsOfAll())
            handed += entry.second.handed;
        if (handed == 0 && server.GetSliceGrowth() == 0)
            break;
        server.Receive();
        for (auto& client : clients)
            while (client->Receive())
            {
            }
        net_test::HeldLinkClock::Pass(5);
    }
    EXPECT_EQ(server.GetSliceGrowth(), 0u);
    for (auto& client : clients)
        client->Shutdown(0);
    server.Shutdown(0);
}
