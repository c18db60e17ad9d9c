// How a large message crosses a far link: counted in round trips of the link as the relay carries
// them (a causal count, the same however fast the machine runs), never in milliseconds.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "tests/network/LoopbackRelay.h"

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
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (std::chrono::steady_clock::now() < end && !settled)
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
                result.roomLast = pending.room;
                result.wantedMost = std::max(result.wantedMost, pending.room - kSliceBytes + pending.wants);
            }
            result.tripMost = std::max(result.tripMost, pending.roundTrip);
            if (options.during)
                options.during(relay, relay.Round() - sentAt);
        }
        // Once it came, a few round trips for the last acknowledgements and the small ones.
        if (result.came && (relay.Round() > cameAt + 4 ||
                            (result.behind == options.behind && server.GetPendingSendsOf(to).handed == 0)))
            settled = true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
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

// Sixty-four far links at once from one server (500 ms each way), one message of a megabyte to
// all: the half that read take it whole within a few round trips; the half that stopped reading
// once it was sent hold no more than a far link's start room each, and ENet's window for them no
// wider, whatever the rooms of those that read grew to; they end as lost, as a link that does not
// read always has, and the peer is left with no growth and nothing held.
TEST(PeerFarLink, SixtyFourFarLinksAtOnceHoldTheirRoomsWhetherOrNotTheyRead)
{
    const int kLinks = 64;
    Peer server;
    server.SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
    ASSERT_TRUE(server.Startup(kLinks + 2, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(kLinks + 2);
    std::vector<std::unique_ptr<Peer>> clients;
    std::vector<std::unique_ptr<net_test::Relay>> relays;
    for (int i = 0; i < kLinks; ++i)
    {
        clients.emplace_back(new Peer);
        clients.back()->SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
        ASSERT_TRUE(clients.back()->Startup(1, 0, "127.0.0.1", false));
        // Each link's back address ends in i + 1: those that stop reading end in an even number.
        relays.emplace_back(new net_test::Relay(server.GetBoundPort(), 500, nullptr, "127.0.0.1",
                                                "127.0.72." + std::to_string(1 + i)));
        ASSERT_TRUE(clients.back()->Connect("127.0.0.1", relays.back()->Port(), ""));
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
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (std::chrono::steady_clock::now() < end && (whole < kLinks / 2 || lost < kLinks / 2))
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
        std::this_thread::sleep_for(std::chrono::microseconds(300));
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
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (std::chrono::steady_clock::now() < end && !lost)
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
        std::this_thread::sleep_for(std::chrono::microseconds(300));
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
