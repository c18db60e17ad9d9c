// How a large message crosses a far link: counted in round trips of the link as the relay carries
// them (a causal count, the same however fast the machine runs), never in milliseconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
};

// A server sends one message of `size` bytes to a client that joined through a relay of `delayMs`
// each way, as soon as the client has named itself; the relay drops the server's datagrams that
// `drop` picks. The rounds are those between the send and the message's arrival: the message went
// within that many round trips of the link.
Crossing Cross(int delayMs, size_t size, const net_test::Relay::Filter& drop = nullptr)
{
    Crossing result;
    Peer server, client;
    for (Peer* p : {&server, &client})
        p->SetMessageLimits(4 << 20, 4 << 20, 4 << 20);
    if (!server.Startup(4, 0, "127.0.0.1") || !client.Startup(1, 0, "127.0.0.1", false))
        return result;
    server.SetMaximumIncomingConnections(2);
    net_test::Relay relay(server.GetBoundPort(), delayMs, nullptr, "127.0.0.1", "127.0.71.1", nullptr, drop);
    if (!client.Connect("127.0.0.1", relay.Port(), ""))
        return result;
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + i / 977);
    bool sent = false;
    uint64_t sentAt = 0;
    SystemAddress to;
    // Bounded in time only so that a fault ends the test: a join and a few megabytes take a few
    // seconds at these delays.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end && !result.came)
    {
        while (std::unique_ptr<PeerPacket> p = server.Receive())
            if (p->local && !p->data.empty() && p->data[0] == kIDNewIncomingConnection && !sent)
            {
                sentAt = relay.Round();
                to = p->sender;
                sent = server.Send(bytes.data(), bytes.size(), kReliableOrdered, to, false);
            }
        while (std::unique_ptr<PeerPacket> p = client.Receive())
            if (!p->local && p->data.size() == size)
            {
                result.came = true;
                result.whole = p->data == bytes;
                result.rounds = relay.Round() - sentAt;
            }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    result.linkKept = sent && server.IsConnected(to);
    client.Shutdown(0);
    server.Shutdown(0);
    return result;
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
